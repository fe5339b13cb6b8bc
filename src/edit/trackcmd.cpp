/*
 * Carries out the track commands on the track table. Most ask for a value or a confirmation, apply
 * it to every track IsSelected accepts, and finish through SongChanged, which redraws the view and
 * marks the work as changed. Clone works from one source track to one empty target, and Sort
 * reorders the whole table. Solo keeps its own state in solo_track and saved_mutes: the first
 * SoloTrack saves the mutes, and EndSolo puts them back.
 */
#include "edit/trackcmd.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "midi/playback.h"
#include "platform/progstate.h"
#include "platform/timer.h"
#include "screen/window.h"
#include "song/ownstring.h"
#include "song/status_hook.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/values.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/message.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

TrackCommandHooks hooks{nullptr};

int clone_target = 1;  // 1-256, the default of the next Clone
int16_t sort_key = SORT_BY_NAME;
int16_t sort_order = 0;  // 0 ascending, 1 descending
// One bit per track, bit t % 16 of word t / 16: track index 37 is bit 5 of word 2. TRACK_COUNT has
// to be a multiple of 16 for the last tracks to have a word.
uint16_t saved_mutes[TRACK_COUNT / 16];

// The caption comes first, then the choices. The chosen value goes unconverted from sort_key to
// Compare, so the choices must keep the order of the SORT_BY_ constants.
const char SORT_KEYS[] =
    "Key\0Name\0Secondary Name\0Events\0Port\0Forced MIDI channel\0Being selected or not\0";
const char SORT_ORDERS[] = "Order\0Ascending\0Descending\0";
const DialogItem SORT_ITEMS[] = {
    OptionsItem(2, 3, SORT_KEYS),
    OptionsItem(2, 35, SORT_ORDERS),
};
// The 2 is the number of entries in SORT_ITEMS and has to change with them.
const Dialog SORT_DIALOG{"Sort tracks", 15, 60, 2, SORT_ITEMS};

// The current track is a target even without its flag, so a command has something to work on when
// nothing is selected.
bool IsSelected(int t) { return (tracks[t].flags & TRACK_SELECTED) || t == current_track; }

void RefreshCurrentView() {
  if (hooks.refresh_view) hooks.refresh_view();
}

// What every command that changed the song does afterwards.
void SongChanged(uint8_t status_bits) {
  RefreshCurrentView();
  work_changed = true;
  RefreshStatus(static_cast<uint8_t>(STATUS_FILE | status_bits));
}

// slot picks the member to set, name or name2, so both commands share this code.
void SetNames(char* Track::*slot, const char* prompt) {
  char text[TRACK_NAME_MAX + 1] = "";
  if (PromptText(text, prompt, 1, TRACK_NAME_MAX) != DIALOG_OKAY) return;
  TrimSpaces(text);
  bool short_of_memory = false;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    // A failure does not end the loop: the remaining tracks are still tried and the error is shown
    // once afterwards. SongChanged runs in either case, since some tracks may have their new name.
    if (IsSelected(t) && !SetString(&(tracks[t].*slot), text)) short_of_memory = true;
  }
  if (short_of_memory) ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], common_text[TXT_EMPTY]);
  SongChanged(0);
}

void ToggleFlag(uint8_t flag) {
  for (int t = 0; t < TRACK_COUNT; ++t) {
    // Each track flips by itself, so a mixed selection stays mixed: muted tracks sound and the
    // others fall silent.
    if (IsSelected(t)) tracks[t].flags ^= flag;
  }
  SongChanged(0);
}

// Asks one number (default deflt) and hands it to store for every selected track.
template <typename Store>
void SetValue(const char* prompt, int low, int high, int deflt, Store store) {
  // The prompt opens with the given default, not with a value read from the tracks. The callers'
  // low and high keep the result within the narrow types their store functions cast to.
  int16_t value = static_cast<int16_t>(deflt);
  if (PromptInt(&value, prompt, low, high) != DIALOG_OKAY) return;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (IsSelected(t)) store(tracks[t], value);
  }
  SongChanged(0);
}

// Empties the selected tracks after the question; full kills the whole track.
void EmptyTracks(const char* question, bool full) {
  if (AskYesNo(question, 0) != 1) return;
  ShowPleaseWait();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (!IsSelected(t)) continue;
    if (full) {
      // Read the flag before FreeTrack gets the track. A current track that is a target without
      // being flagged was not counted, so it must not lower the count.
      if (tracks[t].flags & TRACK_SELECTED) --selected_count;
      FreeTrack(tracks[t]);
    } else {
      // Only the events go; name, port, channel and flags remain.
      FreeStream(tracks[t].stream);
    }
  }
  ComputeSongEnd();
  SongChanged(STATUS_COUNTS);
  RedrawScreen();
}

// <0 when a sorts before b in ascending order, 0 equal, >0 after.
int CompareNames(const char* a, const char* b) {
  // With a missing and b present this is 1 - 0, so a comes after; two missing names give 0. A
  // descending sort therefore puts unnamed tracks first.
  if (!a || !b) return (a ? 0 : 1) - (b ? 0 : 1);  // no name sorts after every name
  return std::strcmp(a, b);
}

int Compare(const Track& a, const Track& b, int key) {
  switch (key) {
    case SORT_BY_NAME: return CompareNames(a.name, b.name);
    case SORT_BY_NAME2: return CompareNames(a.name2, b.name2);
    case SORT_BY_EVENTS: return static_cast<int>(a.stream.count) - static_cast<int>(b.stream.count);
    case SORT_BY_PORT: return static_cast<int>(a.port) - static_cast<int>(b.port);
    case SORT_BY_CHANNEL: {
      // "none" (-1) taken as a large unsigned number sorts after every channel.
      const auto ua = static_cast<uint16_t>(static_cast<int16_t>(a.channel));
      const auto ub = static_cast<uint16_t>(static_cast<int16_t>(b.channel));
      return static_cast<int>(ua) - static_cast<int>(ub);
    }
    case SORT_BY_SELECTED:
      // Ascending order puts unselected tracks first; descending brings the selected ones to the
      // top.
      return ((a.flags & TRACK_SELECTED) ? 1 : 0) - ((b.flags & TRACK_SELECTED) ? 1 : 0);
    default:
      return 0;
  }
}

}  // namespace

void SetTrackCommandHooks(const TrackCommandHooks& h) { hooks = h; }

void SetTrackNames() { SetNames(&Track::name, "New name:"); }
void SetTrackNames2() { SetNames(&Track::name2, "New secondary name:"); }

void ToggleTrackMute() { ToggleFlag(TRACK_MUTED); }
void ToggleTrackArchive() { ToggleFlag(TRACK_ARCHIVED); }
void ToggleTrackLoop() { ToggleFlag(TRACK_LOOP); }

void SetTrackKeyPlus() {
  SetValue("Key transposition in half-steps:", -127, 127, 0,
           [](Track& t, int v) { t.key_plus = static_cast<int8_t>(v); });
}

void SetTrackVelPlus() {
  SetValue("Velocity transposition:", -127, 127, 0, [](Track& t, int v) { t.vel_plus = static_cast<int8_t>(v); });
}

void SetTrackPort() {
  // Entered as 1-16, stored as 0-15.
  SetValue("Port number:", 1, 16, 1, [](Track& t, int v) { t.port = static_cast<uint8_t>(v - 1); });
}

void SetTrackChannel() {
  // Entering 0 stores -1, which means no forced channel; 1-16 become 0-15.
  SetValue("Forced MIDI channel (1-16, or 0 for none):", 0, 16, 0,
           [](Track& t, int v) { t.channel = static_cast<int8_t>(v - 1); });
}

void CloneTrack() {
  const int source = SingleTargetTrack();
  if (source < 0) return;
  if (tracks[source].stream.count == 0) {
    ShowError("Cannot clone empty track", common_text[TXT_EMPTY]);
    return;
  }
  int16_t number = static_cast<int16_t>(clone_target);
  if (PromptInt(&number, "Number of track to put clone on:", 1, TRACK_COUNT) != DIALOG_OKAY) return;
  // Remembered before the target is checked, so a refused number is offered again next time.
  clone_target = number;
  const Track& src = tracks[source];
  Track& dst = tracks[number - 1];
  // Also refuses the source itself as target, since the source is known to hold events by now.
  if (dst.stream.count != 0) {
    ShowError("Cannot clone to non-empty track", "(We're cloning, not gene-splicing!)");
    return;
  }
  if (!CloneStream(src.stream, dst.stream) || !SetString(&dst.name, src.name) ||
      !SetString(&dst.name2, src.name2)) {
    // A half-made clone is taken back: the target stays empty as it was.
    FreeStream(dst.stream);
    FreeString(&dst.name);
    FreeString(&dst.name2);
    ShowError("Insufficient memory", "Track not cloned");
    return;
  }
  dst.offset = src.offset;
  dst.channel = src.channel;
  dst.key_plus = src.key_plus;
  dst.vel_plus = src.vel_plus;
  dst.port = src.port;
  constexpr uint8_t KEPT = TRACK_SELECTED | TRACK_LOOP | TRACK_ARCHIVED;
  // Selection, loop and archive bits stay the target's own, so selected_count needs no correction;
  // the mute bit and TRACK_BIT3 come from the source.
  dst.flags = static_cast<uint8_t>((dst.flags & KEPT) | (src.flags & (TRACK_MUTED | TRACK_BIT3)));
  ComputeSongEnd();
  work_changed = true;
  RefreshStatus(STATUS_FILE | STATUS_COUNTS);
  RefreshCurrentView();
}

void KillTracks() { EmptyTracks("Kill selected track(s)? (Cannot be undone later!)", true); }
void WipeTracks() { EmptyTracks("Wipe selected track(s)? (Cannot be undone later!)", false); }

// Selection sort, with at most one swap per position. Equal tracks may change their order: B1, B2,
// A becomes A, B2, B1, because A trades places with B1.
void SortTrackTable(int key, bool descending) {
  for (int i = 0; i < TRACK_COUNT; ++i) {
    int candidate = i;
    for (int j = i + 1; j < TRACK_COUNT; ++j) {
      const int c = Compare(tracks[j], tracks[candidate], key);
      if (descending ? c > 0 : c < 0) candidate = j;
    }
    if (candidate != i) SwapTracks(tracks[i], tracks[candidate]);
  }
}

void SortTracks() {
  // Tracks change places in the table, so sorting is refused while playback or recording runs.
  if (playing || recording) {
    Beep();
    return;
  }
  if (RunDialog(SORT_DIALOG, {&sort_key, &sort_order}) != DIALOG_OKAY) return;
  ShowPleaseWait();
  SortTrackTable(sort_key, sort_order != 0);
  SongChanged(0);
  RedrawScreen();
}

void SoloTrack(int track) {
  if (track < 0 || track >= TRACK_COUNT) return;
  // An out-of-range solo_track means no solo is active. Only then are the mutes saved; saving them
  // again while moving a solo would record the solo's own muting.
  if (solo_track < 0 || solo_track >= TRACK_COUNT) {
    // Bits are only ever set below, so leftovers of an earlier solo have to be cleared first.
    for (uint16_t& word : saved_mutes) word = 0;
    for (int t = 0; t < TRACK_COUNT; ++t) {
      if (tracks[t].flags & TRACK_MUTED) saved_mutes[t / 16] = static_cast<uint16_t>(saved_mutes[t / 16] | (1u << (t % 16)));
      tracks[t].flags |= TRACK_MUTED;
    }
  } else {
    // Comes before the unmute below, so soloing the same track again leaves it audible.
    tracks[solo_track].flags |= TRACK_MUTED;
  }
  tracks[track].flags = static_cast<uint8_t>(tracks[track].flags & ~TRACK_MUTED);
  solo_track = track;
  RefreshCurrentView();
}

void EndSolo() {
  if (solo_track < 0 || solo_track >= TRACK_COUNT) return;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    // Restores the state from before the first solo, however often the solo moved; mutes toggled
    // meanwhile are overwritten.
    const bool muted = (saved_mutes[t / 16] >> (t % 16)) & 1u;
    tracks[t].flags = static_cast<uint8_t>(muted ? (tracks[t].flags | TRACK_MUTED) : (tracks[t].flags & ~TRACK_MUTED));
  }
  // Marks solo as over, so a second EndSolo returns at once and cannot apply the old mutes again.
  solo_track = -1;
  RefreshCurrentView();
}

TrackCommandHooks InstalledTrackCommandHooks() { return hooks; }

}  // namespace quav
