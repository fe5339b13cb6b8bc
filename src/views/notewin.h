// notewin: the Note view, the piano roll of current_track.
//
// While open it hides the shared view window and puts its own in its place
// (screen rows 2-18, column 1): the keyboard column (16 x 6) naming the
// pitches, the roll (16 x 71) right of it, a pitch scroll bar at the right
// edge (position 127 - top_pitch) and a time scroll bar under the roll
// (position roll_left). The header line shows the zoom and the track, or
// the held note's pitch and duration while one is moved, and the measure
// numbers over the roll. The roll's contents and rules are in
// views/note_cells.h. It supplies the six view operations to the command
// loop (NoteViewOps). Foreground only.
#pragma once

#include "views/cmd_loop.h"

namespace quav {

// The six operations, as the command loop calls them.
bool OpenNoteView();  // false after "Out of window memory" when a window cannot be made
void CloseNoteView();
int RunNoteView();
void RedrawNoteView();
void RefreshNoteView();        // redraw the roll for Now
void RefreshNoteViewForNow();  // the same

// The six operations, for SetViewOps(VIEW_NOTES, ...).
ViewOps NoteViewOps();

}  // namespace quav
