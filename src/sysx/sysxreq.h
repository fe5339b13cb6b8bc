// sysxreq: the dump-request macros (QUAVERLY.SXT) and the dialog that sends
// one while a dump is being received.
//
// A macro is a named system-exclusive message, F0 ... F7, whose bytes may
// hold placeholders: 0xFD (asks for a channel or unit number 1-32, sent
// minus 1), 0xFE (asks for a patch number 0-127), 0xFF (the request number)
// and 0xFC (sends the bitwise OR of the two values after it). A macro with a
// range /first last/ is sent once for each request number in it. Entry 0,
// "<You start dump on front panel>", sends nothing.
//
// The file is read once at start-up, before the screen exists; a line that
// cannot be read is skipped and kept as a message shown once the error box
// exists. Foreground only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quav {

constexpr uint8_t MACRO_OR = 0xFC;
constexpr uint8_t MACRO_CHANNEL = 0xFD;
constexpr uint8_t MACRO_PATCH = 0xFE;
constexpr uint8_t MACRO_REQUEST = 0xFF;
constexpr int MACRO_LINE_MAX = 127;  // characters of a line of the file

struct DumpMacro {
  std::string name;
  std::vector<uint8_t> bytes;  // F0 ... F7 with placeholders
  uint8_t first = 0;           // request numbers; both 0 without a range
  uint8_t last = 0;
};

enum class MacroLine { Skip, Macro, Bad };

// One line of the file (without its newline). Bad comes with *why.
MacroLine ParseMacroLine(const std::string& line, DumpMacro* macro, std::string* why);

// The table from the text of a whole file: entry 0, then each good macro in
// file order. Each bad line adds "line N: why" to *errors.
std::vector<DumpMacro> ReadDumpMacros(const std::string& text, std::vector<std::string>* errors);

// Start-up: the table from the file at path (null or missing: entry 0 only).
void LoadDumpMacros(const char* path);
const std::vector<DumpMacro>& DumpMacros();
// Shows each bad line of the file in an ERROR box, once (after the error
// window exists).
void ReportDumpMacroErrors();
// Tests: entry 0 only, no messages.
void ResetDumpMacros();

// The answer to a placeholder that asks (MACRO_CHANNEL: 1-32, MACRO_PATCH:
// 0-127), or -1 when the user cancels.
using MacroAsk = int (*)(uint8_t placeholder);
// The bytes to send for request number `request`; false when an answer
// was refused.
bool ExpandMacro(const DumpMacro& macro, uint8_t request, MacroAsk ask, std::vector<uint8_t>* out);

// The macro picker and sender, while the interface passes system-exclusive
// data in (bytes_received counts them): 1 when the dump was started or
// asked for and the user pressed a key to end it, 0 when cancelled.
int RequestDump(uint32_t (*bytes_received)());

}  // namespace quav
