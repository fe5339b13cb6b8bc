// Reporting paths for broken assumptions and fatal start-up failures.
//
// Lower layers (the heap, streams, the MPU-401 driver) report through these
// functions; the program's wiring installs hooks that show the error box
// (ui/errbox.h) and the please-wait note (ui/message.h). Until then the defaults write to the
// terminal's standard error. Foreground only: interrupt-time code never
// reports; it sets flags that the foreground polls.
#pragma once

namespace quav {

// "INTERNAL ERROR module(line):" plus message; the caller goes on and returns
// its own failure value. module is the source module's name ("heapmem", ...).
void InternalError(const char* module, int line, const char* message);

// A two-line error box (the ERROR box); returns when the user dismissed it.
void ShowErrorBox(const char* line1, const char* line2);

// Ends the program with exit code 1 (through the exit handlers) after
// telling the user; never returns.
[[noreturn]] void FatalError(const char* line1, const char* line2);

using InternalErrorHook = void (*)(const char* module, int line, const char* message);
using ErrorBoxHook = void (*)(const char* line1, const char* line2);
using FatalErrorHook = void (*)(const char* line1, const char* line2);

// Install nullptr to go back to the standard-error defaults.
void SetInternalErrorHook(InternalErrorHook hook);
void SetErrorBoxHook(ErrorBoxHook hook);
// The hook shows the report; FatalError then ends the process itself.
void SetFatalErrorHook(FatalErrorHook hook);

// The "please wait" note before a long operation (loading, saving, the
// interface set-up); the message line installs it. Without a hook nothing
// is shown.
void PleaseWait();
using PleaseWaitHook = void (*)();
void SetPleaseWaitHook(PleaseWaitHook hook);

// What is installed (the wiring test).
struct ReportHooks {
  InternalErrorHook internal_error;
  ErrorBoxHook error_box;
  FatalErrorHook fatal_error;
  PleaseWaitHook please_wait;
};
ReportHooks InstalledReportHooks();

}  // namespace quav
