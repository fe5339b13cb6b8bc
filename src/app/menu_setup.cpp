#include "app/menu_setup.h"

#include "midi/settings.h"
#include "platform/report.h"
#include "song/status_hook.h"
#include "views/cmd_loop.h"
#include "views/status.h"

namespace quav {

void CreateMenuBar(StartupContext&) {
  InitMenuBar();
  MpuStartupConfiguration();
}

// The status window normally exists since the fixed windows were made; the
// fields are drawn without a screen update, which the Track view's opening
// brings.
void SetUpStatusLine(StartupContext&) {
  if (!InstallStatusWindow()) FatalError("Not enough memory", "");
  CreateStatusButtons();
  RefreshStatusNoUpdate(STATUS_ALL);
}

}  // namespace quav
