#include "app/program_steps.h"

#include "app/config.h"
#include "app/file_cmds.h"
#include "app/switchbox_config.h"
#include "app/ui_startup.h"
#include "midi/settings.h"
#include "platform/console_key.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/window.h"
#include "song/comments.h"
#include "time/region.h"
#include "views/cmd_loop.h"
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
  StartSwitchBox();
  RedrawScreen();
}

void DefaultDirectoryStep(StartupContext&) { ChangeToDefaultDirectory(config.default_dir); }

void SwallowBreakKeys(StartupContext& ctx) {
  // The terminal delivers Ctrl-C as a key, never as a signal; with C it
  // ends the program as it would in a shell.
  break_keys_end_program = ctx.options.keep_break_keys;
}

void OpenTrackViewStep(StartupContext&) {
  current_view = VIEW_TRACKS;
  if (!OpenView()) FatalError("Out of window memory", "");
}

void LoadCommandLineFile(StartupContext& ctx) {
  if (ctx.options.has_work_file) LoadCommand(ctx.options.work_file.c_str());
}

void RunCommandLoopStep(StartupContext&) { RunCommandLoop(); }

}  // namespace quav
