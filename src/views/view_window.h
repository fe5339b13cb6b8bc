// view_window: the screen area the four views share.
//
// The view's header line is screen row 1 and the view window the 16 rows by
// 78 columns below it (rows 2-17, column 1); around them the screen shows the
// main frame colours. Each view writes its own header and rows. Made once at
// start-up, before the views open. Foreground only.
#pragma once

#include "screen/window.h"

namespace quav {

constexpr int VIEW_WINDOW_TOP = 2;
constexpr int VIEW_WINDOW_LEFT = 1;
constexpr int VIEW_WINDOW_ROWS = 16;
constexpr int VIEW_WINDOW_COLS = 78;
constexpr int VIEW_HEADER_ROW = 1;

// Paints the frame colours and makes the header and view windows in the
// view colours. 1, or 0 when a window cannot be made (nothing kept).
int CreateViewWindows();
// Null before CreateViewWindows.
Window* ViewWindow();
Window* ViewHeaderWindow();
// Frees both windows (tests).
void DeleteViewWindows();

// Writes a view's header line in the view colours (not yet refreshed).
void DrawViewHeader(const char* text);
// While the left button stays down after a press on a cell, each move of
// the pointer up a row calls step('+'), down a row step('-').
void DragStepsCell(void (*step)(int key));

}  // namespace quav
