// markers: the song-wide current time, Now.
//
// Now is in ticks from the start of the song. The MIDI interface's service
// advances it on every clock tick; foreground code that writes it while the
// interface runs blocks the interface's IRQ around the change.
#pragma once

#include <cstdint>

namespace quav {

// Set when Now moves or event data change; playback reads and clears it to
// decide whether the controller search-back must run. Foreground only.
extern bool chase_needed;

extern uint32_t now;

// What a new song starts with: Now = 0.
void ResetNow();

}  // namespace quav
