#include "time/tempo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/report.h"
#include "song/status_hook.h"
#include "time/map_search.h"
#include "time/mpu_send.h"
#include "time/time_text.h"

namespace quav {

TempoMap tempo_map = {0, NULL_HANDLE};
TempoOffsets tempo_offsets = {{32, 64, 128}, 1};

namespace {

constexpr uint8_t MPU_TEMPO = 0xE0;
constexpr uint8_t MPU_RELATIVE_TEMPO = 0xE1;

constexpr double UsecPerTick(int tempo) {
  return 60000000.0 / (static_cast<double>(TICKS_PER_QUARTER) * tempo);
}

// Stands in for the map before the first CreateTempoMap.
constexpr TempoEntry kDefaultEntry = {0, 0, 100, UsecPerTick(100)};

// Drop-frame counting at 29.97: per ten minutes 17982 real frames, of which
// the first minute has all 1800 labels and the nine others 1798 each.
constexpr uint32_t DROP_FRAMES_PER_10_MINUTES = 17982;
constexpr uint32_t DROP_FRAMES_PER_MINUTE = 1798;
constexpr uint32_t DROPPED_PER_MINUTE = 2;

constexpr FrameRate MakeRate(int rate) {
  bool drop = rate == 29;
  uint32_t fps = drop ? 30 : static_cast<uint32_t>(rate);
  double usec = drop ? 1001000.0 / 30.0 : 1000000.0 / fps;
  return {rate, fps, 60 * fps, 3600 * fps, usec, drop};
}

FrameRate frame_rate = MakeRate(30);
int tempo_cache = -1;

bool HaveMap() { return tempo_map.handle != NULL_HANDLE && tempo_map.count > 0; }

TempoEntry* MutableEntries() { return static_cast<TempoEntry*>(HandlePtr(tempo_map.handle)); }

bool TempoInRange(int tempo) { return tempo >= TEMPO_MIN && tempo <= TEMPO_MAX; }

void SetEntryTempo(TempoEntry& e, int tempo) {
  e.tempo = static_cast<int16_t>(std::clamp(tempo, TEMPO_MIN, TEMPO_MAX));
  e.usec_per_tick = UsecPerTick(e.tempo);
}

// trunc(x) for x >= 0, saturating instead of wrapping.
uint32_t Truncated(double x) {
  if (!(x < 4294967295.0)) return UINT32_MAX;
  return static_cast<uint32_t>(x);
}

uint32_t Saturate(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// Microseconds from the song start to `ticks` past the start of e, given the
// microseconds to e. Every elapsed time is summed through here, so that an
// entry's frame count and TickToFrames at its start agree to the last bit.
// The tick difference is unsigned: a damaged map whose starts go backwards
// gives huge times, which saturate as frames.
double UsecAfter(double usec_at_e, const TempoEntry& e, uint32_t ticks) {
  return usec_at_e + ticks * e.usec_per_tick;
}

// Exact microseconds from the song start to each entry of the map, kept
// beside it: the entries have the work file's layout, with no room for them.
// Worked out again by RecomputeTempoFrames, which every change of the map
// ends with, and whenever the map in place is another block or count.
struct EntryTimes {
  Handle handle = NULL_HANDLE;
  std::vector<double> usec;
};
EntryTimes entry_times;

// Works out the times of entries from..last; those before `from` are kept
// when they belong to the same block, so that a change appended at the end
// (as the file readers build a map) costs the same however long the map is.
void ComputeEntryTimes(int from) {
  const TempoEntry* e = TempoEntries();
  const size_t kept = entry_times.handle == tempo_map.handle ? entry_times.usec.size() : 0;
  const size_t first = std::max<size_t>(1, std::min(kept, static_cast<size_t>(std::max(from, 0))));
  entry_times.handle = tempo_map.handle;
  entry_times.usec.resize(tempo_map.count);
  if (tempo_map.count > 0) entry_times.usec[0] = 0.0;
  for (size_t k = first; k < tempo_map.count; ++k)
    entry_times.usec[k] = UsecAfter(entry_times.usec[k - 1], e[k - 1], e[k].start - e[k - 1].start);
}

// Microseconds from the song start to the start of entry i.
double UsecAtEntry(int i) {
  if (i == 0) return 0.0;
  if (entry_times.handle != tempo_map.handle || entry_times.usec.size() != tempo_map.count)
    ComputeEntryTimes(0);
  return entry_times.usec[static_cast<size_t>(i)];
}

// The whole frames elapsed by a time. The half microsecond keeps a time that
// is exactly on a frame, such as 2.4 s at 30 frames a second, from landing a
// hair short of it.
uint32_t FramesAt(double usec) { return Truncated((usec + 0.5) / frame_rate.usec_per_frame); }

void SendTempoByte(int tempo) {
  MpuSend(MPU_TEMPO, {static_cast<uint8_t>(tempo)});
  tempo_cache = tempo;
  RefreshStatus(STATUS_TEMPO);
}

}  // namespace

const TempoEntry* TempoEntries() {
  if (!HaveMap()) return &kDefaultEntry;
  return static_cast<const TempoEntry*>(HandlePtr(tempo_map.handle));
}

bool CreateTempoMap(int tempo, bool send) {
  if (!TempoInRange(tempo)) return false;
  Handle h = AllocHandle(sizeof(TempoEntry));
  if (h == NULL_HANDLE) return false;
  FreeTempoMap();
  *static_cast<TempoEntry*>(HandlePtr(h)) = kDefaultEntry;
  tempo_map = {1, h};
  return SetTempoAt(0, tempo, send);
}

void FreeTempoMap() {
  if (tempo_map.handle != NULL_HANDLE) FreeHandle(tempo_map.handle);
  tempo_map = {0, NULL_HANDLE};
  entry_times = EntryTimes{};
}

int TempoIndexAtTick(uint32_t t) {
  if (!HaveMap()) return 0;
  return LastIndexAtOrBefore(TempoEntries(), tempo_map.count, t,
                             [](const TempoEntry& e) { return e.start; });
}

int TempoIndexAtFrames(uint32_t f) {
  if (!HaveMap()) return 0;
  return LastIndexAtOrBefore(TempoEntries(), tempo_map.count, f,
                             [](const TempoEntry& e) { return e.frames; });
}

int TempoAt(uint32_t t) { return TempoEntries()[TempoIndexAtTick(t)].tempo; }

bool SetTempoAt(uint32_t t, int tempo, bool send) {
  if (!HaveMap() || !TempoInRange(tempo)) return false;
  int i = TempoIndexAtTick(t);
  SetEntryTempo(MutableEntries()[i], tempo);
  if (send) SendTempoByte(tempo);
  RecomputeTempoFrames(i);
  return true;
}

void SendTempo(uint32_t t) {
  int tempo = TempoAt(t);
  if (tempo != tempo_cache) SendTempoByte(tempo);
}

void ClearTempoCache() { tempo_cache = -1; }

void SetTempoCache(int tempo) { tempo_cache = tempo; }

bool InsertTempoChange(uint32_t t, int tempo, bool send) {
  if (!HaveMap() || !TempoInRange(tempo)) return false;
  int i = TempoIndexAtTick(t);
  if (TempoEntries()[i].start != t) {
    int count = tempo_map.count;
    if (!ResizeHandle(tempo_map.handle, static_cast<uint32_t>(count + 1) * sizeof(TempoEntry)))
      return false;
    TempoEntry* e = MutableEntries();
    int pos = i + 1;
    std::memmove(e + pos + 1, e + pos, static_cast<size_t>(count - pos) * sizeof(TempoEntry));
    e[pos] = e[i];  // a valid tempo until SetTempoAt sets the new one
    e[pos].start = t;
    tempo_map.count = static_cast<uint16_t>(count + 1);
  }
  return SetTempoAt(t, tempo, send);
}

bool DeleteTempoEntry(int i) {
  if (!HaveMap() || i < 0 || i >= tempo_map.count) {
    InternalError("tempo", __LINE__, "Bad tempo entry");
    return false;
  }
  if (tempo_map.count == 1) {
    InternalError("tempo", __LINE__, "Deleting the only tempo entry");
    return false;
  }
  int count = tempo_map.count;
  TempoEntry* e = MutableEntries();
  std::memmove(e + i, e + i + 1, static_cast<size_t>(count - i - 1) * sizeof(TempoEntry));
  // Shrinking keeps the contents and cannot fail for want of room.
  ResizeHandle(tempo_map.handle, static_cast<uint32_t>(count - 1) * sizeof(TempoEntry));
  tempo_map.count = static_cast<uint16_t>(count - 1);
  RecomputeTempoFrames(i);
  return true;
}

void RecomputeTempoFrames(int i) {
  if (!HaveMap()) return;
  TempoEntry* e = MutableEntries();
  if (i <= 0) {
    e[0].start = 0;
    i = 0;
  }
  for (int k = i; k < tempo_map.count; ++k) SetEntryTempo(e[k], e[k].tempo);
  // Each count comes from the exact time since the song start, not from the
  // previous count plus this span's whole frames: those drop up to a frame
  // per change, and a dense tempo ramp would fall seconds behind the clock.
  ComputeEntryTimes(i);
  for (int k = i; k < tempo_map.count; ++k)  // entry 0 stays at frame 0
    e[k].frames = FramesAt(entry_times.usec[static_cast<size_t>(k)]);
}

uint32_t TickToFrames(uint32_t t) {
  int i = TempoIndexAtTick(t);
  const TempoEntry& e = TempoEntries()[i];
  return FramesAt(UsecAfter(UsecAtEntry(i), e, t - e.start));
}

uint32_t FramesToTick(uint32_t f) {
  int i = TempoIndexAtFrames(f);
  const TempoEntry& e = TempoEntries()[i];
  double usec = f * frame_rate.usec_per_frame - UsecAtEntry(i);
  uint32_t t = Saturate(uint64_t{e.start} + Truncated(std::max(usec, 0.0) / e.usec_per_tick));
  // The truncated estimate can land on the last tick of the previous frame;
  // answer the first tick shown as frame f (or the first after it, when one
  // tick spans more than a frame), so that a typed SMPTE time shows again as
  // typed. The estimate is a tick or two off; at a tempo change the frame may
  // have begun up to one frame's worth of ticks before the entry's start.
  while (t < UINT32_MAX && TickToFrames(t) < f) ++t;
  while (t > 0 && TickToFrames(t - 1) >= f) --t;
  return t;
}

SmpteTime SplitFrames(uint32_t f) {
  uint64_t label = f;
  if (frame_rate.drop_frame) {
    uint64_t tens = f / DROP_FRAMES_PER_10_MINUTES;
    uint32_t rest = f % DROP_FRAMES_PER_10_MINUTES;
    uint64_t skipped = tens * 9 * DROPPED_PER_MINUTE;
    if (rest >= DROPPED_PER_MINUTE)
      skipped += DROPPED_PER_MINUTE * ((rest - DROPPED_PER_MINUTE) / DROP_FRAMES_PER_MINUTE);
    label += skipped;
  }
  const FrameRate& r = frame_rate;
  uint64_t in_hour = label % r.frames_per_hour;
  return {static_cast<uint32_t>(label / r.frames_per_hour),
          static_cast<uint32_t>(in_hour / r.frames_per_minute),
          static_cast<uint32_t>(in_hour % r.frames_per_minute / r.fps),
          static_cast<uint32_t>(in_hour % r.fps)};
}

uint32_t JoinFrames(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames) {
  const FrameRate& r = frame_rate;
  uint64_t label = uint64_t{hours} * r.frames_per_hour + uint64_t{minutes} * r.frames_per_minute +
                   uint64_t{seconds} * r.fps + frames;
  if (!r.drop_frame) return Saturate(label);
  uint64_t total_minutes = uint64_t{hours} * 60 + minutes;
  // The labels skipped at the start of a minute name the first frame after them.
  if (total_minutes % 10 != 0 && seconds == 0 && frames < DROPPED_PER_MINUTE)
    label += DROPPED_PER_MINUTE - frames;
  return Saturate(label - DROPPED_PER_MINUTE * (total_minutes - total_minutes / 10));
}

const FrameRate& CurrentFrameRate() { return frame_rate; }

bool SetFrameRate(int fps) {
  if (fps != 24 && fps != 25 && fps != 29 && fps != 30) return false;
  frame_rate = MakeRate(fps);
  RecomputeTempoFrames(0);
  return true;
}

const char* FormatSmpteTime(uint32_t t) {
  static char buf[48];
  SmpteTime s = SplitFrames(TickToFrames(t));
  std::snprintf(buf, sizeof buf, " %02u:%02u:%02u%c%02u", s.hours, s.minutes, s.seconds,
                frame_rate.drop_frame ? ';' : ':', s.frames);
  return buf;
}

bool ParseSmpteTime(const char* text, MusicalTime* out) {
  uint32_t f[4] = {0, 0, 0, 0};
  ReadTimeFields(text, f, 4);
  *out = TickToMusical(FramesToTick(JoinFrames(f[0], f[1], f[2], f[3])));
  return true;
}

void ResetTempoOffsets() { tempo_offsets = {{32, 64, 128}, 1}; }

bool SelectTempoOffset(int i, bool notify) {
  if (i < 0 || i > 2) return false;
  tempo_offsets.current = static_cast<uint8_t>(i);
  MpuSend(MPU_RELATIVE_TEMPO, {tempo_offsets.value[i]});
  if (notify) RefreshStatus(STATUS_TEMPO);
  return true;
}

const char* FormatTempoOffset(int v) {
  static char buf[16];
  std::snprintf(buf, sizeof buf, "%d.%02d", (v >> 6) & 3, ((v & 0x3F) * 25 >> 4) & 0x7F);
  return buf;
}

}  // namespace quav
