#include "app/program_steps.h"

#include "app/config.h"
#include "app/file_cmds.h"
#include "app/ui_startup.h"
#include "midi/settings.h"
#include "platform/console_key.h"
#include "platform/report.h"
#include "screen/window.h"
#include "song/comments.h"
#include "time/region.h"
#include "views/cmd_loop.h"
#include "views/trackview.h"
#include "views/view_window.h"

namespace quav {

void ReadConfigStep(StartupContext&) {
  ReadConfig(ConsoleWaitKey);
  ApplyConfigColors();
}

void ResetRealtimeStep(StartupContext&) { ResetRealtimeSettings(); }

void CreateFixedWindows(StartupContext& ctx) {
  CreateToolkitWindows(ctx);
  if (!CreateViewWindows()) FatalError("Out of window memory", "");
}

void CreateCommentsStep(StartupContext&) {
  if (!CreateComments()) FatalError("Not enough memory", "");
}

void ClearRegionsStep(StartupContext&) {
  FreeRegions();
  RedrawScreen();
}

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
  SetStartupStep(18, ResetRealtimeStep);
  SetStartupStep(19, CreateFixedWindows);
  SetStartupStep(26, CreateCommentsStep);
  SetStartupStep(27, ClearRegionsStep);
  SetStartupStep(29, DefaultDirectoryStep);
  SetStartupStep(30, OpenTrackViewStep);
  SetStartupStep(31, LoadCommandLineFile);
  SetStartupStep(32, RunCommandLoopStep);
}

}  // namespace quav
