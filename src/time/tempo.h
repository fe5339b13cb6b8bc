// tempo: the song's tempo map, SMPTE time and the relative tempo offsets.
//
// Owns the TempoMap (one heap block of 18-byte TempoEntries, sorted by start
// tick), the program-wide frame rate, the conversions between ticks and SMPTE
// frame counts, the SMPTE formatter/parser pair installed by SetTimeFormat,
// the tempo cache that keeps the interface's tempo in step with the tempo at
// Now, and the three relative tempo offsets of the Realtime menu.
//
// Units: tempo in quarter notes per minute; ticks as in meter; frames counted
// from the song start at the current rate; microseconds as doubles.
// Foreground only: the map block may move with any heap call.
#pragma once

#include <bit>
#include <cstdint>

#include "song/heapmem.h"
#include "time/meter.h"

namespace quav {

static_assert(std::endian::native == std::endian::little,
              "map entries are kept in their little-endian file layout");

constexpr int TEMPO_MIN = 8;
constexpr int TEMPO_MAX = 250;

// One tempo change, exactly as stored in the work file (little-endian, no
// padding; the double sits unaligned at byte 10).
#pragma pack(push, 1)
struct TempoEntry {
  uint32_t start;        // tick where the tempo takes effect
  uint32_t frames;       // derived: frame count at start, at the current rate
  int16_t tempo;         // quarter notes per minute
  double usec_per_tick;  // derived: 60000000 / (120 x tempo)
};
#pragma pack(pop)
static_assert(sizeof(TempoEntry) == 18);

struct TempoMap {
  uint16_t count;  // entries in the block, at least 1 once created
  Handle handle;   // NULL_HANDLE before CreateTempoMap
};

// The song's map. The work-file reader may install a block it read here and
// must then call RecomputeTempoFrames(0).
extern TempoMap tempo_map;

// Current address of entry 0; valid until the next heap call. Without a map
// this is a built-in tempo-100 entry, so conversions never fail.
const TempoEntry* TempoEntries();

// A one-entry map at tick 0 with the tempo (sent if asked). False, old map
// kept, when the tempo is out of range or the heap has no room; on success
// the old block, if any, is freed.
bool CreateTempoMap(int tempo, bool send);
void FreeTempoMap();

int TempoIndexAtTick(uint32_t t);
int TempoIndexAtFrames(uint32_t f);
int TempoAt(uint32_t t);

// Refuses (false, nothing changed) a tempo outside 8-250.
bool SetTempoAt(uint32_t t, int tempo, bool send);
// Brings the interface's tempo to the tempo at t when the cache says it differs.
void SendTempo(uint32_t t);
// The interface was reset: the next SendTempo sends.
void ClearTempoCache();
// For the playback conductor, which sends tempo changes itself.
void SetTempoCache(int tempo);

// Reuses the entry starting at t or inserts one there; false (map unchanged)
// when the tempo is out of range or the block cannot grow.
bool InsertTempoChange(uint32_t t, int tempo, bool send);
// Removes entry i and recomputes the frame counts after it. Refused
// (internal error, false) for the only entry or an index outside the map.
bool DeleteTempoEntry(int i);
// Recomputes usec_per_tick and frames of entries i..last (i 0 also forces
// entry 0 to tick 0, frame 0). Each frames is the whole frames of the exact
// time from the song start to the entry, so counts never drift behind the
// clock however many changes there are. Tempos outside 8-250 in a loaded map
// are brought into range.
void RecomputeTempoFrames(int i);

// Whole frames elapsed at tick t (exact time from the song start, less than
// a frame behind the clock), and the first tick shown as frame f (or the
// first after it, when a tick lasts longer than a frame). Results beyond 32
// bits saturate at 0xFFFFFFFF.
uint32_t TickToFrames(uint32_t t);
uint32_t FramesToTick(uint32_t f);

// A frame count as the labels hours:minutes:seconds:frames. At 29 (29.97
// frames per second) labels follow drop-frame counting: frame labels 0 and 1
// are skipped at the start of every minute except each tenth one, so that
// the labels keep pace with the clock.
struct SmpteTime {
  uint32_t hours;
  uint32_t minutes;
  uint32_t seconds;
  uint32_t frames;
};
SmpteTime SplitFrames(uint32_t f);
uint32_t JoinFrames(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames);

struct FrameRate {
  int rate;                    // as selected: 24, 25, 29 (29.97 drop-frame) or 30
  uint32_t fps;                // frame labels per second (30 for 29.97)
  uint32_t frames_per_minute;  // 60 x fps (labels; drop-frame skips some)
  uint32_t frames_per_hour;    // 3600 x fps (labels)
  double usec_per_frame;       // real duration of one frame
  bool drop_frame;
};
const FrameRate& CurrentFrameRate();
// Accepts 24, 25, 29 and 30, then brings the map's frame counts to the new
// rate; any other value is refused (false, rate unchanged).
bool SetFrameRate(int fps);

// The SMPTE pair: " %02u:%02u:%02u:%02u" (drop-frame shows ';' before the
// frames); up to four numbers separated by any one character each, missing
// parts 0, returned as the MusicalTime of that moment.
const char* FormatSmpteTime(uint32_t t);
bool ParseSmpteTime(const char* text, MusicalTime* out);

// Relative tempo: v / 64 (64 = 1.00). Stored with the song as four bytes.
struct TempoOffsets {
  uint8_t value[3];  // "Tempo offset 1" to "Tempo offset 3"
  uint8_t current;   // 0-2
};
extern TempoOffsets tempo_offsets;

// 0.50, 1.00 and 2.00 with the second current (start-up, File / New, before
// a work file is loaded). Sends nothing.
void ResetTempoOffsets();
// Makes offset i current and sends it to the interface; refuses (false) an
// i outside 0-2.
bool SelectTempoOffset(int i, bool notify);
// "%d.%02d": 64 is "1.00", 96 "1.50", 255 "3.98". Static buffer, overwritten
// by the next call.
const char* FormatTempoOffset(int v);

}  // namespace quav
