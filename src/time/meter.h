// meter: the timebase, the song's meter map and musical time.
//
// Owns the MeterMap (one heap block of 12-byte MeterEntries, sorted by
// measure), the conversions between ticks and MusicalTime
// (measure:beat:tick), the beat and measure navigation steps, the metronome
// cache that keeps the interface's metronome in step with the meter at Now,
// and the current time format (the FormatTime / ParseTime pair that every
// time on screen goes through; the SMPTE pair itself lives in tempo).
//
// Units: ticks (120 per quarter note, 32-bit unsigned from the song start),
// measures and beats counted from 1. Foreground only: the conversions only
// read the map, and the map block may move with any heap call.
#pragma once

#include <cstdint>

#include "song/heapmem.h"

namespace quav {

constexpr uint32_t TICKS_PER_QUARTER = 120;
constexpr uint32_t TICKS_PER_WHOLE = 4 * TICKS_PER_QUARTER;
constexpr uint32_t TICKS_PER_MIDI_CLOCK = 5;  // 24 MIDI clocks per quarter note

constexpr int METER_NUMERATOR_MAX = 99;
constexpr int METER_DENOMINATOR_LOG2_MAX = 5;  // 1, 2, 4, 8, 16, 32

struct MusicalTime {
  uint16_t measure;  // from 1
  uint16_t beat;     // from 1
  uint16_t tick;     // from 0, below the beat's length
};

// One meter change, exactly as stored in the work file (little-endian).
// The beat length is a 16-bit value split over bytes 8 and 9: byte 8 alone is
// the whole length for the denominators 2-32 (byte 9 is then 0), and the
// denominator 1 stores 480 as 0xE0 in byte 8 with 0x01 in byte 9. Read it with
// TicksPerBeat(); the measure length in bytes 10-11 is always the full value.
struct MeterEntry {
  uint32_t start;             // first tick of `measure`; derived
  uint16_t measure;           // 1-based measure where the change falls
  uint8_t numerator;          // beats per measure, 1-99
  uint8_t denominator_log2;   // beat unit 2^n, n 0-5
  uint8_t ticks_per_beat;     // derived, low byte of the beat length
  uint8_t ticks_per_beat_hi;  // derived, high byte (1 only for the denominator 1)
  uint16_t ticks_per_measure; // derived: beat length x numerator
};
static_assert(sizeof(MeterEntry) == 12);

inline uint32_t TicksPerBeat(const MeterEntry& e) {
  return static_cast<uint32_t>(e.ticks_per_beat_hi) << 8 | e.ticks_per_beat;
}

struct MeterMap {
  uint16_t count;  // entries in the block, at least 1 once created
  Handle handle;   // NULL_HANDLE before CreateMeterMap
};

// The song's map. The work-file reader may install a block it read here (count
// and handle) and must then call RecomputeMeterStarts(0).
extern MeterMap meter_map;

// Current address of entry 0; valid until the next heap call. Without a map
// this is a built-in 4/4 entry, so conversions never fail.
const MeterEntry* MeterEntries();

// Allocates a one-entry map (measure 1, tick 0) with the given meter, sends
// the timebase, applies the meter with metronome send as asked, and selects
// musical time. On any failure (bad meter, no room) returns false and the old
// map stays. On success the old block, if any, is freed.
bool CreateMeterMap(int numerator, int denominator_log2, bool send);
void FreeMeterMap();

int MeterIndexAtTick(uint32_t t);
int MeterIndexAtMeasure(uint32_t measure);

// Measures past 65535 show as 65535.
MusicalTime TickToMusical(uint32_t t);
// Beat and tick may run past the measure (they spill into later measures);
// measure 0 and beat 0 count as 1.
uint32_t MusicalToTick(uint32_t measure, uint32_t beat, uint32_t tick);

int NumeratorAt(uint32_t t);
int DenominatorLog2At(uint32_t t);
uint32_t TicksPerBeatAt(uint32_t t);
uint32_t TicksPerMeasureAt(uint32_t t);

// Re-derives the beat and measure lengths and the starts of entries i..last
// (i 0 also forces entry 0 to measure 1, tick 0). Out-of-range meters in a
// loaded map are brought into range (numerator 1-99, beat unit 1-32).
void RecomputeMeterStarts(int i);

// Changes the meter of the entry in force at t. Refuses (false, nothing
// changed) a numerator outside 1-99 or a denominator_log2 outside 0-5.
bool SetMeterAt(uint32_t t, int numerator, int denominator_log2, bool send);
// Replaces the entry at `measure` or inserts one; false (map unchanged) when
// the block cannot grow, the meter is out of range or measure is 0.
bool InsertMeterChange(uint32_t measure, int numerator, int denominator_log2);
// Removes entry i and recomputes the starts from i. Refused (internal error,
// false) for the only entry or an index outside the map.
bool DeleteMeterEntry(int i);

// Brings the interface's metronome to the meter in force at t when the cache
// says it differs.
void SendMetronomeMeter(uint32_t t);
// The interface was reset: the next SendMetronomeMeter sends.
void ClearMetronomeCache();
// For the playback conductor, which sends meter changes itself.
void SetMetronomeCache(int numerator, int ticks_per_beat);

// Navigation steps: tick in, tick out.
uint32_t MeasureStart(uint32_t t);
uint32_t MeasureEnd(uint32_t t);
uint32_t NextMeasureStart(uint32_t t);
uint32_t MeasureStartBack(uint32_t t);
uint32_t NextBeat(uint32_t t);
uint32_t PreviousBeat(uint32_t t);

enum TimeFormat : int {
  TIME_MBT = 0,
  TIME_SMPTE24 = 1,
  TIME_SMPTE25 = 2,
  TIME_SMPTE29 = 3,  // 29.97 frames per second, drop-frame counting
  TIME_SMPTE30 = 4,
};

// Formatter: the time as 12 characters (longer only for SMPTE hours past 99)
// in a static buffer that the next call of the same formatter overwrites.
using TimeFormatter = const char* (*)(uint32_t t);
// Parser: never fails; fills *out with the typed time as a MusicalTime.
using TimeParser = bool (*)(const char* text, MusicalTime* out);

// Installs the formatter/parser pair of format f (and the frame rate for the
// SMPTE formats). An unknown f is an internal error and changes nothing.
bool SetTimeFormat(int f);
TimeFormat CurrentTimeFormat();
const char* FormatTime(uint32_t t);
bool ParseTime(const char* text, MusicalTime* out);

// The musical-time pair: "%5u:%02u:%03u"; up to three numbers separated by
// any one character each, missing parts measure 1, beat 1, tick 0.
const char* FormatMusicalTime(uint32_t t);
bool ParseMusicalTime(const char* text, MusicalTime* out);

}  // namespace quav
