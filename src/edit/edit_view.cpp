/*
 * Passes redraw requests from the editing commands on to two installed function pointers; each is
 * tested for null before the call, so commands also work while no view is installed.
 */
#include "edit/edit_view.h"

#include "platform/progstate.h"
#include "song/status_hook.h"

namespace quav {
namespace {

EditViewHooks hooks{nullptr, nullptr};

}  // namespace

void SetEditViewHooks(const EditViewHooks& h) { hooks = h; }
EditViewHooks InstalledEditViewHooks() { return hooks; }

void RefreshEditedView() {
  if (hooks.refresh_view) hooks.refresh_view();
}

void RefreshEditedViewForNow() {
  if (hooks.refresh_view_for_now) hooks.refresh_view_for_now();
}

void FinishEdit(uint8_t status_bits) {
  RefreshEditedView();
  work_changed = true;
  RefreshStatus(static_cast<uint8_t>(STATUS_FILE | status_bits));
}

void FinishEditForNow() {
  MarkWorkChanged();
  RefreshEditedViewForNow();
}

}  // namespace quav
