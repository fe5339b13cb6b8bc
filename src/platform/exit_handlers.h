// exit_handlers: what must be undone when the process ends, on every way out.
//
// Start-up registers a handler for each change it makes to the machine (the
// screen, the MIDI interface, the critical-error record). Handlers run most
// recent first, each exactly once, whichever way the process ends:
//   - return from main or std::exit (an atexit hook; FatalError ends so too);
//   - ProgramExit(code);
//   - SIGTERM, SIGINT, SIGHUP: the signal handler only records the signal and
//     wakes ExitSignalFd(); the foreground notices it in PollExitSignal (the
//     input wait polls the descriptor and calls it on every pass, start-up
//     calls it between steps), runs the handlers in ordinary foreground
//     context and then ends by the same signal with its default action. A
//     second signal that arrives before the first was noticed ends the
//     process at once, so a program stuck in a long computation still dies.
// A handler may itself call ProgramExit (or FatalError); the handlers still
// pending run then, and the process ends with that code.
// Register and run from the foreground only. A forked child that does not
// exec must leave by _exit so that it does not run the parent's handlers.
#pragma once

namespace quav {

constexpr int MAX_EXIT_HANDLERS = 32;

using ExitHandler = void (*)(void* context);

// 1, or 0 when the table is full or fn is null.
int RegisterExitHandler(ExitHandler fn, void* context = nullptr);
// Runs (and forgets) every pending handler, most recent first.
void RunExitHandlers();
// Runs the handlers and ends the process with code; never returns.
[[noreturn]] void ProgramExit(int code);

// Catches SIGTERM, SIGINT and SIGHUP as described above; 1 / 0. Blocking
// system calls of the thread that takes the signal return EINTR.
int InstallExitSignals();
// Readable while a signal waits to be noticed; -1 before InstallExitSignals.
int ExitSignalFd();
// The waiting signal's number, or 0.
int PendingExitSignal();
// With a signal waiting: runs the handlers and ends by that signal (does not
// return). Otherwise returns at once.
void PollExitSignal();
// Ctrl-C typed while option C keeps the break keys' usual effect: the
// handlers run and the process ends as by SIGINT. Foreground only.
[[noreturn]] void ProgramInterrupt();

}  // namespace quav
