// trackview: the Track view, the view the program starts in.
//
// Lists the 256 tracks sixteen rows at a time in the shared view window
// (views/view_window.h) under its header line, with a vertical scroll bar at
// the window's right edge; the cursor, the cells and their rules are in
// views/track_cells.h. It supplies the six view operations to the command
// loop (TrackViewOps). RunTrackView is its input loop: keys and mouse
// presses it knows are handled there, the first other input is returned
// (-1 for a mouse event outside the view). Foreground only.
#pragma once

#include "views/cmd_loop.h"

namespace quav {

// The six operations, as the command loop calls them.
bool OpenTrackView();    // false (without a message) if the scroll bar cannot be made
void CloseTrackView();
int RunTrackView();
void RedrawTrackView();
void RefreshTrackView();  // deferred while a cell is being edited
void RefreshTrackViewForNow();

// The six operations, for the command loop's VIEW_TRACKS.
ViewOps TrackViewOps();

// Draws count rows of consecutive tracks from first on consecutive window
// rows from row (rows past track 256 are cleared), then the cell cursor.
void DrawTrackRows(int first, int row, int count);

// Acts on the cell under the cursor for Enter, "+", "-", "[" or "]".
void EditTrackCell(int key);

// Solo and its end belong to the track commands; until they are installed
// "/" and "*" beep. Null removes them.
void SetTrackSoloHandlers(void (*solo)(int track), void (*end_solo)());
bool TrackSoloInstalled();

}  // namespace quav
