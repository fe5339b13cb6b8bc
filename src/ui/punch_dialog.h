// punch_dialog: the "Punch-In settings" dialog and the markers' time prompt,
// handed to the Mark, Goto and Realtime commands (ui/markcmd.h).
// Foreground only.
#pragma once

#include "ui/markcmd.h"

namespace quav {

// Edits *values in the dialog; 1 on Okay (values hold the new settings),
// 0 on Cancel (values as they were).
int RunPunchDialog(PunchSettings* values);

}  // namespace quav
