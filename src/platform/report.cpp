/*
 * Passes reports from lower layers to whichever hook is installed, so those layers need not know
 * the user interface. Each kind has one hook pointer, null until its setter is called, and the
 * error reports fall back to standard error when theirs is null. The setters replace the pointer
 * without any locking.
 */
#include "platform/report.h"

#include <cstdio>

#include "platform/exit_handlers.h"

namespace quav {
namespace {

InternalErrorHook internal_hook = nullptr;
ErrorBoxHook box_hook = nullptr;
FatalErrorHook fatal_hook = nullptr;
PleaseWaitHook wait_hook = nullptr;

}  // namespace

void InternalError(const char* module, int line, const char* message) {
  if (internal_hook) {
    internal_hook(module, line, message);
    return;
  }
  // A null message is replaced only here; a hook receives it as null and must cope with that.
  std::fprintf(stderr, "INTERNAL ERROR %s(%d): %s\n", module, line, message ? message : "");
}

void ShowErrorBox(const char* line1, const char* line2) {
  if (box_hook) {
    box_hook(line1, line2);
    return;
  }
  std::fprintf(stderr, "ERROR: %s %s\n", line1 ? line1 : "", line2 ? line2 : "");
}

void FatalError(const char* line1, const char* line2) {
  if (fatal_hook) {
    fatal_hook(line1, line2);
  } else {
    std::fprintf(stderr, "FATAL ERROR: %s %s\n", line1 ? line1 : "", line2 ? line2 : "");
  }
  // Reached after a hook returns as well, so a hook only has to show the text.
  ProgramExit(1);
}

void SetInternalErrorHook(InternalErrorHook hook) { internal_hook = hook; }
void SetErrorBoxHook(ErrorBoxHook hook) { box_hook = hook; }
void SetFatalErrorHook(FatalErrorHook hook) { fatal_hook = hook; }

void PleaseWait() {
  if (wait_hook) wait_hook();
}
void SetPleaseWaitHook(PleaseWaitHook hook) { wait_hook = hook; }

ReportHooks InstalledReportHooks() { return {internal_hook, box_hook, fatal_hook, wait_hook}; }

}  // namespace quav
