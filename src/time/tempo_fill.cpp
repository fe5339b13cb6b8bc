#include "time/tempo_fill.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "song/heapmem.h"
#include "time/tempo.h"

namespace quav {

bool TempoFill(int start_tempo, int end_tempo, uint32_t from, uint32_t thru) {
  if (from > thru) {
    std::swap(from, thru);
    std::swap(start_tempo, end_tempo);
  }
  // Only the changes inside the stretch go. One that began before `from`
  // stays: removing it would change the tempo of the music before the
  // stretch, which the user did not ask to fill. Entry 0 is never removed;
  // a fill from tick 0 reuses it.
  int i = TempoIndexAtTick(from);
  if (TempoEntries()[i].start < from || i == 0) ++i;
  int doomed = 0;
  while (i + doomed < tempo_map.count && TempoEntries()[i + doomed].start <= thru) ++doomed;
  // Room for the whole ramp is taken before anything is removed, so a fill
  // that cannot fit leaves the map as it was, never half replaced.
  const int steps = from == thru ? 1 : std::abs(end_tempo - start_tempo) + 1;
  const int need = tempo_map.count - doomed + steps;
  if (need > UINT16_MAX) return false;
  if (need > tempo_map.count &&
      !ResizeHandle(tempo_map.handle, static_cast<uint32_t>(need) * sizeof(TempoEntry)))
    return false;
  while (doomed-- > 0) DeleteTempoEntry(i);

  bool ok = true;
  if (from == thru) {
    ok = InsertTempoChange(thru, end_tempo, false);
  } else {
    const int step = end_tempo >= start_tempo ? 1 : -1;
    const int64_t span = static_cast<int64_t>(thru) - from;
    const int64_t rise = static_cast<int64_t>(end_tempo) - start_tempo;
    for (int g = start_tempo;; g += step) {
      // 64-bit: a long stretch times a wide ramp passes 32 bits.
      const int64_t at = rise == 0 ? 0 : span * (g - start_tempo) / rise;
      if (!InsertTempoChange(from + static_cast<uint32_t>(at), g, false)) {
        ok = false;
        break;
      }
      if (g == end_tempo) break;
    }
  }
  // Changes that reused an entry leave some of the room unused.
  ResizeHandle(tempo_map.handle, static_cast<uint32_t>(tempo_map.count) * sizeof(TempoEntry));
  RecomputeTempoFrames(TempoIndexAtTick(from));
  return ok;
}

}  // namespace quav
