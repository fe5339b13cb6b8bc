// edit_view: how the editing commands reach the screen above them.
//
// The commands of this folder change song data and then have the current
// view redrawn, or re-positioned at Now; the views live in a layer beside
// this one, so the program installs the two view operations at start-up.
// Foreground only.
#pragma once

#include <cstdint>

namespace quav {

struct EditViewHooks {
  void (*refresh_view)();          // the current view shows changed song data
  void (*refresh_view_for_now)();  // the current view follows Now
};
// Null members do nothing.
void SetEditViewHooks(const EditViewHooks& hooks);
EditViewHooks InstalledEditViewHooks();

void RefreshEditedView();
void RefreshEditedViewForNow();

// What every command that changed the song does afterwards: the view redrawn,
// work_changed set, the file name's mark and the status fields in
// status_bits (STATUS_... of song/status_hook.h) redrawn.
void FinishEdit(uint8_t status_bits);
// The same for commands after which the view follows Now instead.
void FinishEditForNow();

}  // namespace quav
