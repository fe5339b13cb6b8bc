// markers: the song-wide times Now, From and Thru, and the punch-in settings.
//
// All times are ticks from the start of the song. The MIDI interface's
// service advances Now on every clock tick; foreground code that writes it
// while the interface runs blocks the interface's IRQ around the change.
// From <= Thru is the rule the setters keep (the region recall and the
// work-file reader store both directly). Now, From, Thru and the punch values
// travel with the song in the work file.
#pragma once

#include <cstdint>

namespace quav {

extern uint32_t now;
extern uint32_t from_time;  // region start
extern uint32_t thru_time;  // region end, inclusive

// Punch-in recording: on/off and the span it records in.
extern bool punch_enabled;
extern uint32_t punch_in_time;
extern uint32_t punch_out_time;

// What a new song starts with: Now = 0.
void ResetNow();
// From = Thru = 0.
void ResetFromThru();
// Punch off, in and out times 0.
void ResetPunch();

}  // namespace quav
