// Start-up steps that bring up the menu bar and the status line. Called once
// by the start-up sequence, foreground.
#pragma once

#include "app/startup.h"

namespace quav {

// Step 20: the menu bar, then the interface's fixed start-up configuration.
void CreateMenuBar(StartupContext& ctx);
void SetUpStatusLine(StartupContext& ctx);  // step 25

}  // namespace quav
