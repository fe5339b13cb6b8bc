// Start-up steps 13, 16, 19 (the time window and the message line), 21 (the
// help window) and 28: the error window (the reports reach it once it
// exists), the critical-error record cleared, the fixed windows of the
// toolkit, the help window, and the first drawing of the markers. Called once by the start-up sequence, foreground.
//
// Diagnostic: when QUAV_SHOW_ERROR is set, step 13 shows an ERROR box with
// its value (text before a "|" on the first line, after it on the second)
// as soon as the error window exists, and start-up goes on once it is
// dismissed. It changes nothing else.
#pragma once

#include "app/startup.h"

namespace quav {

void CreateErrorWindowStep(StartupContext& ctx);  // step 13
void ClearCritErrorStep(StartupContext& ctx);     // step 16
void CreateToolkitWindows(StartupContext& ctx);   // step 19: time window, message line
void CreateHelpWindowStep(StartupContext& ctx);   // the help window
// Step 21: the event filters (song_setup.h), then the help window.
void FilterAndHelpStep(StartupContext& ctx);
void DrawMarkersStep(StartupContext& ctx);        // step 28


}  // namespace quav
