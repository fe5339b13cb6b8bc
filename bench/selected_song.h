// The region benchmarks' song: 256 selected tracks x 4096 events, notes every
// 30 ticks (shifted by the track number mod 7) with a controller after every
// eighth, also kept in a plain array so each run can start from it. No meter
// map: the tracks and their undo copies or clipboard streams take every
// handle. Header only, for the bench programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "song/stream.h"
#include "song/track.h"

namespace quav::bench {

constexpr uint16_t SONG_EVENTS = 4096;  // per track
constexpr uint32_t SONG_STEP = 30;      // ticks between a track's events

inline Event SongEvent(int t, uint32_t i) {
  const uint32_t time = i * SONG_STEP + static_cast<uint32_t>(t % 7);
  if (i % 8 == 7) return MakeEvent(time, 0xB0, 7, static_cast<uint8_t>(i & 0x7F));
  return MakeEvent(time, 0x90, static_cast<uint8_t>(36 + i % 48), static_cast<uint8_t>(i & 0x7F), 100);
}

// TRACK_COUNT x SONG_EVENTS, track by track.
inline std::vector<Event> pristine;

inline const Event* PristineTrack(int t) { return &pristine[static_cast<size_t>(t) * SONG_EVENTS]; }

[[noreturn]] inline void NoRoomForSong(const char* program) {
  std::fprintf(stderr, "%s: no room for the song\n", program);
  std::exit(1);
}

// Every track its events, every track selected.
inline void MakeSelectedSong(const char* program) {
  pristine.resize(static_cast<size_t>(TRACK_COUNT) * SONG_EVENTS);
  for (int t = 0; t < TRACK_COUNT; ++t) {
    for (uint32_t i = 0; i < SONG_EVENTS; ++i) pristine[static_cast<size_t>(t) * SONG_EVENTS + i] = SongEvent(t, i);
    if (!AllocStream(tracks[static_cast<size_t>(t)].stream, SONG_EVENTS)) NoRoomForSong(program);
    SetTrackSelected(t, true);
  }
}

// Every track back to its first events.
inline void RestoreSelectedSong(const char* program) {
  for (int t = 0; t < TRACK_COUNT; ++t) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    if (s.count != SONG_EVENTS) {
      FreeStream(s);
      if (!AllocStream(s, SONG_EVENTS)) NoRoomForSong(program);
    }
    std::memcpy(StreamEvents(s), PristineTrack(t), SONG_EVENTS * sizeof(Event));
  }
}

}  // namespace quav::bench
