// Start-up steps 7 to 10 and 12: the mouse permission, the screen manager
// on the terminal, the screen-restoring exit handler, the cursor and mouse
// set-up, and the sign-on screens. Called once by the start-up sequence,
// foreground.
#pragma once

#include "app/startup.h"

namespace quav {

void AllowMouse(StartupContext& ctx);            // step 7
void StartScreen(StartupContext& ctx);           // step 8
void RegisterScreenRestore(StartupContext& ctx); // step 9
void SetUpCursorAndMouse(StartupContext& ctx);   // step 10
void ShowSignOn(StartupContext& ctx);            // step 12


// The exit handler of step 9: normal cursor, a cleared white-on-black
// screen, the cursor shown on the last line, then the terminal as it was.
void RestoreScreenAtExit(void* context);

}  // namespace quav
