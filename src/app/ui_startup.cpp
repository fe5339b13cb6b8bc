/*
 * Creates the interface's windows during start-up. The error window comes first because its own
 * failure can only go to the console, followed by ProgramExit, while the later window steps report
 * theirs through FatalError.
 */
#include "app/ui_startup.h"

#include <optional>
#include <string>

#include "app/song_setup.h"
#include "platform/timer.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/exit_handlers.h"
#include "platform/report.h"
#include "time/markers.h"
#include "ui/errbox.h"
#include "ui/help.h"
#include "ui/markwin.h"
#include "ui/message.h"

namespace quav {

void CreateErrorWindowStep(StartupContext&) {
  if (!CreateErrorWindow()) {
    ConsoleOut("FATAL ERROR!\n");
    ConsoleOut("Out of window memory\n");
    ProgramExit(1);
  }
  if (std::optional<std::string> text = EnvGet("QUAV_SHOW_ERROR")) {
    // Only the first bar splits, so "A|B|C" gives "A" and "B|C". Without a bar, find gives npos,
    // substr(0, npos) keeps the whole text and the second line stays empty.
    const size_t bar = text->find('|');
    const std::string line1 = text->substr(0, bar);
    const std::string line2 = bar == std::string::npos ? "" : text->substr(bar + 1);
    ShowError(line1.c_str(), line2.c_str());
  }
}

void ClearCritErrorStep(StartupContext&) { InstallCritErrorHandler(); }

void CreateToolkitWindows(StartupContext&) {
  if (!CreateMarkerWindow() || !CreateMessageWindow()) FatalError(common_text[TXT_OUT_OF_WINDOW_MEMORY], "");
}

void CreateHelpWindowStep(StartupContext&) {
  if (!CreateHelpWindow()) FatalError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
}

void FilterAndHelpStep(StartupContext& ctx) {
  ResetEventFilters(ctx);
  CreateHelpWindowStep(ctx);
}

void DrawMarkersStep(StartupContext&) { RedrawMarkers(); }

}  // namespace quav
