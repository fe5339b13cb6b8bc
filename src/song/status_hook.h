// The status-line refresh as seen from the lower layers.
//
// Song, time, MIDI and file code name the status fields that changed; the
// status window (a higher layer) installs the hook that redraws them. Until it
// exists the call does nothing. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

constexpr uint8_t STATUS_COUNTS = 0x01;
constexpr uint8_t STATUS_KEY = 0x02;
constexpr uint8_t STATUS_METER = 0x04;
constexpr uint8_t STATUS_TEMPO = 0x08;
constexpr uint8_t STATUS_RUN = 0x10;
constexpr uint8_t STATUS_FILE = 0x20;
constexpr uint8_t STATUS_PUNCH = 0x40;
constexpr uint8_t STATUS_SHUTTLE = 0x80;
constexpr uint8_t STATUS_ALL = 0xFF;

// update_screen: false for the variant that leaves the physical screen alone
// (start-up, Load, Merge and the clipboard commands update it themselves).
using RefreshStatusHook = void (*)(uint8_t bits, bool update_screen);
void SetRefreshStatusHook(RefreshStatusHook hook);
RefreshStatusHook InstalledRefreshStatusHook();
void RefreshStatus(uint8_t bits);
void RefreshStatusNoUpdate(uint8_t bits);

// The work now differs from its file: work_changed set and the status line's
// file field (its mark) redrawn.
void MarkWorkChanged();

}  // namespace quav
