// regionwin: the Region memory window (Mark / Region memory, Sh-F5).
//
// Lists the ten memorised regions (From, Thru, name), memorises From, Thru
// and the track selection into the selected one, names it, and recalls one
// (the selected one, or any by its digit) and closes. The selected line is
// remembered between openings. Foreground only, from the command loop.
#pragma once

namespace quav {

void RegionMemoryWindow();
// The selected line back to entry 0 (tests).
void ResetRegionMemoryWindow();

}  // namespace quav
