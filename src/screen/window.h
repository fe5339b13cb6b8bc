// window: off-screen text windows, their composition and refresh.
//
// A Window is a rectangle of cells with a cursor, colours and flags, in one
// fixed block of the handle heap (record, row pointers, then the cells row
// after row). Top-level Windows form a list, newest first; subwindows hang
// in a chain from their top-level Window's `child`. Nothing reaches the
// terminal until RefreshWindow or RedrawScreen; both send through the
// display's row writer. Positions are 0-based cells, rows top to bottom.
// Foreground only.
#pragma once

#include <cstdint>

#include "screen/cell.h"

namespace quav {

constexpr uint8_t WIN_KEEP_CURSOR = 0x01;
constexpr uint8_t WIN_SCROLL = 0x02;
constexpr uint8_t WIN_HIDDEN = 0x04;

struct Window {
  Window* next;    // next top-level Window (newest first)
  Window* child;   // top-level: first subwindow; subwindow: next in the chain
  Window* parent;  // null for a top-level Window
  uint8_t cur_row;
  uint8_t cur_col;
  uint8_t last_row;
  uint8_t last_col;
  uint8_t top;
  uint8_t left;
  uint8_t attr;
  uint8_t fg;
  uint8_t bg;
  uint8_t flags;
  Cell** row_cells;  // last_row + 1 pointers into the same block
};

// Creation and removal.
Window* NewWindow(int rows, int cols, int top, int left);
Window* NewSubWindow(Window* parent, int rows, int cols, int row, int col);
int DeleteWindow(Window* w);
// Makes a top-level Window the newest, so that RedrawScreen composes it over
// all others: for a Window made once and shown on top of whatever is open
// (help, the error box). 0 for the root, a subwindow or an unknown Window.
int RaiseWindow(Window* w);

// Cursor and text.
int MoveCursor(Window* w, int row, int col);
int PutString(Window* w, const char* text);
int PutChar(Window* w, char ch);
int PutRawString(Window* w, const char* text);
int PutRawChar(Window* w, char ch);
int WindowPrintf(Window* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WindowPrintfAt(Window* w, int row, int col, const char* format, ...) __attribute__((format(printf, 4, 5)));
int ScreenPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ScreenPrintfAt(int row, int col, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Erasing and editing.
int ClearWindow(Window* w);
int ClearToEndOfLine(Window* w);
int InsertLine(Window* w);
int DeleteLine(Window* w);
int InsertChar(Window* w, char ch);
int DeleteChar(Window* w);
int ScrollWindow(Window* w, int n);

// Frames and colours.
int DrawBox(Window* w, int top_row, int bottom_row, int left_col, int right_col, const char* style, char fill);
int BoxWindow(Window* w, const char* style, char fill);
int BoxAround(Window* w, const Window* inner, const char* style, char fill);
uint8_t SetColors(Window* w, uint8_t fg, uint8_t bg);
uint8_t SwapColors(Window* w);
int SetAreaColors(Window* w, int row1, int col1, int row2, int col2, uint8_t fg, uint8_t bg);
int ResetAreaColors(Window* w, int row1, int col1, int row2, int col2);

// Display.
int RefreshWindow(Window* w);
int RedrawScreen();
void BlockCursor();
void LineCursor();
void HideCursor();
void ShowCursor();
void PushCursorPosition();
void PopCursorPosition();
// Moves the display cursor and sends the move at once.
int PlaceDisplayCursor(int row, int col);

// Start and end. InitScreen reads TERM from the environment;
// InitScreenWith takes its value (null: unset). Both use the active
// terminal device.
Window* InitScreen();
Window* InitScreenWith(const char* term);
void EndScreen();
// Frees everything InitScreen made (tests; the program ends with the screen).
void ShutdownScreen();

Window* RootWindow();
Window* WindowListHead();
// The composed screen image (valid after RedrawScreen or a refresh with subwindows).
const Cell* ScreenImageRow(int row);

}  // namespace quav
