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

// Shared with the other view that lists tracks from track_view.top_track
// (the Measure view).
// "/" solos current_track, "*" ends the solo.
void TrackSoloKey(int key);
// The key a left press on the vertical track bar stands for (Alt-Z,
// Ctrl-Z, PgUp, PgDn, Home, End); 0 for a dragged thumb or a miss.
int TrackBarKey(int action);
// A right press on window row `row`: a double click selects that track
// alone; a single click toggles it and, while the button is held, paints the
// new state over every row the pointer passes that still had the old one.
// show(t) draws track t's row and updates the screen; -1 means every row.
void RightClickSelect(int row, void (*show)(int track));

}  // namespace quav
