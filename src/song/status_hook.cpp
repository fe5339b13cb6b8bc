/*
 * Forwards changed status fields to one replaceable hook, or drops them while none is installed;
 * work_changed is set before the refresh, so the hook sees the new value.
 */
#include "song/status_hook.h"

#include "platform/progstate.h"

namespace quav {
namespace {
RefreshStatusHook status_hook = nullptr;
}

void SetRefreshStatusHook(RefreshStatusHook hook) { status_hook = hook; }
RefreshStatusHook InstalledRefreshStatusHook() { return status_hook; }

void RefreshStatus(uint8_t bits) {
  if (status_hook) status_hook(bits, true);
}

void RefreshStatusNoUpdate(uint8_t bits) {
  if (status_hook) status_hook(bits, false);
}

void MarkWorkChanged() {
  work_changed = true;
  RefreshStatus(STATUS_FILE);
}

}  // namespace quav
