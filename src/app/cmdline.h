// cmdline: the program's command line.
//
//   quaverly [options] [work file] [ignored...]
// Every argument starting with '-' or '/' is an option argument; the first
// argument starting with neither is the work file, and parsing stops there.
// Each character of an option argument after its lead is one option letter,
// case-insensitive (-ms is -M -S). H takes the rest of its argument as a
// decimal number, atoi style (leading blanks, sign, digits, anything after
// ignored); a value above 0 becomes the heap reserve, capped at 65535.
// Pure: no output, no exit. Foreground only.
#pragma once

#include <cstdint>
#include <string>

namespace quav {

struct CommandLineOptions {
  bool space_selects = false;      // B
  bool keep_break_keys = false;    // C: Ctrl-Break and Ctrl-C keep their usual effect
  bool option_d = false;           // D
  uint16_t heap_reserve = 1;       // H<n>, paragraphs
  bool no_mouse = false;           // M
  bool option_o = false;           // O
  bool option_r = false;           // R
  bool setup_screen = false;       // S
  bool no_macro_file = false;      // X
  bool has_work_file = false;
  std::string work_file;
  char bad_option = 0;  // the unknown letter as typed
};

// Parses argv[1..argc-1] into *options (which holds the defaults on entry).
// Returns 1, or 0 at the first unknown letter (options->bad_option).
int ParseCommandLine(int argc, const char* const* argv, CommandLineOptions* options);

// atoi semantics without its overflow: the value of the leading number of
// text, or 0 when there is none; negative values give 0, large ones 65535.
uint16_t ParseReserve(const char* text);

}  // namespace quav
