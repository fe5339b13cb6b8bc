/*
 * Parses dump-request macros into one shared table and runs the dialog that picks one and sends
 * it. LoadDumpMacros fills the table and pending_errors, and ReportDumpMacroErrors later shows
 * those messages and empties the list. RequestDump gets a table index from PickMacro, expands the
 * chosen macro with ExpandMacro for its request numbers and writes the bytes to the interface.
 * Index 0 must stay the front-panel entry, because RequestDump recognizes it by position.
 */
#include "sysx/sysxreq.h"

#include <cctype>
#include <cstring>

#include "midi/mpu.h"
#include "platform/dosfs.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/listwin.h"
#include "ui/message.h"

namespace quav {

namespace {

constexpr const char* MODULE = "sysxreq";
constexpr const char* FRONT_PANEL = "<You start dump on front panel>";
constexpr int POLL_MS = 10;

std::vector<DumpMacro> table;
std::vector<std::string> pending_errors;

bool Blank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A decimal 0-255 at *p; false when there is none or it is larger.
bool Decimal(const std::string& s, size_t* p, uint8_t* value) {
  // Testing the range after each digit stops before v can overflow: "300" reaches 30, then 300,
  // and is refused. On success *p is left just past the last digit, where the caller goes on
  // parsing.
  unsigned v = 0;
  const size_t start = *p;
  while (*p < s.size() && std::isdigit(static_cast<unsigned char>(s[*p]))) {
    v = v * 10 + static_cast<unsigned>(s[(*p)++] - '0');
    if (v > 255) return false;
  }
  *value = static_cast<uint8_t>(v);
  return *p > start;
}

// The F0 F7 pair only makes the entry well formed; RequestDump takes another branch for index 0
// and does not send it.
DumpMacro FrontPanel() { return DumpMacro{FRONT_PANEL, {0xF0, 0xF7}, 0, 0}; }

}  // namespace

MacroLine ParseMacroLine(const std::string& line, DumpMacro* macro, std::string* why) {
  if (line.size() > MACRO_LINE_MAX) {
    *why = "line longer than 127 characters";
    return MacroLine::Bad;
  }
  // A semicolon starts a comment only in the first column; after leading blanks it falls through
  // to the quote check and the line is Bad.
  if (!line.empty() && line[0] == ';') return MacroLine::Skip;
  size_t p = 0;
  while (p < line.size() && Blank(line[p])) ++p;
  if (p == line.size()) return MacroLine::Skip;
  if (line[p] != '"') {
    *why = "the name must be in double quotes";
    return MacroLine::Bad;
  }
  const size_t close = line.find('"', p + 1);
  if (close == std::string::npos) {
    *why = "no closing quote";
    return MacroLine::Bad;
  }
  // Parsing fills a local macro that is moved to *macro at the very end, so a Bad or Skip line
  // leaves the caller's object untouched.
  DumpMacro m;
  m.name = line.substr(p + 1, close - p - 1);
  p = close + 1;
  while (p < line.size() && Blank(line[p])) ++p;
  if (p < line.size() && line[p] == '/') {
    ++p;
    // The first number must follow the slash directly and a blank must separate the two. "/1 5/"
    // gives first 1 and last 5, while "/5 1/" fails the order test below.
    bool ok = Decimal(line, &p, &m.first) && p < line.size() && Blank(line[p]);
    while (ok && p < line.size() && Blank(line[p])) ++p;
    ok = ok && Decimal(line, &p, &m.last);
    while (ok && p < line.size() && Blank(line[p])) ++p;
    ok = ok && p < line.size() && line[p] == '/' && m.last >= m.first;
    if (!ok) {
      *why = "bad range (write /first last/ with first <= last <= 255)";
      return MacroLine::Bad;
    }
    ++p;
  }
  for (;;) {
    while (p < line.size() && Blank(line[p])) ++p;
    if (p == line.size()) break;
    unsigned v = 0;
    const size_t start = p;
    for (; p < line.size() && !Blank(line[p]); ++p) {
      const int d = HexDigit(line[p]);
      if (d < 0) {
        *why = "\"" + line.substr(start, line.find_first_of(" \t", start) - start) + "\" is not a hex number";
        return MacroLine::Bad;
      }
      v = (v * 16 + static_cast<unsigned>(d)) & 0xFF;
    }
    m.bytes.push_back(static_cast<uint8_t>(v));
  }
  const size_t n = m.bytes.size();
  if (n < 2 || m.bytes.front() != 0xF0 || m.bytes.back() != 0xF7) {
    *why = "the bytes must start with F0 and end with F7";
    return MacroLine::Bad;
  }
  // Checks only the bytes between the outer F0 and F7. In F0 FC 10 FD F7 the FC at index 1 has its
  // second operand at 3, before the F7 at 4, so it passes; F0 FC 10 F7 would take the F7 as an
  // operand and is refused.
  for (size_t i = 1; i + 1 < n; ++i) {
    const uint8_t b = m.bytes[i];
    if (b == 0xF0 || b == 0xF7) {
      *why = "F0 or F7 inside the message";
      return MacroLine::Bad;
    }
    // FC joins the two values after it, which must lie before the F7.
    if (b == MACRO_OR && (i + 2 >= n - 1 || m.bytes[i + 1] == MACRO_OR || m.bytes[i + 2] == MACRO_OR)) {
      *why = "FC needs two values after it";
      return MacroLine::Bad;
    }
  }
  *macro = std::move(m);
  return MacroLine::Macro;
}

std::vector<DumpMacro> ReadDumpMacros(const std::string& text, std::vector<std::string>* errors) {
  std::vector<DumpMacro> macros{FrontPanel()};
  size_t start = 0;
  // Skipped lines are numbered too, so an error names the line's real position in the file. A
  // newline at the very end adds no extra line.
  for (int line_no = 1; start < text.size(); ++line_no) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    DumpMacro m;
    std::string why;
    switch (ParseMacroLine(line, &m, &why)) {
      case MacroLine::Macro:
        macros.push_back(std::move(m));
        break;
      case MacroLine::Bad:
        errors->push_back("line " + std::to_string(line_no) + ": " + why);
        break;
      case MacroLine::Skip:
        break;
    }
  }
  return macros;
}

void LoadDumpMacros(const char* path) {
  pending_errors.clear();
  std::string text;
  if (DosFile* f = path ? DosOpen(path, DOS_READ) : nullptr) {
    char buf[4096];
    // Reading ends at a zero or negative result, or once the text has reached 1 MiB, which bounds
    // the memory a huge file can take.
    for (int32_t n; (n = DosRead(f, buf, sizeof buf)) > 0 && text.size() < (1u << 20);) text.append(buf, static_cast<size_t>(n));
    DosClose(f);
  }
  table = ReadDumpMacros(text, &pending_errors);
}

const std::vector<DumpMacro>& DumpMacros() {
  // Before loading or after a reset the table is empty; adding the entry here lets callers rely on
  // index 0 existing.
  if (table.empty()) table.push_back(FrontPanel());
  return table;
}

void ReportDumpMacroErrors() {
  for (const std::string& e : pending_errors) ShowError("Dump request macro file QUAVERLY.SXT", e.c_str());
  pending_errors.clear();
}

void ResetDumpMacros() {
  table.clear();
  pending_errors.clear();
}

bool ExpandMacro(const DumpMacro& macro, uint8_t request, MacroAsk ask, std::vector<uint8_t>* out) {
  out->clear();
  const std::vector<uint8_t>& b = macro.bytes;
  // One value with its own substitution; -1 when refused.
  auto value = [&](uint8_t v) -> int {
    if (v == MACRO_REQUEST) return request;
    if (v == MACRO_CHANNEL) {
      const int a = ask ? ask(MACRO_CHANNEL) : 1;
      // Users count channels from 1 but the message counts from 0, so an answer of 32 is sent as
      // 31. Without an ask function the channel is 1, sent as 0.
      return a < 0 ? -1 : (a - 1) & 0x7F;
    }
    if (v == MACRO_PATCH) {
      const int a = ask ? ask(MACRO_PATCH) : 0;
      return a < 0 ? -1 : a & 0x7F;
    }
    return v;
  };
  for (size_t i = 0; i < b.size(); ++i) {
    int v;
    if (b[i] == MACRO_OR && i + 2 < b.size()) {
      const int a = value(b[i + 1]);
      // The second operand is not evaluated after a refusal, so the user gets no further question.
      // For FC 10 FD and the answer 3, a is 0x10 and c is 2, which gives 0x12.
      const int c = a < 0 ? -1 : value(b[i + 2]);
      v = c < 0 ? -1 : (a | c);
      // Together with the loop's own increment this steps over the FC and both operands.
      i += 2;
    } else {
      v = value(b[i]);
    }
    if (v < 0) {
      out->clear();
      return false;
    }
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

namespace {

constexpr int PICKER_ROWS = 22;
constexpr int PICKER_COLS = 47;
constexpr int LIST_ROWS = 16;
constexpr int LIST_COLS = 41;

void DrawMacroRows(Window* w, int start_row, int n, int first, int current) {
  const std::vector<DumpMacro>& macros = DumpMacros();
  for (int r = start_row; r < start_row + n; ++r) {
    // Rows are relative to the visible part of the list: with first at 5, row 2 shows macro 7.
    const int i = first + r;
    if (i < 0 || i >= static_cast<int>(macros.size())) break;
    if (i == current) SwapColors(w);
    MoveCursor(w, r, 0);
    // The leading blank and the 40 padded or cut characters fill exactly LIST_COLS, so a redrawn
    // row leaves nothing of the old one.
    WindowPrintf(w, " %-40.40s", macros[static_cast<size_t>(i)].name.c_str());
    if (i == current) SwapColors(w);
  }
}

// The picked macro's index, or -1 (Escape).
int PickMacro() {
  const ColorSet& c = screen_colors[COLORS_DIALOG];
  Window* w = NewWindow(PICKER_ROWS, PICKER_COLS, SCREEN_ROWS / 2 - 11, SCREEN_COLS / 2 - 11);
  ListWindow list{};
  list.rows = LIST_ROWS;
  list.cols = LIST_COLS;
  list.draw_rows = DrawMacroRows;
  bool made = w != nullptr;
  if (made) {
    w->flags = static_cast<uint8_t>((w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
    SetColors(w, c.fg, c.bg);
    ClearWindow(w);
    BoxWindow(w, "d", ' ');
    WindowPrintfAt(w, 0, 9, "%cSelect Dump Request Macro%c", 0xB5, 0xC6);
    made = CreateList(&list, w, 2, 2, c.fg, c.bg, 0, static_cast<int>(DumpMacros().size())) != 0;
  }
  // Reached when either the window or the list could not be made, so the window is deleted only if
  // it exists. The caller sees the same -1 as for Escape.
  if (!made) {
    if (w) DeleteWindow(w);
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return -1;
  }
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  HideCursor();
  RefreshWindow(w);
  int picked = -1;
  for (;;) {
    const int input = WaitInput();
    const int taken = ListKey(&list, input);
    // Enter and Escape count here only when ListKey did not take the input itself.
    if (taken == LIST_CHOSEN || (!taken && input == KEY_ENTER)) {
      picked = list.current;
      break;
    }
    if (!taken && input == KEY_ESCAPE) break;
  }
  PopInputMask();
  ShowCursor();  // as hidden before: the next text field still shows it
  DeleteList(&list);
  DeleteWindow(w);
  RedrawScreen();
  return picked;
}

// Valid answers start at 0 or 1, so -1 cannot be mistaken for one; ExpandMacro treats it as a
// refusal.
int AskPlaceholder(uint8_t placeholder) {
  int16_t v = placeholder == MACRO_CHANNEL ? 1 : 0;
  const bool channel = placeholder == MACRO_CHANNEL;
  if (PromptInt(&v, channel ? "Channel/unit number:" : "Patch number:", channel ? 1 : 0, channel ? 32 : 127) !=
      DIALOG_OKAY)
    return -1;
  return v;
}

// Shows the count until a key waits (the key is left waiting).
void WaitWithCount(bool front_panel, uint32_t (*bytes_received)()) {
  uint32_t shown = front_panel ? 0 : UINT32_MAX;  // the panel prompt stays until bytes come
  while (!KeyReady()) {
    const uint32_t n = bytes_received ? bytes_received() : 0;
    // The message is redrawn only when the count changes, not on every poll.
    if (n != shown) {
      if (front_panel) {
        ShowMessage("Initiate dump; press a key when done.  %u bytes received.", n);
      } else {
        ShowMessage("WAITING: %u bytes received.  Press a key when done.", n);
      }
      shown = n;
    }
    RunPeriodicJobs();
    PumpInput(POLL_MS);
  }
}

}  // namespace

int RequestDump(uint32_t (*bytes_received)()) {
  const int picked = PickMacro();
  if (picked < 0) return 0;
  if (picked == 0) {
    ShowMessage("Initiate dump on synthesizer panel.  Press a key when done.");
    WaitWithCount(true, bytes_received);
  } else {
    const DumpMacro m = DumpMacros()[static_cast<size_t>(picked)];
    // n is wider than the uint8_t limits so that a range ending at 255 terminates; an 8-bit
    // counter would wrap to 0 and loop forever.
    for (unsigned n = m.first; n <= m.last; ++n) {
      std::vector<uint8_t> bytes;
      if (!ExpandMacro(m, static_cast<uint8_t>(n), AskPlaceholder, &bytes)) break;
      MpuCommand(0xDF);
      for (uint8_t b : bytes) MpuWriteData(b);
      WaitWithCount(false, bytes_received);
    }
  }
  while (MouseButtonDown(0) || MouseButtonDown(1) || MouseButtonDown(2)) PumpInput(POLL_MS);
  // WaitWithCount leaves the ending key in the queue, so it is taken here to keep it from acting
  // as input for the caller.
  if (KeyReady()) GetKey();
  ShowMessage("%s", "");
  return 1;
}

}  // namespace quav
