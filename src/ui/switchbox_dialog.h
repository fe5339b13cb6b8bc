// switchbox_dialog: the switch box's "Switch Controller Ports" dialog
// (Settings / Switch box, Ctrl-W, and the system-exclusive librarian).
//
// Four choices, "1's Input" to "4's Input" (shown 1-4, kept 0-3 in
// midi/settings.h's switch_selectors), and two buttons: "Activate" writes
// the selectors to the box at once and keeps the dialog open; "Save" makes
// them the installation's saved selectors through the installed hook (which
// writes QUAVERLY.INI). Cancel puts the selectors back as they were; when
// the dialog closes either way the selectors are written to the box. A byte
// the box's device refused is reported on the message line.
// Foreground only.
#pragma once

#include <cstdint>

#include "midi/settings.h"

namespace quav {

// Saves the selectors as the installation's; false when that failed (the
// hook has told the user).
using SwitchBoxSaveHook = bool (*)(const uint8_t selectors[SWITCH_PORTS]);
void SetSwitchBoxSaveHook(SwitchBoxSaveHook hook);

void SwitchBoxCommand();

}  // namespace quav
