// Start-up steps that bring up the menu bar and the status line. Called once
// by the start-up sequence, foreground.
#pragma once

#include "app/startup.h"

namespace quav {

void CreateMenuBar(StartupContext& ctx);  // step 20 (the menu-bar half)
void SetUpStatusLine(StartupContext& ctx);  // step 25

}  // namespace quav
