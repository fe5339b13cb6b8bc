// trackcmd: the Track menu's commands (names, play attributes and modifiers,
// Clone, Kill, Wipe, Sort) and solo.
//
// Except for Clone and Sort every command acts on the selected tracks: each
// track with TRACK_SELECTED plus current_track. Settings asked for by the
// commands (the clone target, the sort key and order) persist between uses.
// The views are reached through TrackCommandHooks, installed at start-up.
// Foreground only, from the command loop and the views.
#pragma once

namespace quav {

struct TrackCommandHooks {
  void (*refresh_view)();   // the current view shows changed song data
};
// Null members do nothing.
void SetTrackCommandHooks(const TrackCommandHooks& hooks);
TrackCommandHooks InstalledTrackCommandHooks();

// Track menu.
void SetTrackNames();
void SetTrackNames2();
void ToggleTrackMute();
void ToggleTrackArchive();
void ToggleTrackLoop();
void SetTrackKeyPlus();
void SetTrackVelPlus();
void SetTrackPort();
void SetTrackChannel();
void CloneTrack();
void KillTracks();
void WipeTracks();
void SortTracks();

// From the Track and Measure views. SoloTrack mutes every other track,
// remembering the mute flags the first time; EndSolo gives them back.
void SoloTrack(int track);
void EndSolo();

// The sort itself. key: 0 name, 1 secondary name, 2 events, 3 port,
// 4 forced channel, 5 being selected; descending reverses the order.
enum TrackSortKey : int {
  SORT_BY_NAME = 0,
  SORT_BY_NAME2,
  SORT_BY_EVENTS,
  SORT_BY_PORT,
  SORT_BY_CHANNEL,
  SORT_BY_SELECTED,
};
void SortTrackTable(int key, bool descending);

}  // namespace quav
