#include "app/program_steps.h"

#include "app/config.h"
#include "app/file_cmds.h"
#include "midi/settings.h"
#include "platform/console.h"
#include "platform/console_key.h"
#include "platform/exit_handlers.h"
#include "platform/report.h"
#include "screen/window.h"
#include "song/comments.h"
#include "time/markers.h"
#include "time/region.h"
#include "ui/errbox.h"
#include "ui/message.h"
#include "views/cmd_loop.h"
#include "views/trackview.h"
#include "views/view_window.h"

namespace quav {

void ReadConfigStep(StartupContext&) {
  ReadConfig(ConsoleWaitKey);
  ApplyConfigColors();
}

void CreateErrorWindowStep(StartupContext&) {
  if (!CreateErrorWindow()) {
    ConsoleOut("FATAL ERROR!\n");
    ConsoleOut("Out of window memory\n");
    ProgramExit(1);
  }
  InstallErrorReporting();
}

void InstallCritErrorStep(StartupContext&) { InstallCritErrorHandler(); }

void ResetRealtimeStep(StartupContext&) { ResetRealtimeSettings(); }

void CreateFixedWindows(StartupContext&) {
  if (!CreateViewWindows() || !CreateMessageWindow()) FatalError("Out of window memory", "");
}

void CreateCommentsStep(StartupContext&) {
  if (!CreateComments()) FatalError("Not enough memory", "");
}

void ClearRegionsStep(StartupContext&) {
  FreeRegions();
  RedrawScreen();
}

void DrawMarkersStep(StartupContext&) { RedrawMarkers(); }

void DefaultDirectoryStep(StartupContext&) { ChangeToDefaultDirectory(config.default_dir); }

void OpenTrackViewStep(StartupContext&) {
  InstallTrackView();
  InstallFileCommands();
  current_view = VIEW_TRACKS;
  if (!OpenView()) FatalError("Out of window memory", "");
}

void LoadCommandLineFile(StartupContext& ctx) {
  if (ctx.options.has_work_file) LoadCommand(ctx.options.work_file.c_str());
}

void RunCommandLoopStep(StartupContext&) { RunCommandLoop(); }

void InstallProgramSteps() {
  SetStartupStep(2, ReadConfigStep);
  SetStartupStep(13, CreateErrorWindowStep);
  SetStartupStep(16, InstallCritErrorStep);
  SetStartupStep(18, ResetRealtimeStep);
  SetStartupStep(19, CreateFixedWindows);
  SetStartupStep(26, CreateCommentsStep);
  SetStartupStep(27, ClearRegionsStep);
  SetStartupStep(28, DrawMarkersStep);
  SetStartupStep(29, DefaultDirectoryStep);
  SetStartupStep(30, OpenTrackViewStep);
  SetStartupStep(31, LoadCommandLineFile);
  SetStartupStep(32, RunCommandLoopStep);
}

}  // namespace quav
