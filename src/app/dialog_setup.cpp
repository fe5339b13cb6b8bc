/*
 * Registers note naming, marker dialogs, punch-in, track commands and solo handlers with the
 * modules that call them, in one start-up call.
 */
#include "app/dialog_setup.h"

#include "edit/trackcmd.h"
#include "ui/dialog_items.h"
#include "ui/markcmd.h"
#include "ui/pulldown.h"
#include "ui/punch_dialog.h"
#include "views/cmd_loop.h"
#include "views/notename.h"
#include "views/trackview.h"

namespace quav {
namespace {

// Either hook may be unset, which counts as not running; recording alone also makes it busy.
bool TransportBusy() {
  const CommandLoopHooks& h = GetCommandLoopHooks();
  return (h.playing && h.playing()) || (h.recording && h.recording());
}

}  // namespace

void InstallDialogCommands() {
  SetPitchNaming({NoteName, ParseNoteName});
  InstallMarkerDialogs();
  SetMenuHandler(MENU_REALTIME, RT_PUNCH, PunchInSettings);
  SetTrackCommandHooks({RefreshView, TransportBusy});
  InstallTrackCommands();
  SetTrackSoloHandlers(SoloTrack, EndSolo);
}

}  // namespace quav
