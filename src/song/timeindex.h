// timeindex: finding events by time within a stream, and shifting the times
// of a stream's suffix.
//
// Times are ticks compared as unsigned numbers; event times are 24 bits, so a
// search time above 0xFFFFFF lies after every event. The searches expect a
// sorted stream and make no heap calls (addresses they hand out stay valid
// until the caller's next heap call). Foreground only.
#pragma once

#include <cstdint>

#include "song/stream.h"

namespace quav {

// Index of the first event with time >= t; count if there is none.
uint16_t FindTimeIndex(const Stream& s, uint32_t t);
// Index of the first event with time > t; count if there is none.
uint16_t FindTimeIndexAfter(const Stream& s, uint32_t t);

// The events of a track with t1 <= time <= t2 are [first, end).
struct TrackRange {
  uint16_t first = 0;
  uint16_t end = 0;
  Event* events = nullptr;  // address of event first; null for an empty stream
};
// Fills range for track (0-255); true if the range holds at least one event.
// An empty track, or a track number out of range, gives false and no address.
bool FindTrackRange(int track, uint32_t t1, uint32_t t2, TrackRange* range);

// Every event from FindTimeIndex(t) on gets time + delta, masked to 24 bits.
void ShiftStreamTimes(Stream& s, uint32_t t, int32_t delta);
// Every event from FindTimeIndex(t) on gets time - delta, masked to 24 bits;
// an event that lands before its predecessor is moved back to just after the
// events it now shares a time with, so the stream stays sorted. Makes no heap
// calls and cannot fail.
void ShiftStreamTimesEarlier(Stream& s, uint32_t t, uint32_t delta);

}  // namespace quav
