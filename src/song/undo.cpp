/*
 * Keeps what is needed to reverse the last edit and carries out Undo and redo. undo_state decides
 * how the other shared values are read: after most commands the marked tracks trade streams with
 * their copies, while after a Cut the clipboard is merged back and undo_cut tells where.
 * TakeUndoCopies must run before the edit, PrepareCutUndo once the clipboard holds the cut events.
 */
#include "song/undo.h"

#include <cstdio>
#include <utility>

#include "platform/report.h"
#include "song/clipboard.h"
#include "song/timeindex.h"

namespace quav {

std::array<Stream, TRACK_COUNT> undo_streams;
std::array<bool, TRACK_COUNT> undo_tracks;
char undo_name[UNDO_NAME_MAX + 1] = "";
int undo_state = UNDO_NONE;
UndoCutRecord undo_cut;

namespace {

constexpr const char* MODULE = "undo";

UndoMenuTextHook menu_text_hook = nullptr;

void ShowMenuText(const char* name) {
  if (menu_text_hook) menu_text_hook(name);
}

void SetName(const char* name) {
  std::snprintf(undo_name, sizeof undo_name, "%s", name ? name : "");
  ShowMenuText(undo_name);
}

// Nothing kept, nothing marked; the copies are forgotten (the caller has freed them or
// never had them).
void Forget() {
  undo_streams.fill(Stream{});
  undo_tracks.fill(false);
  undo_cut = UndoCutRecord{};
  undo_state = UNDO_NONE;
  SetName("");
}

bool ChosenBy(int mode, int t) {
  const bool in_clipboard = clipboard[static_cast<size_t>(t)].count > 0;
  switch (mode) {
    case UNDO_CLIPBOARD_TRACKS:
      return in_clipboard;
    case UNDO_CLIPBOARD_AND_SELECTED:
      return in_clipboard || IsTargetTrack(t);
    case UNDO_ALL_TRACKS:
      return true;
    // UNDO_SELECTED_TRACKS and unknown modes end up here.
    default:
      return IsTargetTrack(t);
  }
}

void FreeCopies() {
  for (Stream& s : undo_streams) FreeStream(s);
}

void SwapMarked() {
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const auto i = static_cast<size_t>(t);
    // The mark decides, not the copy: a track that was empty before the edit has an empty copy and
    // must be emptied, while an unmarked track must keep its events. The swap is its own inverse,
    // so it serves redo too.
    if (undo_tracks[i]) std::swap(tracks[i].stream, undo_streams[i]);
  }
}

void UndoCut() {
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const auto i = static_cast<size_t>(t);
    Stream& track = tracks[i].stream;
    // The hole is reopened before merging, or the merged events would be shifted as well. With a
    // cut at 100 and a hole of 50, an event now at 110 returns to 160, then a clipboard event at
    // 10 lands at 110.
    if (undo_cut.hole_deleted && undo_tracks[i] && track.count > 0) {
      ShiftStreamTimes(track, undo_cut.time, static_cast<int32_t>(undo_cut.hole_length));
    }
    if (clipboard[i].count == 0) continue;
    if (!MergeStreams(track, track, true, clipboard[i], true, static_cast<int32_t>(undo_cut.time))) {
      InternalError(MODULE, __LINE__, "Unpredicted lack of memory");
      break;
    }
  }
  undo_tracks.fill(false);
  undo_cut = UndoCutRecord{};
  undo_state = UNDO_NONE;
  SetName("");
}

}  // namespace

void SetUndoMenuTextHook(UndoMenuTextHook hook) { menu_text_hook = hook; }
UndoMenuTextHook InstalledUndoMenuTextHook() { return menu_text_hook; }

void InitUndo() { Forget(); }

void ClearUndo() {
  FreeCopies();
  Forget();
}

bool TakeUndoCopies(int mode, const char* name) {
  // The old copies go first, which leaves more memory for the new ones.
  FreeCopies();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const auto i = static_cast<size_t>(t);
    undo_tracks[i] = ChosenBy(mode, t);
    if (!undo_tracks[i] || tracks[i].stream.count == 0) continue;
    if (!CloneStream(tracks[i].stream, undo_streams[i])) {
      FreeCopies();
      Forget();
      return false;
    }
  }
  undo_cut = UndoCutRecord{};
  undo_state = UNDO_SWAP;
  SetName(name);
  return true;
}

void PrepareCutUndo(uint32_t cut_time, bool hole_deleted, uint32_t hole_length) {
  // Copies of an earlier operation can never be swapped back after a Cut.
  FreeCopies();
  undo_cut = UndoCutRecord{cut_time, hole_deleted, hole_length};
  // Without a deleted hole old marks may remain, but UndoCut ignores them in that case.
  if (hole_deleted) {
    for (int t = 0; t < TRACK_COUNT; ++t) undo_tracks[static_cast<size_t>(t)] = IsTargetTrack(t);
  }
  undo_state = UNDO_CUT;
  SetName("Cut");
}

bool UndoAvailable() { return undo_state != UNDO_NONE; }

int ApplyUndo() {
  // Saved first, because each branch that does something changes undo_state.
  const int acted_on = undo_state;
  switch (undo_state) {
    case UNDO_CUT:
      UndoCut();
      break;
    case UNDO_SWAP:
      SwapMarked();
      // Changes the menu text only; undo_name is kept for the redo.
      ShowMenuText("Undo");
      undo_state = UNDO_REDO;
      break;
    case UNDO_REDO:
      SwapMarked();
      ShowMenuText(undo_name);
      undo_state = UNDO_SWAP;
      break;
    default:
      break;
  }
  return acted_on;
}

}  // namespace quav
