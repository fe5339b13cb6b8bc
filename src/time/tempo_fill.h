// tempo_fill: a ramp of tempo changes written over a stretch of the song
// (the Tempo Map window's Fill).
//
// Times are ticks, tempos quarter notes per minute (8-250 as the map takes
// them). Foreground only: it edits the tempo map block.
#pragma once

#include <cstdint>

namespace quav {

// Replaces the tempo changes from `from` through `thru` (never entry 0, the
// song's first tempo, nor a change that began before `from`: the music before
// the stretch keeps its tempo) by one change per tempo step from
// `start_tempo` to `end_tempo`, spread evenly so that the last lands on
// `thru`; a single change at `from` when the two tempos are equal, and
// `end_tempo` at `thru` when from equals thru. A stretch given backwards is
// the same ramp turned round. Then the frame counts are recomputed from the
// entry in force at `from`. false, the map unchanged, when the heap has no
// room for the ramp.
bool TempoFill(int start_tempo, int end_tempo, uint32_t from, uint32_t thru);

}  // namespace quav
