#include "app/menu_setup.h"

#include "platform/report.h"
#include "song/status_hook.h"
#include "views/cmd_loop.h"
#include "views/status.h"
#include "views/transport_cmds.h"

namespace quav {

void CreateMenuBar(StartupContext&) { InitMenuBar(); }

// The status window normally exists since the fixed windows were made; the
// fields are drawn without a screen update, which the Track view's opening
// brings. The play and record commands go in with the buttons that run them.
void SetUpStatusLine(StartupContext&) {
  if (!InstallStatusWindow()) FatalError("Not enough memory", "");
  CreateStatusButtons();
  InstallTransportCommands();
  RefreshStatusNoUpdate(STATUS_ALL);
}

}  // namespace quav
