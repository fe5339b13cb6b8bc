#include "app/program_steps.h"

#include <string>

#include "app/config.h"
#include "app/file_cmds.h"
#include "app/support_file.h"
#include "app/switchbox_config.h"
#include "app/ui_startup.h"
#include "midi/settings.h"
#include "platform/console_key.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/window.h"
#include "song/comments.h"
#include "song/sysx_slots.h"
#include "sysx/sysxreq.h"
#include "time/region.h"
#include "views/cmd_loop.h"
#include "views/view_window.h"

namespace quav {

void ReadConfigStep(StartupContext&) {
  ReadConfig(ConsoleWaitKey);
  ApplyConfigColors();
}

// Before the heap and the screen exist: the file's bad lines are shown
// once the error box can be (step 27).
void ReadDumpMacrosStep(StartupContext& ctx) {
  std::string path;
  const bool found = !ctx.options.no_macro_file && FindSupportFile("QUAVERLY.SXT", &path);
  LoadDumpMacros(found ? path.c_str() : nullptr);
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
  EmptySlots();
  ReportDumpMacroErrors();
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
