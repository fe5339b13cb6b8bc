// dialog_setup: start-up wiring of the dialogs and the commands that use
// them: note names for pitch fields, the markers' dialogs, the Track menu,
// solo in the Track view and Realtime / Punch-in values. Foreground, once, before the command loop.
#pragma once

namespace quav {

void InstallDialogCommands();

}  // namespace quav
