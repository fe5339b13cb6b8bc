// The data side of Copy, Cut and the pastes: filling the clipboard from the
// region, closing a Cut's hole, and the all-or-nothing paste.
#include "edit/clip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <queue>
#include <vector>

#include "song/clipboard.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "time/meter.h"

namespace quav {
namespace {

bool Takes(const Event& e, const ClipRegion& r) { return r.filter == nullptr || EventMatches(e, *r.filter); }

// e with its time replaced, in one 8-byte load and store (writing the three
// time bytes and then reading the record whole would stall the copy).
Event WithTime(const Event& e, uint32_t time) {
  uint64_t raw;
  std::memcpy(&raw, &e, sizeof raw);
  raw = (raw & ~uint64_t{TIME_MASK}) | time;
  Event out;
  std::memcpy(&out, &raw, sizeof out);
  return out;
}

// The clipboard's copy of e: time relative to the region's start, and with a
// sharp edge a Note that ends after thru cut short there. Built as one 8-byte
// value: storing single fields and then copying the record would stall.
Event ClipboardCopy(const Event& e, const ClipRegion& r) {
  const uint32_t t = e.time();
  uint64_t raw;
  std::memcpy(&raw, &e, sizeof raw);
  raw = (raw & ~uint64_t{TIME_MASK}) | ((t - r.from) & TIME_MASK);
  if (r.sharp && EventKind(e) == KIND_NOTE && uint64_t{t} + e.duration > r.thru) {
    constexpr int DURATION_SHIFT = 8 * offsetof(Event, duration);
    raw = (raw & ~(uint64_t{0xFFFF} << DURATION_SHIFT)) | (uint64_t{r.thru - t} << DURATION_SHIFT);
  }
  Event c;
  std::memcpy(&c, &raw, sizeof c);
  return c;
}

// Copies the events of in[0 .. n) that region takes into out; gives how
// many. The region is a copy so that its fields stay in registers.
uint16_t CopyTaken(const Event* in, uint16_t n, Event* out, const ClipRegion region) {
  if (region.filter == nullptr && !region.sharp) {
    for (uint16_t i = 0; i < n; ++i) out[i] = WithTime(in[i], (in[i].time() - region.from) & TIME_MASK);
    return n;
  }
  uint16_t copied = 0;
  for (uint16_t i = 0; i < n; ++i) {
    if (Takes(in[i], region)) out[copied++] = ClipboardCopy(in[i], region);
  }
  return copied;
}

// Gives a stream that was made for more events its final count n (a shrink,
// which never fails; 0 frees it).
void KeepFirst(Stream& s, uint16_t n) {
  if (n == s.count) return;
  ResizeStream(s, n);
}

// The tracks a hole opens in.
bool InHole(int hole, int t) {
  if (hole == PASTE_HOLE_ALL) return true;
  if (hole == PASTE_HOLE_SELECTED) return IsTargetTrack(t);
  return false;
}

// One sorted run of events merged into a destination: a clipboard stream
// moved by offset ticks, or the destination's own events (those at or after
// from moved by shift ticks).
struct Run {
  const Event* events;
  uint32_t count;
  uint32_t offset;
  uint32_t from;
  uint32_t shift;
  uint32_t rank;  // at equal times the run of higher rank goes later
  uint32_t TimeAt(uint32_t i) const {
    const uint32_t t = events[i].time();
    return t >= from ? t + offset + shift : t + offset;
  }
};

// Position of the first of ev[0 .. n) whose time is not below t (times sorted).
uint32_t FirstAtOrAfter(const Event* ev, uint32_t n, uint32_t t) {
  return static_cast<uint32_t>(
      std::lower_bound(ev, ev + n, t, [](const Event& e, uint32_t v) { return e.time() < v; }) - ev);
}

// Merges from the back the destination's own events out[lo .. a) (times plus
// own_add) with the pasted events pasted[0 .. b) (times plus paste_add),
// writing down from out[a + b - 1] until either runs out; a and b are left at
// what remains of each. Every write lands above the own events still to be
// read. At equal times the own event goes later. One branch per event: the
// runs tend to alternate in a pattern (a part pasted over its own copy or
// over a steady beat) that the branch predictor follows, while a merge that
// chooses without branching waits for every comparison before its next load.
void MergeSegment(Event* out, uint32_t lo, uint32_t& a, uint32_t own_add, const Event* pasted, uint32_t& b,
                  uint32_t paste_add) {
  if (a <= lo || b == 0) return;
  // own and in point just past the next event each run gives, to just past
  // the next place to fill.
  const Event* own = out + a;
  const Event* const own_end = out + lo;
  const Event* in = pasted + b;
  Event* to = out + a + b;
  uint32_t ta = own[-1].time() + own_add;
  uint32_t tb = in[-1].time() + paste_add;
  for (;;) {
    if (ta >= tb) {
      *--to = WithTime(*--own, ta);
      if (own == own_end) break;
      ta = own[-1].time() + own_add;
    } else {
      *--to = WithTime(*--in, tb);
      if (in == pasted) break;
      tb = in[-1].time() + paste_add;
    }
  }
  a = static_cast<uint32_t>(own - out);
  b = static_cast<uint32_t>(in - pasted);
}

// The common case: one pasted run merged into the destination's own events,
// which lie at the start of out (out == own.events), filling out from the
// back. The own events at or after own.from move by own.shift, so they are
// merged first as a run of their own; of the rest, those at or after the last
// pasted event move up as a block, and those before the first one stay put.
void MergeOneRun(const Run& own, const Run& pasted, Event* out) {
  uint32_t a = own.count;
  uint32_t b = pasted.count;
  const uint32_t lo = own.shift == 0 ? a : FirstAtOrAfter(out, a, own.from);
  MergeSegment(out, lo, a, own.shift, pasted.events, b, pasted.offset);
  if (b == 0) {
    // Every pasted event is in (never so while the hole is as long as the
    // paste): the moved own events still to go are in place and only take
    // their new times.
    for (uint32_t i = lo; i < a; ++i) out[i] = WithTime(out[i], out[i].time() + own.shift);
    return;
  }
  const uint32_t last = pasted.TimeAt(b - 1);
  const uint32_t first_after = FirstAtOrAfter(out, a, last);
  std::memmove(out + first_after + b, out + first_after, (a - first_after) * sizeof(Event));
  a = first_after;
  MergeSegment(out, 0, a, 0, pasted.events, b, pasted.offset);
  for (; b > 0; --b) out[b - 1] = WithTime(pasted.events[b - 1], pasted.TimeAt(b - 1));
}

// Fills out[0 .. total) from the back with the merge of runs; the first run
// is the destination's own events, which lie at the start of out itself
// (the write position never passes the read position of that run).
// At equal times a run of lower rank comes first; runs merged later get the
// lower ranks, as each merge puts its events before those already there.
void MergeRunsBackward(const std::vector<Run>& runs, Event* out, uint32_t total) {
  if (runs.size() == 2) {
    MergeOneRun(runs[0], runs[1], out);
    return;
  }
  // The latest remaining event of every run; the later in time (and at equal
  // times the higher rank) is written first.
  std::vector<uint32_t> left(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) left[i] = runs[i].count;
  using Head = std::pair<uint64_t, uint32_t>;  // (time << 32 | rank, run)
  std::priority_queue<Head> heads;
  auto push = [&](size_t i) {
    if (left[i] == 0) return;
    const uint64_t key = (uint64_t{runs[i].TimeAt(left[i] - 1)} << 32) | runs[i].rank;
    heads.emplace(key, static_cast<uint32_t>(i));
  };
  for (size_t i = 0; i < runs.size(); ++i) push(i);
  while (!heads.empty()) {
    const size_t i = heads.top().second;
    heads.pop();
    const uint32_t at = --left[i];
    out[--total] = WithTime(runs[i].events[at], runs[i].TimeAt(at));
    push(i);
  }
}

// A track the paste merges into.
struct Destination {
  uint32_t added = 0;      // events pasted in
  uint16_t old_count = 0;  // its count before the paste
  bool grown = false;      // its block already holds old_count + added events
};

}  // namespace

bool CopyToClipboard(const ClipRegion& region) {
  FreeClipboard();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    TrackRange range;
    if (!IsTargetTrack(t) || !FindTrackRange(t, region.from, region.thru, &range)) continue;
    Stream& clip = clipboard[static_cast<size_t>(t)];
    const uint16_t n = static_cast<uint16_t>(range.end - range.first);
    Event* out = AllocStream(clip, n);
    if (out == nullptr) return false;
    const Event* in = StreamEvents(tracks[static_cast<size_t>(t)].stream) + range.first;
    KeepFirst(clip, CopyTaken(in, n, out, region));
  }
  return true;
}

bool CutToClipboard(const ClipRegion& region) {
  FreeClipboard();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    TrackRange range;
    if (!IsTargetTrack(t) || !FindTrackRange(t, region.from, region.thru, &range)) continue;
    Stream& clip = clipboard[static_cast<size_t>(t)];
    Stream& track = tracks[static_cast<size_t>(t)].stream;
    const uint16_t n = static_cast<uint16_t>(range.end - range.first);
    Event* out = AllocStream(clip, n);
    if (out == nullptr) return false;
    // The events that stay close up in place: the region's unfiltered ones,
    // then everything after the region.
    Event* ev = StreamEvents(track);
    uint16_t copied = 0;
    uint16_t kept = range.first;
    for (uint16_t i = range.first; i < range.end; ++i) {
      if (Takes(ev[i], region)) {
        out[copied++] = ClipboardCopy(ev[i], region);
      } else {
        ev[kept++] = ev[i];
      }
    }
    for (uint16_t i = range.end; i < track.count; ++i) ev[kept++] = ev[i];
    KeepFirst(clip, copied);
    KeepFirst(track, kept);
  }
  return true;
}

void CloseHole(uint32_t from, uint32_t thru) {
  if (thru <= from) return;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    if (IsTargetTrack(t) && s.count > 0) ShiftStreamTimesEarlier(s, thru + 1, thru - from);
  }
}

uint32_t ClipboardCount() {
  uint32_t sum = 0;
  for (const Stream& s : clipboard) sum += s.count;
  return sum;
}

uint32_t ClipboardSpan() {
  uint32_t span = 0;
  for (const Stream& s : clipboard) {
    if (s.count > 0) span = std::max(span, StreamEvents(s)[s.count - 1].time());
  }
  return span;
}

uint32_t RepetitionSpan(bool align) {
  const uint32_t span = ClipboardSpan();
  return align ? NextMeasureStart(span) : span;
}

int PasteClipboard(const PasteSpec& spec) {
  const uint32_t total = ClipboardCount();
  if (total == 0 || spec.repetitions < 1 || spec.target >= TRACK_COUNT) return PASTE_DONE;
  const uint64_t reps = static_cast<uint64_t>(spec.repetitions);
  const uint64_t span = RepetitionSpan(spec.align);
  const uint64_t shift = spec.hole == PASTE_HOLE_NONE ? 0 : reps * span;
  const auto dest_of = [&](size_t i) { return spec.target >= 0 ? static_cast<size_t>(spec.target) : i; };

  // Every count, time and size worked out wide before anything changes.
  std::array<Destination, TRACK_COUNT> dest{};
  uint64_t latest = 0;  // the latest time any event will have
  for (size_t i = 0; i < TRACK_COUNT; ++i) {
    const Stream& c = clipboard[i];
    if (c.count == 0) continue;
    dest[dest_of(i)].added += static_cast<uint32_t>(reps * c.count);
    latest = std::max(latest, spec.time + (reps - 1) * span + StreamEvents(c)[c.count - 1].time());
  }
  uint64_t added_bytes = 0;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const auto d = static_cast<size_t>(t);
    const Stream& s = tracks[d].stream;
    if (uint64_t{s.count} + dest[d].added > MAX_STREAM_EVENTS) return PASTE_NO_MEMORY;
    added_bytes += uint64_t{dest[d].added} * sizeof(Event);
    if (shift > 0 && InHole(spec.hole, t) && s.count > 0) {
      const uint32_t last = StreamEvents(s)[s.count - 1].time();
      if (last >= spec.time) latest = std::max(latest, last + shift);
    }
  }
  if (latest > TIME_MASK) return PASTE_TOO_LATE;
  constexpr uint32_t RESERVE_BYTES = 4096;  // kept free for the program's own needs
  if (added_bytes + RESERVE_BYTES > HeapFreeBytes()) return PASTE_NO_MEMORY;

  // Every destination grown to its final size; if one cannot be, the others
  // are given back their old size and nothing has changed.
  for (size_t d = 0; d < TRACK_COUNT; ++d) {
    if (dest[d].added == 0) continue;
    Stream& s = tracks[d].stream;
    dest[d].old_count = s.count;
    const auto n = static_cast<uint16_t>(s.count + dest[d].added);
    const Event* grown = s.count == 0 ? AllocStream(s, n) : ResizeStream(s, n);
    if (grown == nullptr) {
      for (size_t u = 0; u < d; ++u) {
        if (dest[u].grown) KeepFirst(tracks[u].stream, dest[u].old_count);
      }
      return PASTE_NO_MEMORY;
    }
    dest[d].grown = true;
  }

  // No heap calls from here on: the addresses stay valid.
  std::vector<Run> runs;
  for (size_t d = 0; d < TRACK_COUNT; ++d) {
    Stream& s = tracks[d].stream;
    const uint32_t hole_shift = InHole(spec.hole, static_cast<int>(d)) ? static_cast<uint32_t>(shift) : 0;
    if (dest[d].added == 0) {
      if (hole_shift > 0 && s.count > 0) ShiftStreamTimes(s, spec.time, static_cast<int32_t>(hole_shift));
      continue;
    }
    Event* out = StreamEvents(s);
    runs.clear();
    // The ranks: the destination's own events last at equal times, then the
    // runs in the reverse of their merging order (stream by stream, each
    // repetition after the one before).
    uint32_t rank = 1u << 31;
    runs.push_back(Run{out, dest[d].old_count, 0, spec.time, hole_shift, rank});
    for (size_t i = 0; i < TRACK_COUNT; ++i) {
      const Stream& c = clipboard[i];
      if (c.count == 0 || dest_of(i) != d) continue;
      for (uint64_t k = 0; k < reps; ++k) {
        runs.push_back(Run{StreamEvents(c), c.count, static_cast<uint32_t>(spec.time + k * span), 0, 0, --rank});
      }
    }
    MergeRunsBackward(runs, out, s.count);
    // A track that was empty plays what it was given, as after recording.
    if (dest[d].old_count == 0) tracks[d].flags = static_cast<uint8_t>(tracks[d].flags & ~TRACK_MUTED);
  }
  return PASTE_DONE;
}

}  // namespace quav
