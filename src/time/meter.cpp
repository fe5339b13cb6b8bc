/*
 * Converts between ticks and measure:beat:tick by way of a sorted table of meter changes, and
 * keeps that table consistent as changes are edited. A lookup by tick or by measure picks the
 * entry in force, and the arithmetic then counts from that entry's start with its own lengths.
 * Measure numbers are the fixed data: start ticks are derived from them, so an edit must be
 * followed by RecomputeMeterStarts before later ticks are converted. Meter sends go through
 * SendMeter, which also records what was sent so that SendMetronomeMeter can skip repeats.
 */
#include "time/meter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/report.h"
#include "song/status_hook.h"
#include "time/map_search.h"
#include "time/mpu_send.h"
#include "time/tempo.h"
#include "time/time_text.h"

namespace quav {

MeterMap meter_map = {0, NULL_HANDLE};

namespace {

constexpr uint8_t MPU_TIMEBASE_120 = 0xC5;
constexpr uint8_t MPU_METRONOME_BEATS = 0xE6;    // beats per measure
constexpr uint8_t MPU_METRONOME_CLOCKS = 0xE4;   // MIDI clocks per beat

// Stands in for the map before the first CreateMeterMap.
constexpr MeterEntry kDefaultEntry = {0, 1, 4, 2, 120, 0, 480};

// -1 matches no real meter, so the first SendMetronomeMeter sends.
int metronome_numerator = -1;
int metronome_ticks_per_beat = -1;

TimeFormat time_format = TIME_MBT;
TimeFormatter formatter = FormatMusicalTime;
TimeParser parser = ParseMusicalTime;

bool HaveMap() { return meter_map.handle != NULL_HANDLE && meter_map.count > 0; }

MeterEntry* MutableEntries() { return static_cast<MeterEntry*>(HandlePtr(meter_map.handle)); }

bool MeterInRange(int numerator, int denominator_log2) {
  return numerator >= 1 && numerator <= METER_NUMERATOR_MAX && denominator_log2 >= 0 &&
         denominator_log2 <= METER_DENOMINATOR_LOG2_MAX;
}

// Clamping comes first, so the shift gives 15 to 480 ticks and later divisions by these lengths
// never meet zero. For 6/8: 480 >> 3 = 60 per beat, 360 per measure. The largest measure, 99 x 480
// = 47520, still fits 16 bits.
void DeriveLengths(MeterEntry& e) {
  e.numerator = std::clamp<uint8_t>(e.numerator, 1, METER_NUMERATOR_MAX);
  e.denominator_log2 = std::min<uint8_t>(e.denominator_log2, METER_DENOMINATOR_LOG2_MAX);
  uint32_t tpb = TICKS_PER_WHOLE >> e.denominator_log2;
  e.ticks_per_beat = static_cast<uint8_t>(tpb & 0xFF);
  e.ticks_per_beat_hi = static_cast<uint8_t>(tpb >> 8);
  e.ticks_per_measure = static_cast<uint16_t>(tpb * e.numerator);
}

const MeterEntry& EntryAtTick(uint32_t t) { return MeterEntries()[MeterIndexAtTick(t)]; }

void SendMeter(int numerator, uint32_t ticks_per_beat) {
  MpuSend(MPU_METRONOME_BEATS, {static_cast<uint8_t>(numerator)});
  // Each beat length divides evenly by 5: 480 gives 96 clocks, 15 gives 3.
  MpuSend(MPU_METRONOME_CLOCKS, {static_cast<uint8_t>(ticks_per_beat / TICKS_PER_MIDI_CLOCK)});
  SetMetronomeCache(numerator, static_cast<int>(ticks_per_beat));
}

}  // namespace

const MeterEntry* MeterEntries() {
  if (!HaveMap()) return &kDefaultEntry;
  return static_cast<const MeterEntry*>(HandlePtr(meter_map.handle));
}

bool CreateMeterMap(int numerator, int denominator_log2, bool send) {
  if (!MeterInRange(numerator, denominator_log2)) return false;
  // The new block is obtained before the old one is freed, so a failure here leaves the current
  // map in place.
  Handle h = AllocHandle(sizeof(MeterEntry));
  if (h == NULL_HANDLE) return false;
  FreeMeterMap();
  auto* e = static_cast<MeterEntry*>(HandlePtr(h));
  *e = kDefaultEntry;
  // The map must be installed before SetMeterAt, which refuses to work without one.
  meter_map = {1, h};
  // Sent whatever `send` says; that flag governs the metronome commands alone.
  MpuSend(MPU_TIMEBASE_120);
  SetMeterAt(0, numerator, denominator_log2, send);
  SetTimeFormat(TIME_MBT);
  return true;
}

void FreeMeterMap() {
  if (meter_map.handle != NULL_HANDLE) FreeHandle(meter_map.handle);
  meter_map = {0, NULL_HANDLE};
}

int MeterIndexAtTick(uint32_t t) {
  if (!HaveMap()) return 0;
  return LastIndexAtOrBefore(MeterEntries(), meter_map.count, t,
                             [](const MeterEntry& e) { return e.start; });
}

int MeterIndexAtMeasure(uint32_t measure) {
  if (!HaveMap()) return 0;
  return LastIndexAtOrBefore(MeterEntries(), meter_map.count, measure,
                             [](const MeterEntry& e) { return uint32_t{e.measure}; });
}

// With 3/4 from measure 5 at tick 1920, tick 2400 is 480 past the start: one whole measure of 360
// makes it measure 6, and the remaining 120 make beat 2, tick 0.
MusicalTime TickToMusical(uint32_t t) {
  const MeterEntry& e = EntryAtTick(t);
  uint32_t d = t - e.start;
  uint32_t tpb = TicksPerBeat(e);
  uint32_t measure = e.measure + d / e.ticks_per_measure;
  uint32_t r = d % e.ticks_per_measure;
  return {static_cast<uint16_t>(std::min<uint32_t>(measure, 0xFFFF)),
          static_cast<uint16_t>(r / tpb + 1), static_cast<uint16_t>(r % tpb)};
}

// The entry is chosen by measure alone, so beats and ticks that run past the measure are still
// counted in that entry's lengths, even across a later meter change. 6:2:0 in the 3/4 example
// gives 1920 + 360 + 120 = 2400.
uint32_t MusicalToTick(uint32_t measure, uint32_t beat, uint32_t tick) {
  measure = std::max<uint32_t>(measure, 1);
  beat = std::max<uint32_t>(beat, 1);
  const MeterEntry& e = MeterEntries()[MeterIndexAtMeasure(measure)];
  return e.start + (measure - e.measure) * e.ticks_per_measure + (beat - 1) * TicksPerBeat(e) +
         tick;
}

int NumeratorAt(uint32_t t) { return EntryAtTick(t).numerator; }
int DenominatorLog2At(uint32_t t) { return EntryAtTick(t).denominator_log2; }
uint32_t TicksPerBeatAt(uint32_t t) { return TicksPerBeat(EntryAtTick(t)); }
uint32_t TicksPerMeasureAt(uint32_t t) { return EntryAtTick(t).ticks_per_measure; }

void RecomputeMeterStarts(int i) {
  if (!HaveMap()) return;
  MeterEntry* e = MutableEntries();
  if (i <= 0) {
    e[0].measure = 1;
    e[0].start = 0;
    DeriveLengths(e[0]);
    i = 1;
  }
  // Ascending order matters, because each start builds on the start and measure length of the
  // entry before it; entry i - 1 is taken as already correct. A change at measure 5 after 4/4 from
  // measure 1 starts at 4 x 480 = 1920.
  for (int k = i; k < meter_map.count; ++k) {
    DeriveLengths(e[k]);
    uint32_t measures = static_cast<uint32_t>(e[k].measure) - e[k - 1].measure;
    e[k].start = e[k - 1].start + measures * e[k - 1].ticks_per_measure;
  }
}

// The new meter applies to the entry's whole span, from its start and not from t. Later changes
// keep their measure numbers, and their ticks move to fit.
bool SetMeterAt(uint32_t t, int numerator, int denominator_log2, bool send) {
  if (!HaveMap() || !MeterInRange(numerator, denominator_log2)) return false;
  int i = MeterIndexAtTick(t);
  MeterEntry& e = MutableEntries()[i];
  e.numerator = static_cast<uint8_t>(numerator);
  e.denominator_log2 = static_cast<uint8_t>(denominator_log2);
  DeriveLengths(e);
  if (send) SendMeter(e.numerator, TicksPerBeat(e));
  RefreshStatus(STATUS_METER);
  RecomputeMeterStarts(i);
  return true;
}

bool InsertMeterChange(uint32_t measure, int numerator, int denominator_log2) {
  if (!HaveMap() || !MeterInRange(numerator, denominator_log2)) return false;
  if (measure < 1 || measure > 0xFFFF) return false;
  int i = MeterIndexAtMeasure(measure);
  const MeterEntry* found = MeterEntries() + i;
  if (found->measure == measure) return SetMeterAt(found->start, numerator, denominator_log2, true);

  // Entry 0 is measure 1, so the new entry always has a predecessor at i.
  int count = meter_map.count;
  if (!ResizeHandle(meter_map.handle, static_cast<uint32_t>(count + 1) * sizeof(MeterEntry)))
    return false;
  // Fetched after the resize, which may have moved the block.
  MeterEntry* e = MutableEntries();
  int pos = i + 1;
  // Moves nothing when the new entry goes last, as count - pos is then 0.
  std::memmove(e + pos + 1, e + pos, static_cast<size_t>(count - pos) * sizeof(MeterEntry));
  MeterEntry& n = e[pos];
  n = {0, static_cast<uint16_t>(measure), static_cast<uint8_t>(numerator),
       static_cast<uint8_t>(denominator_log2), 0, 0, 0};
  DeriveLengths(n);
  // SetMeterAt finds its entry by tick, so the start must be right and the count must include the
  // new entry before the call below.
  n.start = e[i].start + (static_cast<uint32_t>(measure) - e[i].measure) * e[i].ticks_per_measure;
  meter_map.count = static_cast<uint16_t>(count + 1);
  return SetMeterAt(n.start, numerator, denominator_log2, true);
}

bool DeleteMeterEntry(int i) {
  if (!HaveMap() || i < 0 || i >= meter_map.count) {
    InternalError("meter", __LINE__, "Bad meter entry");
    return false;
  }
  if (meter_map.count == 1) {
    InternalError("meter", __LINE__, "Deleting the only meter entry");
    return false;
  }
  int count = meter_map.count;
  MeterEntry* e = MutableEntries();
  std::memmove(e + i, e + i + 1, static_cast<size_t>(count - i - 1) * sizeof(MeterEntry));
  // Shrinking keeps the contents and cannot fail for want of room.
  ResizeHandle(meter_map.handle, static_cast<uint32_t>(count - 1) * sizeof(MeterEntry));
  meter_map.count = static_cast<uint16_t>(count - 1);
  // The entry now at i has a new predecessor, so its start changes too. After deleting entry 0,
  // the next one takes over measure 1 and tick 0.
  RecomputeMeterStarts(i);
  return true;
}

void SendMetronomeMeter(uint32_t t) {
  const MeterEntry& e = EntryAtTick(t);
  int numerator = e.numerator;
  uint32_t tpb = TicksPerBeat(e);
  // Both values are compared because 4/4 and 4/8 differ only in beat length, and 3/4 and 4/4 only
  // in numerator.
  if (numerator == metronome_numerator && static_cast<int>(tpb) == metronome_ticks_per_beat) return;
  SendMeter(numerator, tpb);
  RefreshStatus(STATUS_METER);
}

void ClearMetronomeCache() { SetMetronomeCache(-1, -1); }

void SetMetronomeCache(int numerator, int ticks_per_beat) {
  metronome_numerator = numerator;
  metronome_ticks_per_beat = ticks_per_beat;
}

uint32_t MeasureStart(uint32_t t) { return MusicalToTick(TickToMusical(t).measure, 1, 0); }

uint32_t MeasureEnd(uint32_t t) { return NextMeasureStart(t) - 1; }

// Looking up the following measure by number lets a meter change that falls there supply the
// start.
uint32_t NextMeasureStart(uint32_t t) {
  return MusicalToTick(uint32_t{TickToMusical(t).measure} + 1, 1, 0);
}

// From inside a measure this goes to its own start, and from a start to the measure before;
// measure 1 stays at tick 0.
uint32_t MeasureStartBack(uint32_t t) {
  MusicalTime m = TickToMusical(t);
  if (m.beat == 1 && m.tick == 0 && m.measure > 1) return MusicalToTick(m.measure - 1u, 1, 0);
  return MusicalToTick(m.measure, 1, 0);
}

// On the last beat the sum spills exactly onto the next measure: beat 5 of a 4/4 measure is 4 x
// 120 = 480 ticks after its start.
uint32_t NextBeat(uint32_t t) {
  MusicalTime m = TickToMusical(t);
  return MusicalToTick(m.measure, m.beat + 1u, 0);
}

uint32_t PreviousBeat(uint32_t t) {
  MusicalTime m = TickToMusical(t);
  if (m.tick > 0) return MusicalToTick(m.measure, m.beat, 0);
  if (m.beat > 1) return MusicalToTick(m.measure, m.beat - 1u, 0);
  if (m.measure > 1) {
    uint32_t prev = m.measure - 1u;
    // The previous measure may have another meter, so its last beat is taken from the numerator in
    // force there.
    int beats = NumeratorAt(MusicalToTick(prev, 1, 0));
    return MusicalToTick(prev, static_cast<uint32_t>(beats), 0);
  }
  return t;
}

bool SetTimeFormat(int f) {
  // Indexed by the TimeFormat value; entry 0 only fills the place of TIME_MBT, which leaves the
  // frame rate alone.
  static constexpr int kRates[] = {0, 24, 25, 29, 30};
  if (f == TIME_MBT) {
    formatter = FormatMusicalTime;
    parser = ParseMusicalTime;
  } else if (f >= TIME_SMPTE24 && f <= TIME_SMPTE30) {
    // This also recomputes the tempo map's frame counts for the new rate.
    SetFrameRate(kRates[f]);
    formatter = FormatSmpteTime;
    parser = ParseSmpteTime;
  } else {
    InternalError("meter", __LINE__, "Unknown time format");
    return false;
  }
  time_format = static_cast<TimeFormat>(f);
  return true;
}

TimeFormat CurrentTimeFormat() { return time_format; }

const char* FormatTime(uint32_t t) { return formatter(t); }

bool ParseTime(const char* text, MusicalTime* out) { return parser(text, out); }

const char* FormatMusicalTime(uint32_t t) {
  static char buf[24];
  MusicalTime m = TickToMusical(t);
  std::snprintf(buf, sizeof buf, "%5u:%02u:%03u", unsigned{m.measure}, unsigned{m.beat},
                unsigned{m.tick});
  return buf;
}

bool ParseMusicalTime(const char* text, MusicalTime* out) {
  // Fields the text does not supply keep these defaults.
  uint32_t f[3] = {1, 1, 0};
  ReadTimeFields(text, f, 3);
  // Clipping stops a large number from wrapping in 16 bits, so 70000 becomes 65535. Beats are not
  // checked against the meter, since MusicalToTick accepts the excess.
  auto clip = [](uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); };
  *out = {clip(f[0]), clip(f[1]), clip(f[2])};
  return true;
}

}  // namespace quav
