// terminal: the controlling terminal as the program's screen and keyboard.
//
// OpenTerminal puts /dev/tty in raw mode (Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q
// arrive as keys), switches to the alternate screen and installs signal
// handlers; RestoreTerminal undoes all of it in reverse order and may run any
// number of times (it also runs at process exit and on fatal signals; SIGINT,
// SIGTERM and SIGHUP are the exit handlers' and are noticed in Read). A stop
// signal restores the terminal; continuing sets it up again and asks for a
// repaint. While the window is smaller than 80 x 25 the screen shows a
// message instead, output is held back and keys are thrown away; growing
// again asks for a repaint.
// Foreground only (the signal handlers use async-signal-safe calls alone).
#pragma once

#include "platform/term/termdev.h"

namespace quav {

constexpr int TERM_MIN_COLS = 80;
constexpr int TERM_MIN_ROWS = 25;

// Gives the real terminal device (one per process), or null when it cannot
// be opened. The device is also made the active one. When standard input is
// not a terminal, the device reads keys from it, shows nothing, and ends the
// program (exit code 0, through the exit handlers) when the input ends.
TermDevice* OpenTerminal();
void RestoreTerminal();

// The message shown while the terminal is too small, for cols x rows.
// Writes at most size bytes including the terminating zero.
void TooSmallMessage(int cols, int rows, char* out, int size);

// The Escape timeout for the environment: QUAV_ESC_MS if set (0..2000),
// longer over SSH.
uint32_t EscapeTimeoutFromEnv(const char* quav_esc_ms, const char* ssh_connection);

}  // namespace quav
