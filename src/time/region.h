// region: the ten memorised regions of the song (Mark / Region memory).
//
// Each entry keeps a From and a Thru time (ticks), the selection bit of every
// track and an optional name. The table travels with the song in the work
// file; the region memory window adds the commands that memorise and recall.
// Foreground only.
#pragma once

#include <array>
#include <cstdint>

namespace quav {

constexpr int REGION_COUNT = 10;
constexpr int REGION_NAME_MAX = 35;  // characters
constexpr int REGION_TRACK_WORDS = 16;

struct Region {
  char* name = nullptr;  // owned (song/ownstring.h); null when unnamed
  uint32_t from = 0;
  uint32_t thru = 0;
  // Bit k of word j: track 16 j + k was selected.
  uint16_t track_bits[REGION_TRACK_WORDS] = {};
};

extern std::array<Region, REGION_COUNT> regions;

// Frees every name and clears every entry to 0 (File / New, Load).
void FreeRegions();

// Entry i (0-9) takes From, Thru and the selection bit of every track.
void MemorizeRegion(int i);
// From and Thru become entry i's (set directly: a loaded entry keeps its
// order as it is) and every track's selection its bit.
void RecallRegion(int i);
// Leading blanks are removed and at most 35 characters kept; an empty name
// frees it. 0 when memory ran out (the old name stays), else 1.
int SetRegionName(int i, const char* text);

}  // namespace quav
