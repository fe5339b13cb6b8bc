#include "ui/errbox.h"

#include <cstdio>
#include <cstring>

#include "platform/timer.h"
#include "platform/console.h"
#include "platform/crit_error.h"
#include "platform/report.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/colors.h"

namespace quav {
namespace {

constexpr int POLL_MS = 10;

Window* error_window = nullptr;

constexpr const char* CRIT_TEXTS[] = {
    "Write-protect error",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "Data error (bad CRC)",
    "Bad request structure length",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};

// Writes text centred on row; a text wider than the window starts at its
// left edge and is cut at its right edge.
void Centre(Window* w, int row, const char* text) {
  int col = ERROR_WINDOW_COLS / 2 - static_cast<int>(std::strlen(text)) / 2;
  if (col < 0) col = 0;
  if (MoveCursor(w, row, col)) PutRawString(w, text);
}

// The box common to the ERROR and FATAL ERROR reports, made visible.
void DrawReport(Window* w, const char* title, const char* line1, const char* line2, const char* prompt) {
  const ColorSet& colors = screen_colors[COLORS_ERROR];
  SetColors(w, colors.fg, colors.bg);
  ClearWindow(w);
  SwapColors(w);
  MoveCursor(w, 1, 0);
  ClearToEndOfLine(w);
  Centre(w, 1, title);
  SwapColors(w);
  Centre(w, 2, line1 ? line1 : "");
  Centre(w, 3, line2 ? line2 : "");
  Centre(w, 5, prompt);
  BoxWindow(w, "d", ' ');
  w->flags &= static_cast<uint8_t>(~WIN_HIDDEN);
  RaiseWindow(w);  // a redraw while it waits keeps it over what is open
  RefreshWindow(w);
}

bool AnyButtonDown() { return MouseButtonDown(0) || MouseButtonDown(1) || MouseButtonDown(2); }

}  // namespace

int CreateErrorWindow() {
  if (error_window) return 1;
  error_window = NewWindow(ERROR_WINDOW_ROWS, ERROR_WINDOW_COLS, ERROR_WINDOW_TOP,
                           SCREEN_COLS / 2 - ERROR_WINDOW_COLS / 2);
  if (!error_window) return 0;
  // The cursor stays where the interrupted work had it.
  error_window->flags = static_cast<uint8_t>((error_window->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR | WIN_HIDDEN);
  const ColorSet& colors = screen_colors[COLORS_ERROR];
  SetColors(error_window, colors.fg, colors.bg);
  ClearWindow(error_window);
  return 1;
}

Window* ErrorWindow() { return error_window; }

void DeleteErrorWindow() {
  if (error_window) DeleteWindow(error_window);
  error_window = nullptr;
}

void ShowError(const char* line1, const char* line2) {
  Window* w = error_window;
  if (!w) {
    Beep();
    return;
  }
  DrawReport(w, "ERROR", line1, line2, "< Press a key or mouse button to continue >");
  // A button still held from the click that led here would dismiss the box
  // before anyone saw it: only a press made while the box shows counts.
  bool armed = !AnyButtonDown();
  Beep();
  for (;;) {
    if (KeyReady()) {
      GetKey();
      break;
    }
    const bool down = AnyButtonDown();
    if (armed && down) break;
    if (!down) armed = true;
    RunPeriodicJobs();
    PumpInput(POLL_MS);
  }
  ClearWindow(w);
  w->flags |= WIN_HIDDEN;
  RedrawScreen();
}

void ShowInternalError(const char* module, int line, const char* message) {
  char first[80];
  std::snprintf(first, sizeof first, "INTERNAL ERROR %s(%d):", module ? module : "", line);
  ShowError(first, message ? message : "");
}

void ShowFatalError(const char* line1, const char* line2) {
  Window* w = error_window;
  if (!w) {
    Beep();
    Beep();
    // Kept where standard error is redirected; the screen cannot show it yet.
    ConsolePrintf(ConsoleStream::Err, "FATAL ERROR: %s %s\n", line1 ? line1 : "", line2 ? line2 : "");
    return;
  }
  DrawReport(w, "FATAL ERROR", line1, line2, "--Press a key--");
  for (int i = 0; i < 3; ++i) Beep();
  WaitKey();
}

void InstallCritErrorHandler() { ClearCritError(); }

const char* CritErrorTextFor(uint8_t code) {
  constexpr size_t n = sizeof CRIT_TEXTS / sizeof CRIT_TEXTS[0];
  return code < n ? CRIT_TEXTS[code] : "UNKNOWN CRITICAL ERROR";
}

const char* CritErrorText() { return CritErrorTextFor(CritErrorCode()); }

int ReportCritError(const char* line2) {
  if (!CritErrorOccurred()) return 0;
  ShowError(CritErrorText(), line2);
  ClearCritError();
  return 1;
}

}  // namespace quav
