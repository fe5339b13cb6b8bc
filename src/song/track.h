// track: the 256-track table, the song-wide values reset with it, and track
// selection.
//
// Tracks are numbered 0-255 here (shown as 1-256). Each Track owns its Stream
// and its two name strings (see song/ownstring.h). Times are ticks.
// Foreground only; playback reads the table at interrupt time while the
// foreground has the streams locked.
//
// Song-wide values owned by higher layers (Now in time/markers, the tempo
// offsets in time/tempo, the auto-shuttle values in midi/transport) are reset
// with the table through the hook set by SetSongValuesResetHook: the program's
// start-up installs one function that resets them all. Until then only the
// values kept here are reset.
#pragma once

#include <array>
#include <cstdint>

#include "song/stream.h"

namespace quav {

constexpr int TRACK_COUNT = 256;

// Track flags. Bit 3 has no meaning of its own; Clone copies it and work
// files keep it. Bits 5-7 are always 0.
constexpr uint8_t TRACK_SELECTED = 0x01;
constexpr uint8_t TRACK_MUTED = 0x02;
constexpr uint8_t TRACK_LOOP = 0x04;
constexpr uint8_t TRACK_BIT3 = 0x08;
constexpr uint8_t TRACK_ARCHIVED = 0x10;
constexpr uint8_t TRACK_FLAG_MASK = 0x1F;

constexpr int TRACK_NAME_MAX = 15;  // characters of name and name2

struct Track {
  Stream stream;
  int16_t offset = 0;        // ticks added to event times at playback
  char* name = nullptr;      // owned; null when there is none
  char* name2 = nullptr;     // owned; null when there is none
  int8_t channel = -1;       // forced MIDI channel 0-15, -1 for none
  int8_t key_plus = 0;       // half-steps, -127..127, Note events
  int8_t vel_plus = 0;       // velocity offset, -127..127, Note events
  uint8_t port = 0;          // output port 0-15
  uint8_t flags = TRACK_MUTED;

  // A track owns its names and its stream's block: a copy would free them
  // twice, so tracks are never copied (the sort and the clone work field by
  // field).
  Track() = default;
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;
};

// Exchanges every field of two tracks (ownership goes with them).
void SwapTracks(Track& a, Track& b);

extern std::array<Track, TRACK_COUNT> tracks;

// Song-wide values kept with the table.
extern int solo_track;          // track being soloed, -1 for none
extern uint32_t song_end;       // latest last-event time over all tracks
extern int selected_count;      // tracks with TRACK_SELECTED
// The track under the cursor in the Track and Measure views (kept by them).
extern int current_track;

using SongValuesResetHook = void (*)();
// nullptr removes the hook.
void SetSongValuesResetHook(SongValuesResetHook hook);
SongValuesResetHook InstalledSongValuesResetHook();

// Start-up: every track initialised without freeing anything, then the
// song-wide values reset. Result 1.
int InitTrackTable();
// New and Load: every track freed, then the song-wide values reset.
void ClearTrackTable();
// Initial values (empty stream, no names, muted) without freeing anything.
void InitTrack(Track& t);
// Frees both names and the stream, then InitTrack. selected_count is the
// caller's business (it may be clearing a selected track).
void FreeTrack(Track& t);

void RecountSelected();
// Track numbers outside 0-255 are ignored.
void SetTrackSelected(int track, bool on);
void ToggleTrackSelected(int track);
void SelectAllTracks(bool on);
void InvertTrackSelection();
// The one track a single-track command acts on: current_track when nothing is
// selected, the selected track when exactly one is and it is current_track,
// otherwise -1 (the command is refused).
int SingleTargetTrack();
// A track the region commands act on: one with TRACK_SELECTED, or
// current_track. False for numbers outside 0-255.
bool IsTargetTrack(int track);
// song_end = the largest last-event time over the non-empty tracks (0 when
// all are empty); offsets and durations do not count. Returns it.
uint32_t ComputeSongEnd();

}  // namespace quav
