// Start-up steps 14 and 15: the MPU-401 driver on the program's interface
// (the software MPU-401 on the configured MIDI endpoints), its shut-down in
// the exit chain, and detection with the warning screen when the interface
// does not answer. Called once by the start-up sequence, foreground.
#pragma once

#include "app/startup.h"

namespace quav {

void InstallMpuDriver(StartupContext& ctx);  // step 14
void DetectMpu(StartupContext& ctx);         // step 15


}  // namespace quav
