// measwin: the Measure view, the song as a grid of tracks by measures.
//
// Sixteen track rows in the shared view window (views/view_window.h), each
// with a strip of 50 measure cells that mark where the track has events; a
// vertical scroll bar at the window's right edge and a horizontal one on the
// screen row under the window. The cursor, the strip and the keys' rules are
// in views/measure_cells.h. It supplies the six view operations to the
// command loop (MeasureViewOps). RunMeasureView is its input loop; while
// the song plays or records it follows Now. Foreground only.
#pragma once

#include "views/cmd_loop.h"

namespace quav {

constexpr int MEASURE_HBAR_ROW = 18;  // screen row of the horizontal bar

// The six operations, as the command loop calls them.
bool OpenMeasureView();  // false after "Out of window memory" when a bar cannot be made
void CloseMeasureView();
int RunMeasureView();
void RedrawMeasureView();
void RefreshMeasureView();  // the strip is placed at Now again, then all is drawn
void RefreshMeasureViewForNow();

// The six operations, for the command loop's VIEW_MEASURES.
ViewOps MeasureViewOps();

}  // namespace quav
