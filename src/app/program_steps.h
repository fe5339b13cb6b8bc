// program_steps: the start-up steps that bring up the installation
// settings, the dump-request macros, the break keys, the view windows beside the toolkit's fixed
// windows, the song's remaining parts, the Track view, the file named on the
// command line and the command loop. Called once by the start-up sequence, foreground.
#pragma once

#include "app/startup.h"

namespace quav {

void ReadConfigStep(StartupContext& ctx);          // step 2
void ReadDumpMacrosStep(StartupContext& ctx);      // step 4 (unless X)
void SwallowBreakKeys(StartupContext& ctx);        // step 6
void ResetRealtimeStep(StartupContext& ctx);       // step 18
// Step 19: the toolkit's fixed windows (ui_startup.h), then the view windows.
void CreateFixedWindows(StartupContext& ctx);
void CreateCommentsStep(StartupContext& ctx);      // step 26
void ClearRegionsStep(StartupContext& ctx);        // step 27 (librarian, regions, the screen)
void DefaultDirectoryStep(StartupContext& ctx);    // step 29
void OpenTrackViewStep(StartupContext& ctx);       // step 30
void LoadCommandLineFile(StartupContext& ctx);     // step 31
void RunCommandLoopStep(StartupContext& ctx);      // step 32


}  // namespace quav
