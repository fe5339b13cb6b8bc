// startup: the program's start-up order, in one table, and its entry.
//
// RunStartup performs steps 1 to 32 in a fixed order (the table in
// startup.cpp, one entry per step with its number, what it does and the
// function that does it); later steps use what earlier ones built. A step
// whose module is not part of the program yet has no function and is
// skipped. A step reports its own failure (a message and ProgramExit(1), or
// FatalError) and does not return from it. Before each step a pending
// SIGTERM/SIGINT/SIGHUP ends the program through its exit handlers.
// SetStartupStep replaces a step (tests: a start-up that never takes over
// the terminal). ProgramMain wires the program (app/wiring.h) before the
// first step. Foreground only.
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
  StartupFn run;     // null: the step's module is not part of the program yet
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
