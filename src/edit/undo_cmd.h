// undo_cmd: the user's side of undo: the question asked when an operation is
// too big to keep a copy of, and the Edit / Undo command.
//
// Every undoable region command calls PrepareUndo after its dialogs and
// before it changes anything; Cut calls PrepareCutUndo (song/undo.h) after
// moving its events. The copies themselves are song/undo's. Foreground only,
// from menu commands (never while playing or recording).
#pragma once

#include "song/undo.h"

namespace quav {

// Takes the undo copies for the next operation (mode: UndoMode), named by
// name (the command's menu text). 1: go on. When memory is short for the
// copies the beep sounds and the user is asked "Operation is too big to Undo
// later -- do it anyway?" (Yes the default): Yes gives 1 with nothing to
// undo, anything else 0, and the caller abandons its operation unchanged.
int PrepareUndo(int mode, const char* name);

// Edit / Undo: "Nothing to Undo!" when there is nothing; otherwise the Cut
// merged back, or the last operation exchanged with its copies (a second
// Undo redoes it). Then song_end, the view and the status counts follow, and
// the song counts as changed since it was saved.
void UndoCommand();

}  // namespace quav
