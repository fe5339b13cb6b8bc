// The benchmarks' big song: 256 tracks x 4096 events (about 1 M), dense
// notes with controllers and program changes, a tempo change every measure
// and meter changes. Built once per benchmark program, in the handle heap.
#pragma once

#include <cstdint>

#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav::bench {

constexpr int EVENTS_PER_TRACK = 4096;
constexpr uint32_t STEP = 15;  // ticks between a track's events

// Returns the song end in ticks.
inline uint32_t BuildDenseSong() {
  static bool built = false;
  if (built) return song_end;
  built = true;
  HeapInit(250, UINT32_MAX, 0);
  InitTrackTable();
  CreateMeterMap(4, 2, false);
  CreateTempoMap(100, false);
  ResetTempoOffsets();
  for (int k = 0; k < TRACK_COUNT; ++k) {
    Track& t = tracks[k];
    Event* ev = AllocStream(t.stream, EVENTS_PER_TRACK);
    uint8_t ch = static_cast<uint8_t>(k % 16);
    for (int i = 0; i < EVENTS_PER_TRACK; ++i) {
      uint32_t time = static_cast<uint32_t>(i) * STEP + static_cast<uint32_t>(k % 5);
      uint8_t v = static_cast<uint8_t>(i % 128);
      switch (i % 8) {
        case 3: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(i % 3 ? 7 : 1), v); break;
        case 7: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xC0 | ch), v); break;
        default: ev[i] = MakeEvent(time, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(36 + i % 60), 90, 10);
      }
    }
    t.flags = 0;
  }
  ComputeSongEnd();
  for (uint32_t t = 480; t < song_end; t += 480) InsertTempoChange(t, static_cast<int>(90 + t / 480 % 60), false);
  for (uint32_t m = 9; m < 120; m += 16) InsertMeterChange(m, m % 2 ? 3 : 4, 2);
  return song_end;
}

}  // namespace quav::bench
