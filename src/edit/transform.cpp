#include "edit/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "edit/search.h"
#include "song/keysig.h"
#include "song/stream.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "time/meter.h"

namespace quav {
namespace {

// Times carried past the last an event can hold stay there.
uint32_t ClampTime(int64_t t) { return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, TIME_MASK)); }

// Semitones from each degree (counted from the key signature's tonic) to the next step up.
constexpr int SCALE_STEP[12] = {2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// k mod 12 in 0-11, also for a key pushed below 0 part-way.
int PitchClass(int k) { return (k % 12 + 12) % 12; }

// Puts a stream whose events moved back into time order. Transforms move
// events a little (or the region as a block), so an insertion sort that
// keeps ties in their order costs a pass over the stream; when the events
// turn out to be far from order it hands over to SortStream.
void RestoreTimeOrder(Stream& s) {
  Event* ev = StreamEvents(s);
  uint64_t budget = uint64_t{16} * s.count;
  for (uint16_t i = 1; i < s.count; ++i) {
    if (ev[i].time() >= ev[i - 1].time()) continue;
    const Event e = ev[i];
    uint16_t j = i;
    for (; j > 0 && ev[j - 1].time() > e.time(); --j) ev[j] = ev[j - 1];
    ev[j] = e;
    const uint64_t moves = i - j;
    if (moves > budget) {
      SortStream(s);
      return;
    }
    budget -= moves;
  }
}

bool Passes(const Event& e, const TransformRegion& region, bool notes_only) {
  if (notes_only && EventKind(e) != KIND_NOTE) return false;
  return !region.use_filter || EventMatches(e, edit_filter);
}

// Calls change(event) for every event of the region that passes; change
// gives true when it moved the event's time. On a track with moved events
// after_moves(track, range) runs and says whether the track may be out of
// order; its time order is then restored. The count of passing events.
template <typename Change, typename AfterMoves>
int ForEachPassing(const TransformRegion& region, bool notes_only, Change change, AfterMoves after_moves) {
  int passed = 0;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    TrackRange r;
    if (!IsTargetTrack(t) || !FindTrackRange(t, region.from, region.thru, &r)) continue;
    bool moved = false;
    for (uint16_t i = 0; i < r.end - r.first; ++i) {
      Event& e = r.events[i];
      if (!Passes(e, region, notes_only)) continue;
      ++passed;
      if (change(e)) moved = true;
    }
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    if (moved && after_moves(s, r)) RestoreTimeOrder(s);
  }
  return passed;
}

bool MayBeOutOfOrder(const Stream&, const TrackRange&) { return true; }

}  // namespace

// Event times are 24 bits and resolutions at most 32767 ticks, so the
// sums below stay well inside 32 bits.
uint32_t QuantizedTime(uint32_t time, uint32_t r) {
  time &= TIME_MASK;
  const uint32_t lower = time / r * r;
  const uint32_t upper = lower + r;
  return std::min(time - lower >= upper - time ? upper : lower, TIME_MASK);
}

uint16_t QuantizedDuration(uint16_t duration, uint32_t r) {
  uint32_t d = r;
  if (duration >= r) {
    const uint32_t m = duration / r * r;
    d = duration - m < m + r - duration ? m : m + r;
  }
  return static_cast<uint16_t>(std::min<uint32_t>(d - 1, 0xFFFF));
}

int32_t SlideDelta(uint32_t from, int amount, bool by_measures) {
  if (!by_measures) return std::max<int32_t>(amount, -static_cast<int32_t>(std::min<uint32_t>(from, INT32_MAX)));
  const MusicalTime mt = TickToMusical(from);
  const int64_t measure = std::max<int64_t>(int64_t{mt.measure} + amount, 1);
  const int64_t target = MusicalToTick(static_cast<uint32_t>(measure), mt.beat, mt.tick);
  return static_cast<int32_t>(std::clamp<int64_t>(target - from, INT32_MIN, INT32_MAX));
}

uint8_t ScaledVelocity(uint32_t time, uint32_t from, uint32_t thru, int start, int end) {
  if (start == end) return static_cast<uint8_t>(start);
  if (thru == from) return static_cast<uint8_t>(start + (end - start) / 2);
  // 64-bit: a long region times the velocity span does not fit 32 bits.
  const int64_t v = start + (static_cast<int64_t>(time) - from) * (end - start) / (static_cast<int64_t>(thru) - from);
  return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 127));
}

uint8_t TransposedKey(uint8_t key, int amount, bool harmonic, int tonic) {
  int k = key;
  if (!harmonic) {
    k += amount;
  } else {
    for (int n = std::abs(amount); n > 0; --n) {
      if (amount > 0) {
        k += SCALE_STEP[PitchClass(k - tonic)];
      } else {
        k -= SCALE_STEP[PitchClass(k - 1 - tonic)];
      }
    }
  }
  if (k < 0) return static_cast<uint8_t>(PitchClass(k));
  if (k > 127) return static_cast<uint8_t>(k % 12 + 108);
  return static_cast<uint8_t>(k);
}

uint32_t LengthenedTime(uint32_t time, uint32_t from, double factor) {
  const double offset = std::trunc(static_cast<double>(time - from) * factor + 0.5);
  return ClampTime(static_cast<int64_t>(from) + static_cast<int64_t>(std::min(offset, double{TIME_MASK} + 1)));
}

uint16_t LengthenedDuration(uint16_t duration, double factor) {
  // A length past the longest a note holds stays the longest.
  return static_cast<uint16_t>(std::min(std::trunc(duration * factor + 0.5), 65535.0));
}

uint32_t RetrogradeTime(uint32_t time, uint32_t from, uint32_t thru) {
  return ClampTime(static_cast<int64_t>(from) + thru - time);
}

bool QuantizeRegion(const TransformRegion& region, uint32_t r, bool times, bool durations) {
  bool changed = false;
  ForEachPassing(
      region, !region.use_filter,
      [&](Event& e) {
        const uint32_t old_time = e.time();
        const uint16_t old_duration = e.duration;
        if (times) e.set_time(QuantizedTime(old_time, r));
        if (durations) e.duration = QuantizedDuration(old_duration, r);
        changed = changed || e.time() != old_time || e.duration != old_duration;
        return e.time() != old_time;
      },
      MayBeOutOfOrder);
  return changed;
}

bool SlideRegion(const TransformRegion& region, int32_t delta) {
  bool moved = false;
  ForEachPassing(
      region, false,
      [&](Event& e) {
        const uint32_t t = ClampTime(int64_t{e.time()} + delta);
        if (t == e.time()) return false;
        e.set_time(t);
        moved = true;
        return true;
      },
      MayBeOutOfOrder);
  return moved;
}

bool ScaleVelocities(const TransformRegion& region, int start, int end) {
  return ForEachPassing(
             region, true,
             [&](Event& e) {
               e.data2 = ScaledVelocity(e.time(), region.from, region.thru, start, end);
               return false;
             },
             MayBeOutOfOrder) > 0;
}

bool TransposeRegion(const TransformRegion& region, int amount, bool harmonic) {
  const int tonic = key_signature;
  return ForEachPassing(
             region, true,
             [&](Event& e) {
               e.data1 = TransposedKey(e.data1, amount, harmonic, tonic);
               return false;
             },
             MayBeOutOfOrder) > 0;
}

bool LengthenRegion(const TransformRegion& region, int percent, bool times, bool durations) {
  const double factor = percent / 100.0;
  // The region keeps its order; only events after it or a filter's gaps can
  // be overtaken.
  const auto resort = [&](const Stream& s, const TrackRange& r) {
    return region.use_filter || (percent > 100 && r.end < s.count);
  };
  return ForEachPassing(
             region, false,
             [&](Event& e) {
               if (durations && EventKind(e) == KIND_NOTE) e.duration = LengthenedDuration(e.duration, factor);
               if (!times) return false;
               const uint32_t t = LengthenedTime(e.time(), region.from, factor);
               const bool moved = t != e.time();
               e.set_time(t);
               return moved;
             },
             resort) > 0;
}

bool RetrogradeRegion(const TransformRegion& region) {
  // Without a filter every event of the region is mirrored, so the region
  // reversed is in time order again.
  const auto reverse = [&](Stream& s, const TrackRange& r) {
    if (!region.use_filter) std::reverse(StreamEvents(s) + r.first, StreamEvents(s) + r.end);
    return true;
  };
  return ForEachPassing(
             region, false,
             [&](Event& e) {
               const uint32_t t = RetrogradeTime(e.time(), region.from, region.thru);
               const bool moved = t != e.time();
               e.set_time(t);
               return moved;
             },
             reverse) > 0;
}

bool FillControllers(int t, int number, int channel, int start, int end, uint32_t from, uint32_t thru) {
  number = std::clamp(number, 0, 127);
  channel = std::clamp(channel, 0, 15);
  start = std::clamp(start, 0, 127);
  end = std::clamp(end, 0, 127);
  Stream& s = tracks[static_cast<size_t>(t)].stream;
  // Out with the region's events of this controller, on every channel.
  TrackRange r;
  if (FindTrackRange(t, from, thru, &r)) {
    Event* ev = StreamEvents(s);
    uint16_t kept = r.first;
    for (uint16_t i = r.first; i < s.count; ++i) {
      const bool drop = i < r.end && EventKind(ev[i]) == KIND_CONTROL && ev[i].data1 == number;
      if (!drop) ev[kept++] = ev[i];
    }
    if (kept == 0) {
      FreeStream(s);
    } else if (kept < s.count) {
      ResizeStream(s, kept);  // shrinking keeps the first events
    }
  }
  // The new events (at most 128, in time order), merged in from the back
  // after the events already at their times.
  const int count = std::abs(end - start) + 1;
  Event fill[128];
  const int step = end >= start ? 1 : -1;
  for (int i = 0; i < count; ++i) {
    const int v = start + i * step;
    const int64_t at = start == end ? from
                                    : from + (static_cast<int64_t>(thru) - from) * (v - start) / (end - start);
    fill[i] = MakeEvent(ClampTime(at), static_cast<uint8_t>(KIND_CONTROL | channel), static_cast<uint8_t>(number),
                        static_cast<uint8_t>(v), 1);
  }
  const int old = s.count;
  if (old + count > MAX_STREAM_EVENTS) return false;
  Event* ev = old == 0 ? AllocStream(s, static_cast<uint16_t>(count)) : ResizeStream(s, static_cast<uint16_t>(old + count));
  if (!ev) return false;
  for (int k = old + count - 1, a = old - 1, b = count - 1; b >= 0; --k) {
    ev[k] = a >= 0 && ev[a].time() > fill[b].time() ? ev[a--] : fill[b--];
  }
  return true;
}

}  // namespace quav
