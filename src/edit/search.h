// search: the event filter that selects single events for the search
// commands and the region edit commands, its "Event Filter" dialog, and the
// commands built directly on it: Goto / Search, Goto / Search Again and
// Edit / Interpolate.
//
// A filter passes an event when its channel, its beat and tick within the
// beat, and the values of its kind all lie in the filter's ranges and its
// kind's pass bit is set. Values are the Event's own: keys and data bytes
// 0-127, Note durations in ticks, Wheel values 0-16383, channels 0-15, beats
// from 1, ticks 0-479. The filters live in memory only (not in work files).
// Foreground only, from menu commands and the edit commands.
#pragma once

#include <cstdint>

#include "song/stream.h"

namespace quav {

// Event kinds: the high nibble of an Event's status byte.
constexpr uint8_t KIND_NOTE = 0x90;
constexpr uint8_t KIND_KEYAFT = 0xA0;
constexpr uint8_t KIND_CONTROL = 0xB0;
constexpr uint8_t KIND_PATCH = 0xC0;
constexpr uint8_t KIND_CHNAFT = 0xD0;
constexpr uint8_t KIND_WHEEL = 0xE0;
constexpr uint8_t KIND_SYSX = 0xF0;  // a system-exclusive slot reference
inline uint8_t EventKind(const Event& e) { return static_cast<uint8_t>(e.status & 0xF0); }
inline uint8_t EventChannel(const Event& e) { return static_cast<uint8_t>(e.status & 0x0F); }

// EventFilter::kinds pass bits. Bits 0x40 and 0x80 are kept but never tested.
constexpr uint16_t PASS_NOTE = 0x01;
constexpr uint16_t PASS_KEYAFT = 0x02;
constexpr uint16_t PASS_CONTROL = 0x04;
constexpr uint16_t PASS_PATCH = 0x08;
constexpr uint16_t PASS_CHNAFT = 0x10;
constexpr uint16_t PASS_WHEEL = 0x20;

// A key range whose min has this bit means "the pitch class min & 0x7F in
// any octave" (a pitch typed with "?" as octave).
constexpr uint16_t FILTER_ANY_OCTAVE = 0x80;

// min..max inclusive, whichever of the two is smaller; invert reverses.
struct RangeSpec {
  uint16_t min;
  uint16_t max;
  uint16_t invert;  // 0 or 1
};

// The ranges of an EventFilter, in their order.
enum FilterRange : int {
  FILTER_NOTE_KEY = 0,    // Note data1
  FILTER_NOTE_VEL,        // Note data2
  FILTER_NOTE_DUR,        // Note duration
  FILTER_KEYAFT_KEY,      // KeyAft data1
  FILTER_KEYAFT_VAL,      // KeyAft data2
  FILTER_CONTROL_NUM,     // Contrl data1
  FILTER_CONTROL_VAL,     // Contrl data2
  FILTER_PATCH_NUM,       // Patch data1
  FILTER_CHNAFT_AMT,      // ChnAft data1
  FILTER_WHEEL_VAL,       // Pack14(data1, data2)
  FILTER_CHANNEL,         // status & 0x0F, every kind
  FILTER_BEAT,            // beat of the event's time, from 1, every kind
  FILTER_TICK,            // tick within that beat, every kind
  FILTER_RANGE_COUNT
};

struct EventFilter {
  uint16_t kinds;  // PASS_... bits
  RangeSpec ranges[FILTER_RANGE_COUNT];
};

// Search, Search Again and Interpolate's search ranges; Interpolate's
// replacement ranges; the filter shared by the region edit commands (Cut,
// Copy, the transforms), reset once at start-up.
extern EventFilter search_filter;
extern EventFilter replace_filter;
extern EventFilter edit_filter;

// The defaults: every kind passes; keys 0-108, values 0-127, durations
// 1-65535, Wheel 0-16384, channels 0-15, beats 1-99, ticks 0-479; no range
// inverted.
void ResetEventFilter(EventFilter& f);

// Start-up and tests: all three filters reset and Search's first-use reset
// armed again.
void InitSearch();

// v in r (unsigned 16-bit compares, min and max in either order), reversed
// by r.invert.
bool InRange(uint16_t v, const RangeSpec& r);

// v carried from the line through (c, e) and (d, f): e when c = d or e = f,
// else e + (f - e)(v - c) / (d - c) in signed 32-bit arithmetic, the division
// truncating toward zero, cut to 16 bits. Values outside c..d extrapolate.
uint16_t MapRange(uint16_t v, uint16_t c, uint16_t d, uint16_t e, uint16_t f);

// Tests in this order, failing at the first that fails: channel, beat and
// tick, then by kind (pass bit and the kind's ranges). System-exclusive
// events pass the kind test.
bool EventMatches(const Event& e, const EventFilter& f);

// The "Event Filter" dialog on f, titled prompt. true on Okay (f holds what
// was entered); false on Cancel (fields already left keep their values).
bool EventFilterDialog(EventFilter& f, const char* prompt);

// The menu commands (Goto / Search, Goto / Search Again, Edit / Interpolate).
void SearchCommand();
void SearchAgainCommand();
void InterpolateCommand();

// The search itself over the selected tracks and the current track: the
// first event at or after Now passing search_filter, track by track (each
// track wrapping round to its start), skipping at most one passing event at
// Now when skip_at_now. On a find Now moves there; otherwise the message
// "No matches found in selected tracks". true when found.
bool SearchEvents(bool skip_at_now);

// Interpolate's change of one event passing search_filter: channel and the
// values of its kind mapped from search_filter's ranges onto
// replace_filter's. System-exclusive events are left as they are.
void InterpolateEvent(Event& e);

}  // namespace quav
