// errbox: the error window and the three reports that use it: the ERROR
// box, internal errors and fatal errors; and the texts of device-level
// (critical) file errors.
//
// The error window is made once at start-up, 7 rows by 60 columns at screen
// row 10, and stays hidden except while a box shows. The wiring routes the
// platform's InternalError, ShowErrorBox and FatalError into it.
// The critical-error record itself is kept by the file layer
// (platform/crit_error.h); commands that touch a device check it afterwards
// with ReportCritError. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

constexpr int ERROR_WINDOW_ROWS = 7;
constexpr int ERROR_WINDOW_COLS = 60;
constexpr int ERROR_WINDOW_TOP = 10;

// 1, or 0 when the window cannot be made (start-up then ends the program).
int CreateErrorWindow();
Window* ErrorWindow();
// Tests: frees the window.
void DeleteErrorWindow();

// The ERROR box: two centred lines; returns after a key (read and thrown
// away) or a mouse button pressed while it shows (a button already held
// when it opens must be let go first). Only beeps before the error window
// exists.
void ShowError(const char* line1, const char* line2);
// "INTERNAL ERROR module(line):" over message, as an ERROR box.
void ShowInternalError(const char* module, int line, const char* message);
// The "FATAL ERROR" box with three beeps and a wait for a key; before the
// error window exists, two beeps and the text on standard error. Returns;
// the caller ends the program.
void ShowFatalError(const char* line1, const char* line2);

// Clears the critical-error record (start-up; on this system there is no
// handler to put in place: the file layer records device errors itself).
void InstallCritErrorHandler();
// The text for a critical-error code, "UNKNOWN CRITICAL ERROR" past the table.
const char* CritErrorTextFor(uint8_t code);
// The text for the recorded code.
const char* CritErrorText();
// If a critical error was recorded: shows its text over line2 in an ERROR
// box, clears the record and gives 1; else 0.
int ReportCritError(const char* line2);

}  // namespace quav
