// memmap: the memory-map diagnostic (Alt-D from the command loop): the heap
// checked, "See memory map?" (No by default), the diagnostic password, then
// the heap's blocks in address order on the full screen until a key.
//
// The password is the environment variable QUAV_DIAG_PASSWORD; unset or
// empty, no password opens the map. What is typed shows as "*".
// Foreground only.
#pragma once

namespace quav {

void ShowMemoryMap();

}  // namespace quav
