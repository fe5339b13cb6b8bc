/*
 * Decides which events a filter passes and builds searching and interpolation on that test. The
 * dialog fills search_filter, and EventMatches compares channel, time and the values of the kind
 * with it. SearchEvents then moves Now to a match, while InterpolateCommand rewrites matches in
 * place, carrying each value from its search_filter range to the replace_filter range of the same
 * index. The filters are shared globals, so Search and Interpolate see each other's criteria.
 */
#include "edit/search.h"

#include <algorithm>
#include <cstdint>

#include "edit/edit_view.h"
#include "edit/undo_cmd.h"
#include "screen/window.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "song/values.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/message.h"
#include "ui/pulldown.h"

namespace quav {

EventFilter search_filter;
EventFilter replace_filter;
EventFilter edit_filter;

namespace {

// Search resets its criteria the first time it is used.
bool search_first_use = true;

struct DefaultRange {
  uint16_t min;
  uint16_t max;
};
// Matched to FilterRange by position alone: a range added to the enum needs its row at the same
// place here.
constexpr DefaultRange DEFAULTS[FILTER_RANGE_COUNT] = {
    {0, 108}, {0, 127}, {1, 65535}, {0, 108}, {0, 127}, {0, 127}, {0, 127},
    {0, 127}, {0, 127}, {0, 16384}, {0, 15},  {1, 99},  {0, 479},
};

// With the any-octave bit only the pitch class counts, and max and invert are not consulted: min
// 0x84 gives class 4, which passes keys 4, 16, 28 and so on.
bool KeyMatches(uint8_t key, const RangeSpec& r) {
  if (r.min & FILTER_ANY_OCTAVE) return key % 12 == (r.min & 0x7F);
  return InRange(key, r);
}

// Every beat and tick a meter can give lies in these ranges; events then
// need no musical-time conversion.
bool PassesEveryTime(const EventFilter& f) {
  const RangeSpec& b = f.ranges[FILTER_BEAT];
  const RangeSpec& t = f.ranges[FILTER_TICK];
  // The bounds may be stored in either order, hence min and max here. An inverted range turns the
  // shortcut off.
  return !b.invert && !t.invert && std::min(b.min, b.max) <= 1 && std::max(b.min, b.max) >= METER_NUMERATOR_MAX &&
         std::min(t.min, t.max) == 0 && std::max(t.min, t.max) >= TICKS_PER_WHOLE - 1;
}

// MapRange before it is cut to 16 bits; the product needs more than 32 bits
// for wide ranges (durations), which would otherwise wrap.
int64_t MapWide(uint16_t v, uint16_t c, uint16_t d, uint16_t e, uint16_t f) {
  // The c == d test also keeps the division below from dividing by zero. Falling lines work too: v
  // = 5 from 0..10 onto 10..5 gives -25 / 10 = -2, so the result is 8.
  if (c == d || e == f) return e;
  const int64_t num = (static_cast<int64_t>(f) - e) * (static_cast<int64_t>(v) - c);
  return e + num / (static_cast<int64_t>(d) - c);  // truncates toward zero
}

// Values that must stay valid data bytes (or wheel values) are held at the
// ends of their range when the line carries them past.
uint16_t MapClamped(uint16_t v, const RangeSpec& from, const RangeSpec& to, int64_t high) {
  // Clamped while still 64 bits wide; after the cast a result of -3 would be 65533 and end up at
  // the high end instead of 0.
  return static_cast<uint16_t>(std::clamp<int64_t>(MapWide(v, from.min, from.max, to.min, to.max), 0, high));
}

uint8_t MapByte(uint8_t v, int range) {
  return static_cast<uint8_t>(
      MapClamped(v, search_filter.ranges[range], replace_filter.ranges[range], 127));
}

uint8_t MapKey(uint8_t key, int range) {
  const uint16_t to_min = replace_filter.ranges[range].min;
  if (to_min & FILTER_ANY_OCTAVE) {
    // Same octave, the replacement's pitch class; in the top octave, which
    // ends at G, the classes above G go an octave down.
    const int k = key / 12 * 12 + (to_min & 0x7F) % 12;
    // For key 127 the octave starts at 120: class 7 gives 127 and stays, class 11 gives 131 and
    // becomes 119.
    return static_cast<uint8_t>(k > 127 ? k - 12 : k);
  }
  return MapByte(key, range);
}

}  // namespace

void ResetEventFilter(EventFilter& f) {
  f.kinds = 0xFF;
  for (int i = 0; i < FILTER_RANGE_COUNT; ++i) f.ranges[i] = RangeSpec{DEFAULTS[i].min, DEFAULTS[i].max, 0};
}

void InitSearch() {
  ResetEventFilter(search_filter);
  ResetEventFilter(replace_filter);
  ResetEventFilter(edit_filter);
  search_first_use = true;
}

// Both ends belong to the range, so inverting excludes them as well: 20..100 inverted passes 19
// and 101 but not 20 or 100.
bool InRange(uint16_t v, const RangeSpec& r) {
  const uint16_t lo = std::min(r.min, r.max);
  const uint16_t hi = std::max(r.min, r.max);
  const bool in = v >= lo && v <= hi;
  return r.invert ? !in : in;
}

// Results outside 16 bits wrap here, unlike in MapClamped: 0 mapped from 1..2 onto 0..1 is -1 and
// comes back as 65535.
uint16_t MapRange(uint16_t v, uint16_t c, uint16_t d, uint16_t e, uint16_t f) {
  return static_cast<uint16_t>(MapWide(v, c, d, e, f));
}

bool EventMatches(const Event& e, const EventFilter& f) {
  if (!InRange(EventChannel(e), f.ranges[FILTER_CHANNEL])) return false;
  if (!PassesEveryTime(f)) {
    const MusicalTime mt = TickToMusical(e.time());
    if (!InRange(mt.beat, f.ranges[FILTER_BEAT]) || !InRange(mt.tick, f.ranges[FILTER_TICK])) return false;
  }
  const RangeSpec* r = f.ranges;
  switch (EventKind(e)) {
    case KIND_NOTE:
      return (f.kinds & PASS_NOTE) && KeyMatches(e.data1, r[FILTER_NOTE_KEY]) &&
             InRange(e.data2, r[FILTER_NOTE_VEL]) && InRange(e.duration, r[FILTER_NOTE_DUR]);
    case KIND_KEYAFT:
      return (f.kinds & PASS_KEYAFT) && KeyMatches(e.data1, r[FILTER_KEYAFT_KEY]) &&
             InRange(e.data2, r[FILTER_KEYAFT_VAL]);
    case KIND_CONTROL:
      return (f.kinds & PASS_CONTROL) && InRange(e.data1, r[FILTER_CONTROL_NUM]) &&
             InRange(e.data2, r[FILTER_CONTROL_VAL]);
    case KIND_PATCH:
      return (f.kinds & PASS_PATCH) && InRange(e.data1, r[FILTER_PATCH_NUM]);
    case KIND_CHNAFT:
      return (f.kinds & PASS_CHNAFT) && InRange(e.data1, r[FILTER_CHNAFT_AMT]);
    case KIND_WHEEL:
      return (f.kinds & PASS_WHEEL) && InRange(Pack14(e.data1, e.data2), r[FILTER_WHEEL_VAL]);
    // Reached by system-exclusive events and by any status outside the six kinds; no pass bit can
    // hold them back once channel and time agree.
    default:
      return true;
  }
}

void InterpolateEvent(Event& e) {
  const uint8_t kind = EventKind(e);
  // Other kinds have no ranges to map, and their low status bits must not be rewritten as a
  // channel. This test also leaves Wheel as the only kind reaching the default label below.
  if (kind < KIND_NOTE || kind > KIND_WHEEL) return;
  // A replacement range with equal ends gathers all channels on one: 3..3 turns every channel into
  // 3.
  const uint8_t channel = static_cast<uint8_t>(
      MapClamped(EventChannel(e), search_filter.ranges[FILTER_CHANNEL], replace_filter.ranges[FILTER_CHANNEL], 15));
  e.status = static_cast<uint8_t>(kind | channel);
  switch (kind) {
    case KIND_NOTE:
      e.data1 = MapKey(e.data1, FILTER_NOTE_KEY);
      e.data2 = MapByte(e.data2, FILTER_NOTE_VEL);
      e.duration = MapClamped(e.duration, search_filter.ranges[FILTER_NOTE_DUR],
                              replace_filter.ranges[FILTER_NOTE_DUR], 65535);
      break;
    case KIND_KEYAFT:
      e.data1 = MapKey(e.data1, FILTER_KEYAFT_KEY);
      e.data2 = MapByte(e.data2, FILTER_KEYAFT_VAL);
      break;
    case KIND_CONTROL:
      e.data1 = MapByte(e.data1, FILTER_CONTROL_NUM);
      e.data2 = MapByte(e.data2, FILTER_CONTROL_VAL);
      break;
    case KIND_PATCH:
      e.data1 = MapByte(e.data1, FILTER_PATCH_NUM);
      break;
    case KIND_CHNAFT:
      e.data1 = MapByte(e.data1, FILTER_CHNAFT_AMT);
      break;
    default: {  // KIND_WHEEL
      // The default Wheel range ends at 16384, one more than 14 bits hold, so the result is
      // limited to 16383 before it is split into two data bytes.
      const Bytes14 b = Unpack14(MapClamped(Pack14(e.data1, e.data2), search_filter.ranges[FILTER_WHEEL_VAL],
                                            replace_filter.ranges[FILTER_WHEEL_VAL], 16383));
      e.data1 = b.lsb;
      e.data2 = b.msb;
      break;
    }
  }
}

bool SearchEvents(bool skip_at_now) {
  ShowPleaseWait();
  // Declared outside the track loop, so one event is skipped in the whole search and not one per
  // track.
  bool skip = skip_at_now;
  bool found = false;
  uint32_t found_time = 0;
  // Track order outranks time. With Now at 1000, a match at 5000 in track 0, or one at 200 reached
  // by wrapping, wins over a match at 1200 in track 1.
  for (int t = 0; t < TRACK_COUNT && !found; ++t) {
    const Stream& s = tracks[static_cast<size_t>(t)].stream;
    if (!IsTargetTrack(t) || s.count == 0) continue;
    const Event* ev = StreamEvents(s);  // no heap calls below
    for (uint16_t i = FindTimeIndex(s, now); i < s.count; ++i) {
      if (!EventMatches(ev[i], search_filter)) continue;
      if (skip && ev[i].time() == now) {
        skip = false;
        continue;
      }
      found = true;
      found_time = ev[i].time();
      break;
    }
    // Wrap round: the track's start up to and including the events at Now.
    const uint16_t wrap_end = FindTimeIndexAfter(s, now);
    // Nothing is skipped on this pass, so an event passed over above is found again when its track
    // holds no other match.
    for (uint16_t i = 0; i < wrap_end && !found; ++i) {
      if (!EventMatches(ev[i], search_filter)) continue;
      found = true;
      found_time = ev[i].time();
    }
  }
  if (found) {
    GotoTime(found_time);
    chase_needed = true;
    RedrawScreen();
  } else {
    RedrawScreen();
    ShowError("No matches found in selected tracks", "");
  }
  return found;
}

void SearchCommand() {
  // Interpolate leaves its criteria in search_filter without clearing this flag, so the first
  // Search still opens with the defaults; later ones open with whatever was last entered.
  if (search_first_use) {
    ResetEventFilter(search_filter);
    search_first_use = false;
  }
  if (!EventFilterDialog(search_filter, "Please enter search criteria...")) return;
  SearchEvents(false);
}

void SearchAgainCommand() { SearchEvents(true); }

void InterpolateCommand() {
  ResetEventFilter(search_filter);
  ResetEventFilter(replace_filter);
  // Cancel in the first box leaves the command; Cancel in the second comes back to the first. The
  // resets stand before the loop so that the search criteria already entered survive the way back.
  for (;;) {
    if (!EventFilterDialog(search_filter, "Enter search criteria...then hit <Return> for replacement box.")) return;
    if (EventFilterDialog(replace_filter, "Use range fields only for replacements...<Esc> returns to search box.")) {
      break;
    }
  }
  // Has to come before the first event is changed; when it fails the command ends with the song
  // untouched.
  if (!PrepareUndo(UNDO_SELECTED_TRACKS, menu_bar.menus[MENU_EDIT].items[EDIT_INTERPOLATE].label)) return;
  ShowPleaseWait();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    TrackRange r;
    if (!IsTargetTrack(t) || !FindTrackRange(t, from_time, thru_time, &r)) continue;
    for (uint16_t i = 0; i < r.end - r.first; ++i) {
      // Each event is tested before its own change and visited once, so a mapped value that still
      // matches is not mapped again. Event times stay as they are, which keeps the stream in
      // order.
      if (EventMatches(r.events[i], search_filter)) InterpolateEvent(r.events[i]);
    }
  }
  chase_needed = true;
  FinishEditForNow();
  RedrawScreen();
}

}  // namespace quav
