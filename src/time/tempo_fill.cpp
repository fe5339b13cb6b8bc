#include "time/tempo_fill.h"

#include <utility>

#include "time/tempo.h"

namespace quav {

bool TempoFill(int start_tempo, int end_tempo, uint32_t from, uint32_t thru) {
  if (from > thru) {
    std::swap(from, thru);
    std::swap(start_tempo, end_tempo);
  }
  // The change in force at `from` goes too, even when it began before it.
  int i = TempoIndexAtTick(from);
  if (i == 0) i = 1;
  while (i < tempo_map.count && TempoEntries()[i].start <= thru) DeleteTempoEntry(i);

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
  RecomputeTempoFrames(TempoIndexAtTick(from));
  return ok;
}

}  // namespace quav
