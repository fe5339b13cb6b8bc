/*
 * Sets up, frees and swaps the entries of the track table and keeps the selection count in step
 * with the tracks' flag bits. Initialising overwrites owned pointers without freeing them, so
 * tracks that hold data must go through the freeing path. Selection changes adjust selected_count
 * as they go instead of counting again, so code that alters the flag directly must call
 * RecountSelected.
 */
#include "song/track.h"

#include <utility>

#include "song/ownstring.h"

namespace quav {

std::array<Track, TRACK_COUNT> tracks;
int solo_track = -1;
uint32_t song_end = 0;
int selected_count = 0;
int current_track = 0;

namespace {

SongValuesResetHook reset_hook = nullptr;

void ResetSongValues() {
  solo_track = -1;
  song_end = 0;
  selected_count = 0;
  // Runs after the local values are reset, so the hook already sees them cleared.
  if (reset_hook) reset_hook();
}

bool ValidTrack(int track) { return track >= 0 && track < TRACK_COUNT; }

}  // namespace

void SetSongValuesResetHook(SongValuesResetHook hook) { reset_hook = hook; }
SongValuesResetHook InstalledSongValuesResetHook() { return reset_hook; }

int InitTrackTable() {
  for (Track& t : tracks) InitTrack(t);
  ResetSongValues();
  return 1;
}

void ClearTrackTable() {
  for (Track& t : tracks) FreeTrack(t);
  ResetSongValues();
}

void InitTrack(Track& t) {
  // Track cannot be assigned, so a default one supplies the values field by field; a field added
  // to Track must be added here and in SwapTracks.
  const Track fresh;
  t.stream = fresh.stream;
  t.offset = fresh.offset;
  t.name = nullptr;
  t.name2 = nullptr;
  t.channel = fresh.channel;
  t.key_plus = fresh.key_plus;
  t.vel_plus = fresh.vel_plus;
  t.port = fresh.port;
  t.flags = fresh.flags;
}

void SwapTracks(Track& a, Track& b) {
  std::swap(a.stream, b.stream);
  std::swap(a.offset, b.offset);
  std::swap(a.name, b.name);
  std::swap(a.name2, b.name2);
  std::swap(a.channel, b.channel);
  std::swap(a.key_plus, b.key_plus);
  std::swap(a.vel_plus, b.vel_plus);
  std::swap(a.port, b.port);
  std::swap(a.flags, b.flags);
}

void FreeTrack(Track& t) {
  FreeString(&t.name);
  FreeString(&t.name2);
  // The stream is freed while its handle is still there; InitTrack then overwrites it.
  FreeStream(t.stream);
  InitTrack(t);
}

bool IsTargetTrack(int track) {
  if (track < 0 || track >= TRACK_COUNT) return false;
  return track == current_track || (tracks[static_cast<size_t>(track)].flags & TRACK_SELECTED) != 0;
}

void RecountSelected() {
  selected_count = 0;
  for (const Track& t : tracks) selected_count += (t.flags & TRACK_SELECTED) ? 1 : 0;
}

void SetTrackSelected(int track, bool on) {
  if (!ValidTrack(track)) return;
  Track& t = tracks[static_cast<size_t>(track)];
  const bool was = (t.flags & TRACK_SELECTED) != 0;
  // Setting a flag that is already set must not count the track twice.
  if (was == on) return;
  if (on) {
    t.flags |= TRACK_SELECTED;
    ++selected_count;
  } else {
    t.flags &= static_cast<uint8_t>(~TRACK_SELECTED);
    --selected_count;
  }
}

void ToggleTrackSelected(int track) {
  if (!ValidTrack(track)) return;
  SetTrackSelected(track, (tracks[static_cast<size_t>(track)].flags & TRACK_SELECTED) == 0);
}

void SelectAllTracks(bool on) {
  for (Track& t : tracks) {
    t.flags = on ? (t.flags | TRACK_SELECTED) : (t.flags & static_cast<uint8_t>(~TRACK_SELECTED));
  }
  selected_count = on ? TRACK_COUNT : 0;
}

void InvertTrackSelection() {
  for (Track& t : tracks) t.flags ^= TRACK_SELECTED;
  // Relies on a correct count: 3 selected of 256 become 253.
  selected_count = TRACK_COUNT - selected_count;
}

int SingleTargetTrack() {
  if (selected_count == 0) return current_track;
  // With only track 5 selected and the cursor on track 7 the result is -1.
  if (selected_count == 1 && ValidTrack(current_track) &&
      (tracks[static_cast<size_t>(current_track)].flags & TRACK_SELECTED)) {
    return current_track;
  }
  return -1;
}

uint32_t ComputeSongEnd() {
  uint32_t end = 0;
  for (const Track& t : tracks) {
    if (t.stream.count == 0) continue;
    // The last event stands for the whole track, which holds only while streams are sorted by
    // time.
    const uint32_t last = StreamEvents(t.stream)[t.stream.count - 1].time();
    if (last > end) end = last;
  }
  song_end = end;
  return end;
}

}  // namespace quav
