// startup: the program's start-up order, in one table, and its entry.
//
// RunStartup performs steps 1 to 32 in a fixed order (the table in
// startup.cpp, one entry per step with its number and what it does); later
// steps use what earlier ones built. Steps 1 (remember program_path), 3
// (parse the command line) and 5 (create the handle heap) are built in.
// Every other step is a hook: its entry has no function until the module
// that owns the step installs one with SetStartupStep before RunStartup, and
// an empty hook is skipped. A step reports its own failure (a message and
// ProgramExit(1), or FatalError) and does not return from it. Before each
// step a pending SIGTERM/SIGINT/SIGHUP ends the program through its exit
// handlers. A module that becomes part of the program puts its function
// into that table; SetStartupStep is for tests and for replacing a step at
// run time. Foreground only.
#pragma once

#include "app/cmdline.h"

namespace quav {

constexpr int STARTUP_STEP_COUNT = 32;

struct StartupContext {
  int argc = 0;
  const char* const* argv = nullptr;
  CommandLineOptions options;  // filled by step 3
};

using StartupFn = void (*)(StartupContext& ctx);

struct StartupStep {
  int number;        // 1..32
  const char* name;  // what the step does
  StartupFn run;     // null: a hook nobody has filled yet
};

// The table, in order (STARTUP_STEP_COUNT entries).
const StartupStep* StartupSteps();
// Installs (or, with nullptr, empties) step number's function; 1 / 0 for a
// number out of range.
int SetStartupStep(int number, StartupFn fn);
// Back to the table as built into the program (tests).
void ResetStartupSteps();

void RunStartup(StartupContext& ctx);

// The whole program: start-up, then the end through the exit handlers with
// exit code 0 once the last step returns. Never returns.
[[noreturn]] void ProgramMain(int argc, const char* const* argv);

}  // namespace quav
