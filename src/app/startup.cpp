/*
 * Runs the program as a table of numbered steps, then exits with code 0. ProgramMain sets up
 * signals and wiring and fills one StartupContext, which RunStartup hands to each step in turn, so
 * options parsed in step 3 reach the later ones. BUILT_IN stays constant, while steps is a working
 * copy that SetStartupStep may change. The command loop is itself the last step, so RunStartup
 * does not return until that loop has ended.
 */
#include "app/startup.h"

#include <cstdint>

#include "app/menu_setup.h"
#include "app/mpu_startup.h"
#include "app/program_steps.h"
#include "app/screen_startup.h"
#include "app/setup_screen.h"
#include "app/song_setup.h"
#include "app/ui_startup.h"
#include "app/wiring.h"
#include "platform/console.h"
#include "platform/exit_handlers.h"
#include "platform/progstate.h"
#include "song/heapmem.h"

namespace quav {
namespace {

// 1
void RememberProgramPath(StartupContext& ctx) {
  // argc may be 0 and argv[0] null. FindSupportFile falls back on this path's directory, so it is
  // set before the steps that look for files.
  program_path = ctx.argc > 0 && ctx.argv[0] ? ctx.argv[0] : "";
}

// 3: an unknown option ends the program before anything else is set up.
void ParseOptions(StartupContext& ctx) {
  // Starts from the current global, so that if the parser leaves the value alone, the copy back
  // below changes nothing.
  ctx.options.heap_reserve = heap_reserve;
  if (!ParseCommandLine(ctx.argc, ctx.argv, &ctx.options)) {
    ConsolePrintf(ConsoleStream::Err, "Unknown option: %c\a\n", ctx.options.bad_option);
    ProgramExit(1);
  }
  // The globals are set only after a successful parse; step 5 then reads heap_reserve.
  space_selects = ctx.options.space_selects;
  option_d = ctx.options.option_d;
  option_o = ctx.options.option_o;
  option_r = ctx.options.option_r;
  heap_reserve = ctx.options.heap_reserve;
}

// 5: at least 250 paragraphs, no maximum.
void CreateHeap(StartupContext&) {
  if (!HeapInit(250, UINT32_MAX, heap_reserve)) {
    // Plain console output, because the screen manager does not start until step 8.
    ConsoleOut("Not enough memory\n");
    ProgramExit(1);
  }
}

// Entries must stand in number order without gaps, because SetStartupStep finds step n at index n
// - 1: step 5 is entry 4.
constexpr StartupStep BUILT_IN[STARTUP_STEP_COUNT] = {
    {1, "remember the program path", RememberProgramPath},
    {2, "read QUAVERLY.INI", ReadConfigStep},
    {3, "parse the command line", ParseOptions},
    {4, "read the dump-request macros unless X", ReadDumpMacrosStep},
    {5, "create the handle heap", CreateHeap},
    {6, "swallow Ctrl-Break and Ctrl-C unless C", SwallowBreakKeys},
    {7, "tell the mouse layer whether the mouse may be used", AllowMouse},
    {8, "initialise the screen manager", StartScreen},
    {9, "register the screen-restoring exit handler", RegisterScreenRestore},
    {10, "block cursor, hide cursor, initialise the mouse driver", SetUpCursorAndMouse},
    {11, "run the setup screen if S", SetupScreenStep},
    {12, "show the sign-on screens", ShowSignOn},
    {13, "create the error window", CreateErrorWindowStep},
    {14, "initialise the MPU-401 driver and register its shut-down", InstallMpuDriver},
    {15, "detect the MPU-401", DetectMpu},
    {16, "install the critical-error handler and register its removal", ClearCritErrorStep},
    {17, "select the measures:beats:ticks time display", SelectDefaultTimeFormat},
    {18, "reset the real-time settings", ResetRealtimeStep},
    {19, "create the fixed windows", CreateFixedWindows},
    {20, "create the menu bar and configure the MPU-401", CreateMenuBar},
    {21, "reset the event filter and create the help window", FilterAndHelpStep},
    {22, "initialise the track table", SetUpTrackTable},
    {23, "create the default meter and tempo maps", CreateDefaultMaps},
    {24, "empty the clipboard and initialise undo", SetUpClipboard},
    {25, "draw the status fields and create the status buttons", SetUpStatusLine},
    {26, "create the empty work-file comments", CreateCommentsStep},
    {27, "initialise the librarian, clear regions, set the switch box", ClearRegionsStep},
    {28, "draw the marker window fields", DrawMarkersStep},
    {29, "change to the default drive and directory", DefaultDirectoryStep},
    {30, "open the Track view", OpenTrackViewStep},
    {31, "load the work file named on the command line", LoadCommandLineFile},
    {32, "run the command loop", RunCommandLoopStep},
};

StartupStep steps[STARTUP_STEP_COUNT] = {};
// False means that steps must be filled from BUILT_IN before use.
bool steps_ready = false;

void EnsureSteps() {
  if (steps_ready) return;
  for (int i = 0; i < STARTUP_STEP_COUNT; ++i) steps[i] = BUILT_IN[i];
  steps_ready = true;
}

}  // namespace

const StartupStep* StartupSteps() {
  EnsureSteps();
  return steps;
}

int SetStartupStep(int number, StartupFn fn) {
  if (number < 1 || number > STARTUP_STEP_COUNT) return 0;
  // The table is filled before the change; otherwise the first EnsureSteps afterwards would copy
  // BUILT_IN over the replacement.
  EnsureSteps();
  steps[number - 1].run = fn;
  return 1;
}

void ResetStartupSteps() {
  // Clearing the flag forces a fresh copy, which drops every replaced step.
  steps_ready = false;
  EnsureSteps();
}

void RunStartup(StartupContext& ctx) {
  EnsureSteps();
  for (const StartupStep& step : steps) {
    PollExitSignal();
    // An emptied step is passed over, and the ones after it still run.
    if (step.run) step.run(ctx);
  }
}

void ProgramMain(int argc, const char* const* argv) {
  InstallExitSignals();
  WireProgram();
  // Lives in this frame for the whole session, since the steps receive it by reference.
  StartupContext ctx;
  ctx.argc = argc;
  ctx.argv = argv;
  RunStartup(ctx);
  ProgramExit(0);
}

}  // namespace quav
