// clipboard: one Stream per track number holding what Cut and Copy took or
// what Merge read; event times there are relative to the region's start.
// Foreground only.
#pragma once

#include <array>

#include "song/stream.h"
#include "song/track.h"

namespace quav {

extern std::array<Stream, TRACK_COUNT> clipboard;

// Makes every clipboard stream empty without freeing (start-up).
void InitClipboard();
// Frees every clipboard stream.
void FreeClipboard();

}  // namespace quav
