// transport: the auto-shuttle settings stored with the song.
//
// After playback or recording stops, Rewind returns to the rewind time, Stop
// makes the stop time the end point, and Restart starts again. Times are
// ticks. Foreground only; the periodic job compares Now with the stop time.
#pragma once

#include <cstdint>

namespace quav {

constexpr uint8_t SHUTTLE_REWIND = 0x02;
constexpr uint8_t SHUTTLE_STOP = 0x04;
constexpr uint8_t SHUTTLE_RESTART = 0x08;

extern uint8_t shuttle_flags;         // SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART
extern uint32_t shuttle_rewind_time;  // X
extern uint32_t shuttle_stop_time;    // Y

// What a new song starts with: all flags off, X = 0, Y = 0xFFFFFF.
void ResetAutoShuttle();

}  // namespace quav
