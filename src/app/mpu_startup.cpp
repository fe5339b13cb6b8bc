#include "app/mpu_startup.h"

#include "midi/mpu.h"
#include "midi/playback.h"
#include "platform/mpu401/mpu_commands.h"
#include "platform/timer.h"
#include "platform/exit_handlers.h"
#include "platform/mpu401/system_mpu.h"
#include "platform/progstate.h"
#include "screen/keyboard.h"
#include "screen/window.h"

namespace quav {
namespace {

// The interface's factory settings; the installation file may change them.
constexpr int DEFAULT_MPU_IRQ = 2;
constexpr uint16_t DEFAULT_MPU_PORT = 0x330;

// Leaving the program while it plays or records: the interface stops and
// the notes that sound are ended before it is let go.
void ShutDownMpu(void*) {
  if (playing || recording) {
    MpuCommand(mpucmd::STOP_ALL_NO_MSG);
    EndSoundingNotes();
  }
  MpuRemove();
  CloseSystemMpu();
}

}  // namespace

void InstallMpuDriver(StartupContext&) {
  SetMpuPorts(&SystemMpu());
  MpuInstall(DEFAULT_MPU_IRQ, DEFAULT_MPU_PORT);
  RegisterExitHandler(ShutDownMpu);
}

void DetectMpu(StartupContext&) {
  mpu_present = MpuDetect();
  if (mpu_present) return;
  Window* root = RootWindow();
  if (!root) return;
  ClearWindow(root);
  PutString(root, "*******************************\n");
  PutString(root, "*** CANNOT FIND AN MPU-401! ***\n");
  PutString(root, "*******************************\n\n");
  PutString(root, "\nYou may still use Quaverly, but play/record won't work.\n");
  PutString(root, "\nPlease press a key to continue....");
  RefreshWindow(root);
  Beep();
  WaitKey();
}

}  // namespace quav
