// eventview: the Event view, the merged list of the involved tracks' events
// edited in place.
//
// Sixteen rows of events in the shared view window (views/view_window.h)
// under its header line, with a vertical scroll bar at the window's right
// edge whose position is the current event's ordinal. The walk, the rows'
// texts and the field rules are in views/event_cells.h. The cursor is tied
// to Now: moving it sets Now, and moving Now elsewhere re-positions the
// list; while the song plays or records the list follows Now by itself and
// every input goes back to the command loop. It supplies the six view
// operations to the command loop (EventViewOps). Foreground only.
#pragma once

#include "views/cmd_loop.h"
#include "views/event_cells.h"

namespace quav {

// The six operations, as the command loop calls them.
bool OpenEventView();  // never fails: the current track is always listed
void CloseEventView();
int RunEventView();
void RedrawEventView();
void RefreshEventView();         // rebuild the track list, seek to Now, redraw
                                 // (after the entry when a field is being typed)
void RefreshEventViewForNow();   // the same

// The six operations, for SetViewOps(VIEW_EVENTS, ...).
ViewOps EventViewOps();

// Draws one window row for what ref names, as the current row or not.
void DrawEventRow(int row, const EventRowRef& ref, bool current);

// Acts on the cursor's field for Enter, "+", "-", "[" or "]".
void EditEventCell(int key);

// Plays the current event through MIDI Out until the next key (which is
// then handled as usual); Space steps down one event afterwards, so held
// Space plays through the list. Beeps while the song runs, without the
// interface or on the EndAll row.
void AuditionEvent();
// Sounds event e of track t (0-255) as the audition does, until the next
// key, which is pushed back and returned; -1 after a beep for an event that
// cannot be sounded. The caller checks that the song is idle and the
// interface present.
int SoundEventUntilKey(int t, const Event& e);

// The librarian sends one bank (0-63) for auditioning a SysEx event; until
// it is installed such an audition beeps. Null removes it.
void SetEventBankSender(void (*send_bank)(int bank));
bool EventBankSenderInstalled();

}  // namespace quav
