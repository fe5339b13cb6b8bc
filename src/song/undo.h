// undo: one level of undo for the editing commands.
//
// Before an undoable command changes tracks it has copies taken of the whole
// streams of the tracks it will touch (TakeUndoCopies; the command-side
// PrepareUndo in edit/undo_cmd.h adds the question asked when memory runs
// short). Undo then exchanges the copies with the tracks and a second Undo
// exchanges them back (the redo): only the 4-byte Stream values move, never
// events. A Cut keeps no copies: its events already sit in the clipboard, so
// undoing it merges the clipboard back into the tracks.
//
// Times are ticks. Every change of the operation's name is passed to the
// menu-text hook (the command loop's SetUndoMenuText). Foreground only,
// never while playing or recording.
#pragma once

#include <array>
#include <cstdint>

#include "song/stream.h"
#include "song/track.h"

namespace quav {

enum UndoState : int {
  UNDO_NONE = 0,  // nothing to undo
  UNDO_CUT = 1,   // the last operation was a Cut; the clipboard holds its events
  UNDO_SWAP = 2,  // the copies hold the tracks as they were before the last operation
  UNDO_REDO = 3,  // the last action was an Undo; the copies hold the state before it
};

// What PrepareUndo copies: the selected tracks and the current track (every
// region command but Paste), or every track whose clipboard stream has
// events (Paste). A paste that also opens a hole moves the later events of
// more tracks than it fills: the selected tracks and the current track as
// well, or every track.
enum UndoMode : int {
  UNDO_SELECTED_TRACKS = 0,
  UNDO_CLIPBOARD_TRACKS = 1,
  UNDO_CLIPBOARD_AND_SELECTED = 2,
  UNDO_ALL_TRACKS = 3,
};

constexpr int UNDO_NAME_MAX = 39;  // characters kept of an operation's name

// What the last Cut did, for its undo.
struct UndoCutRecord {
  uint32_t time = 0;         // the region start the clipboard times count from
  bool hole_deleted = false;  // the later events were moved earlier by hole_length
  uint32_t hole_length = 0;  // ticks
};

// The saved copies, one per track number, and the tracks that take part in
// the next Undo (also when their copy is empty, so Undo can empty them).
extern std::array<Stream, TRACK_COUNT> undo_streams;
extern std::array<bool, TRACK_COUNT> undo_tracks;
// The undoable operation's name (its menu text), empty when there is none.
extern char undo_name[UNDO_NAME_MAX + 1];
extern int undo_state;  // UndoState
extern UndoCutRecord undo_cut;

// The command loop's SetUndoMenuText: "Undo '<name>'", or "Undo" for an
// empty name. Until it is installed names go nowhere; nullptr removes it.
using UndoMenuTextHook = void (*)(const char* name);
void SetUndoMenuTextHook(UndoMenuTextHook hook);
UndoMenuTextHook InstalledUndoMenuTextHook();

// Start-up (and a session that forgets an earlier heap): every copy empty
// without freeing, no track marked, no name, UNDO_NONE.
void InitUndo();
// The same, freeing the copies: New, Load, before the shell, and Copy.
void ClearUndo();

// The copying half of PrepareUndo: frees the previous copies, copies the
// tracks chosen by mode (UndoMode) and marks them; other tracks are unmarked.
// On success the name (cut to UNDO_NAME_MAX) becomes the undoable operation
// and the state UNDO_SWAP; true. When memory runs out every copy made is
// freed, nothing is marked, the name is empty and the state UNDO_NONE; false.
bool TakeUndoCopies(int mode, const char* name);

// A Cut has just moved the region's events into the clipboard (times there
// relative to cut_time). With hole_deleted the selected tracks and the
// current track are marked (their later events moved earlier by hole_length);
// otherwise the marks stay. Name "Cut", state UNDO_CUT.
void PrepareCutUndo(uint32_t cut_time, bool hole_deleted, uint32_t hole_length);

// undo_state != UNDO_NONE: Edit / Undo is enabled.
bool UndoAvailable();

// The data side of Edit / Undo, by state: UNDO_CUT moves the later events of
// the marked tracks back by the hole (when it was deleted) and merges every
// non-empty clipboard stream into its track at the cut time, leaving the
// clipboard empty and the state UNDO_NONE; UNDO_SWAP and UNDO_REDO exchange
// the marked tracks' streams with their copies and alternate, the menu text
// showing "Undo" after an Undo and the name again after a redo. A merge that
// runs out of memory is reported ("Unpredicted lack of memory") and stops
// there, the tracks done so far keeping their merged events. Gives the state
// it acted on; UNDO_NONE when there was nothing to undo (nothing changed).
// The caller recomputes song_end and refreshes the screen.
int ApplyUndo();

}  // namespace quav
