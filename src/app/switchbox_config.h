// switchbox_config: the switch box's selectors and the installation file.
//
// The saved selectors live in QUAVERLY.INI (app/config.h); at start-up they
// become the current ones and go to the box, and the switch-box dialog's
// "Save" button writes the current ones back there. Foreground only.
#pragma once

#include <cstdint>

#include "midi/settings.h"

namespace quav {

// Start-up: current selectors = saved ones, written to the box.
void StartSwitchBox();

// The dialog's Save: the selectors become the saved ones and QUAVERLY.INI
// is written; a failure is shown in an error box (false).
bool SaveSwitchSelectors(const uint8_t selectors[SWITCH_PORTS]);

}  // namespace quav
