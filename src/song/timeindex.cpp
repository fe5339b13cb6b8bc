#include "song/timeindex.h"

#include <algorithm>

#include "song/track.h"

namespace quav {
namespace {

// First position in [first, last) whose time is not below t (times sorted).
Event* LowerBound(Event* first, Event* last, uint32_t t) {
  return std::lower_bound(first, last, t, [](const Event& e, uint32_t v) { return e.time() < v; });
}

Event* UpperBound(Event* first, Event* last, uint32_t t) {
  return std::upper_bound(first, last, t, [](uint32_t v, const Event& e) { return v < e.time(); });
}

}  // namespace

uint16_t FindTimeIndex(const Stream& s, uint32_t t) {
  if (s.count == 0) return 0;
  Event* ev = StreamEvents(s);
  if (ev[s.count - 1].time() < t) return s.count;
  // Binary search for the first occurrence: equal times never end the
  // search early, so a long run of equal times costs no linear walk.
  return static_cast<uint16_t>(LowerBound(ev, ev + s.count, t) - ev);
}

uint16_t FindTimeIndexAfter(const Stream& s, uint32_t t) {
  if (s.count == 0) return 0;
  Event* ev = StreamEvents(s);
  if (ev[s.count - 1].time() <= t) return s.count;
  return static_cast<uint16_t>(UpperBound(ev, ev + s.count, t) - ev);
}

bool FindTrackRange(int track, uint32_t t1, uint32_t t2, TrackRange* range) {
  *range = TrackRange{};
  if (track < 0 || track >= TRACK_COUNT) return false;
  const Stream& s = tracks[static_cast<size_t>(track)].stream;
  if (s.count == 0) return false;
  range->first = FindTimeIndex(s, t1);
  range->end = FindTimeIndexAfter(s, t2);
  range->events = StreamEvents(s) + range->first;
  return range->first < range->end;
}

void ShiftStreamTimes(Stream& s, uint32_t t, int32_t delta) {
  if (delta == 0) return;
  Event* ev = StreamEvents(s);
  for (uint32_t i = FindTimeIndex(s, t); i < s.count; ++i) {
    ev[i].set_time(static_cast<uint32_t>(static_cast<int64_t>(ev[i].time()) + delta));
  }
}

void ShiftStreamTimesEarlier(Stream& s, uint32_t t, uint32_t delta) {
  if (delta == 0) return;
  Event* ev = StreamEvents(s);
  for (uint32_t i = FindTimeIndex(s, t); i < s.count; ++i) {
    const uint32_t moved = (ev[i].time() - delta) & TIME_MASK;
    ev[i].set_time(moved);
    if (i == 0 || ev[i - 1].time() <= moved) continue;
    // Events 0 .. i-1 are in order: put this one after every event there
    // that is not later than it.
    Event* to = UpperBound(ev, ev + i, moved);
    const Event e = ev[i];
    std::memmove(to + 1, to, static_cast<size_t>(ev + i - to) * sizeof(Event));
    *to = e;
  }
}

}  // namespace quav
