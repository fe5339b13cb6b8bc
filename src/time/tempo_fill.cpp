#include "time/tempo_fill.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "song/heapmem.h"
#include "time/tempo.h"

namespace quav {

bool TempoFill(int start_tempo, int end_tempo, uint32_t from, uint32_t thru) {
  if (from > thru) {
    std::swap(from, thru);
    std::swap(start_tempo, end_tempo);
  }
  if (tempo_map.handle == NULL_HANDLE || start_tempo < TEMPO_MIN || start_tempo > TEMPO_MAX ||
      end_tempo < TEMPO_MIN || end_tempo > TEMPO_MAX)
    return false;
  // Only the changes inside the stretch go. One that began before `from`
  // stays: removing it would change the tempo of the music before the
  // stretch, which the user did not ask to fill. Entry 0 is never removed;
  // a fill from tick 0 reuses it.
  const TempoEntry* old = TempoEntries();
  const int count = tempo_map.count;
  int keep = TempoIndexAtTick(from);
  if (old[keep].start < from || keep == 0) ++keep;
  int rest = keep;
  while (rest < count && old[rest].start <= thru) ++rest;

  // The new map is put together aside and replaces the block in one go, so
  // a fill that does not fit leaves the map as it was, never half replaced.
  std::vector<TempoEntry> map(old, old + keep);
  auto put = [&map](uint32_t t, int tempo) {
    if (map.back().start != t) map.push_back(map.back());  // a change there is reused
    map.back().start = t;
    map.back().tempo = static_cast<int16_t>(tempo);
  };
  if (from == thru) {
    put(thru, end_tempo);
  } else {
    const int step = end_tempo >= start_tempo ? 1 : -1;
    const int64_t span = static_cast<int64_t>(thru) - from;
    const int64_t rise = static_cast<int64_t>(end_tempo) - start_tempo;
    for (int g = start_tempo;; g += step) {
      // 64-bit: a long stretch times a wide ramp passes 32 bits.
      const int64_t at = rise == 0 ? 0 : span * (g - start_tempo) / rise;
      put(from + static_cast<uint32_t>(at), g);
      if (g == end_tempo) break;
    }
  }
  map.insert(map.end(), old + rest, old + count);
  if (map.size() > UINT16_MAX ||
      !ResizeHandle(tempo_map.handle, static_cast<uint32_t>(map.size() * sizeof(TempoEntry))))
    return false;
  std::memcpy(HandlePtr(tempo_map.handle), map.data(), map.size() * sizeof(TempoEntry));
  tempo_map.count = static_cast<uint16_t>(map.size());
  // Brings usec_per_tick and the frame counts of the new changes up to date.
  RecomputeTempoFrames(TempoIndexAtTick(from));
  return true;
}

}  // namespace quav
