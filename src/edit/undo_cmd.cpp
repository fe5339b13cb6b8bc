/*
 * Asks before an operation goes ahead without undo copies, and carries out Undo, marking the song
 * changed only when something was undone.
 */
#include "edit/undo_cmd.h"

#include "edit/edit_view.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "ui/errbox.h"
#include "ui/message.h"

namespace quav {

int PrepareUndo(int mode, const char* name) {
  if (TakeUndoCopies(mode, name)) return 1;
  Beep();
  // Only the answer 1 lets the caller continue.
  return AskYesNo("Operation is too big to Undo later -- do it anyway?", 1) == 1 ? 1 : 0;
}

void UndoCommand() {
  ShowPleaseWait();
  const bool changed = ApplyUndo() != UNDO_NONE;
  if (changed) {
    chase_needed = true;
    // The song now differs from a file saved after the operation.
    work_changed = true;
  } else {
    ShowError("Nothing to Undo!", "");
  }
  ComputeSongEnd();
  RefreshEditedView();
  // STATUS_FILE is added only when work_changed was set above.
  RefreshStatus(changed ? static_cast<uint8_t>(STATUS_COUNTS | STATUS_FILE) : STATUS_COUNTS);
}

}  // namespace quav
