// clip: the Edit menu's Copy, Cut, Paste and Paste to One track, which move
// material between the song and the clipboard (song/clipboard.h).
//
// Copy and Cut take the events between From and Thru (inclusive) of the
// selected tracks and the current track into the clipboard, track by track,
// with times made relative to the region's start; the pastes merge the
// clipboard back at a chosen time, any number of times, optionally opening a
// hole first. The dialogs' settings persist between uses. Times are ticks.
// Foreground only, from the menus, never while playing or recording.
//
// The data side is given separately for tests and benchmarks: it has no
// dialogs, undo or screen (the commands add those).
#pragma once

#include <cstdint>

#include "edit/search.h"

namespace quav {

// The menu commands.
void CopyCommand();
void CutCommand();
void PasteCommand();
void PasteToOneTrackCommand();

// A region to copy or cut. With sharp, a Note that ends after thru is cut
// short at thru in the clipboard. filter: only the events it passes are
// taken (null: all are).
struct ClipRegion {
  uint32_t from;
  uint32_t thru;  // inclusive
  bool sharp;
  const EventFilter* filter;
};

// Frees the whole clipboard, then copies the region of every selected track
// and the current track into it. false when a clipboard stream could not be
// made: the tracks copied before it stay in the clipboard.
bool CopyToClipboard(const ClipRegion& region);
// Frees the whole clipboard, then moves the region's events (those the
// filter passes) from every selected track and the current track into it;
// the rest of each track keeps its order. false when memory ran out: the
// tracks done before stay cut, the others are untouched.
bool CutToClipboard(const ClipRegion& region);
// Closes the hole a Cut left: in every selected track and the current track
// the events after thru move earlier by thru - from, staying sorted.
void CloseHole(uint32_t from, uint32_t thru);

// The sum of the clipboard's counts (the status window's "Scrap").
uint32_t ClipboardCount();
// The latest time among the clipboard streams' last events; 0 when empty.
uint32_t ClipboardSpan();

// Which tracks a paste opens its hole in.
enum PasteHole : int16_t {
  PASTE_HOLE_SELECTED = 0,  // the selected tracks and the current track
  PASTE_HOLE_ALL = 1,       // every track
  PASTE_HOLE_NONE = 2,      // none: the paste merges with what is there
};

struct PasteSpec {
  uint32_t time;     // where the first repetition starts
  int repetitions;   // 1 or more
  bool align;        // each repetition starts on a measure start
  int hole;          // PasteHole
  int target;        // -1: clipboard stream i into track i; else every stream into this track
};

enum PasteResult : int {
  PASTE_DONE = 0,
  PASTE_NO_MEMORY = 1,  // a track or the memory would overflow; nothing changed
  PASTE_TOO_LATE = 2,   // an event would pass the latest time (0xFFFFFF); nothing changed
};

// The span between repetitions: the clipboard's span, or with align the start
// of the measure after the one holding it (470 -> 480 and 480 -> 960 in 4/4).
uint32_t RepetitionSpan(bool align);

// The paste itself. With a hole, the events at or after time in the hole's
// tracks move later by repetitions x span first; then repetition k
// (0 .. repetitions - 1) of every non-empty clipboard stream is merged into
// its destination at time + k x span, a pasted event coming before one
// already at its time. Everything is checked and every block made before
// anything changes, so a paste is done whole or not at all. The clipboard is
// left as it was. An empty clipboard pastes nothing and moves nothing.
int PasteClipboard(const PasteSpec& spec);

// Start-up and tests: every dialog's settings back to their first values.
void ResetClipSettings();

}  // namespace quav
