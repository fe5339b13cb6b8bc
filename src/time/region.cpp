/*
 * Copies the current time range and track selection into a numbered slot and back again, while
 * names are set separately and survive memorising. An index outside the table is ignored.
 */
#include "time/region.h"

#include <cstdio>

#include "song/ownstring.h"
#include "song/track.h"
#include "time/markers.h"

namespace quav {

std::array<Region, REGION_COUNT> regions;

void FreeRegions() {
  for (Region& r : regions) {
    // Freed first, because the blank Region assigned next overwrites the pointer.
    FreeString(&r.name);
    r = Region{};
  }
}

namespace {

bool Valid(int i) { return i >= 0 && i < REGION_COUNT; }

}  // namespace

void MemorizeRegion(int i) {
  if (!Valid(i)) return;
  Region& r = regions[static_cast<size_t>(i)];
  r.from = from_time;
  r.thru = thru_time;
  for (int j = 0; j < REGION_TRACK_WORDS; ++j) {
    uint16_t bits = 0;
    // Track 37 is word 2, bit 5: 16 x 2 + 5.
    for (int k = 0; k < 16; ++k)
      if (tracks[static_cast<size_t>(16 * j + k)].flags & TRACK_SELECTED) bits = static_cast<uint16_t>(bits | 1u << k);
    r.track_bits[j] = bits;
  }
}

void RecallRegion(int i) {
  if (!Valid(i)) return;
  const Region& r = regions[static_cast<size_t>(i)];
  from_time = r.from;
  thru_time = r.thru;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    Track& tr = tracks[static_cast<size_t>(t)];
    const bool on = r.track_bits[t / 16] >> (t % 16) & 1u;
    tr.flags = static_cast<uint8_t>(on ? tr.flags | TRACK_SELECTED : tr.flags & ~TRACK_SELECTED);
  }
  // The flags were written directly, so the selection count must be brought up to date.
  RecountSelected();
}

int SetRegionName(int i, const char* text) {
  // Returns 1 because 0 is kept for running out of memory.
  if (!Valid(i)) return 1;
  const char* p = text ? text : "";
  while (*p == ' ') ++p;
  char name[REGION_NAME_MAX + 1];
  std::snprintf(name, sizeof name, "%s", p);
  return SetString(&regions[static_cast<size_t>(i)].name, name);
}

}  // namespace quav
