// markwin: the time window on screen rows 22-23: From, Now and Thru with
// their labels on the first row, the song scroll bar (thumb at Now over
// 0..song end) on the second, and what the mouse does there.
//
// Each time is redrawn only when it differs from what was last drawn; the
// marker setters reach the window through the draw hook it installs, and the
// idle loop through UpdateMarkerDisplay. Foreground only.
#pragma once

#include "screen/window.h"
#include "ui/scrollbar.h"

namespace quav {

constexpr int MARKER_WINDOW_TOP = 22;
constexpr int FROM_COL = 10;
constexpr int NOW_COL = 32;
constexpr int THRU_COL = 54;
constexpr int MARKER_FIELD_WIDTH = 12;

// Start-up: makes the window, draws the labels and the bar, and installs the
// draw hook. 1, or 0 when a window cannot be made (nothing kept).
int CreateMarkerWindow();
void DeleteMarkerWindow();
Window* MarkerWindow();
ScrollBar* MarkerScrollBar();

// Redraws the fields and the bar that changed (invalidate: all of them);
// the markers' draw hook. Nothing happens before the window exists.
void DrawMarkerWindow(bool invalidate);

// A mouse press that ended a wait (the wait recorded its position and
// button): acts on it when it lies in the time window. 1 if taken, else 0.
// While playback or recording runs the Now field and the bar ignore it.
int MarkerWindowClick();

}  // namespace quav
