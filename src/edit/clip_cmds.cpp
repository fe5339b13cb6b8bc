// The clipboard commands of the Edit menu: their dialogs, the filter
// question, undo and the refreshes around the data side.
#include <algorithm>
#include <cstdint>

#include "edit/clip.h"
#include "edit/edit_view.h"
#include "edit/search.h"
#include "edit/undo_cmd.h"
#include "screen/window.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/message.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

enum CutHole : int16_t { CUT_LEAVE_HOLE = 0, CUT_DELETE_HOLE = 1, CUT_USE_FILTER = 2 };

struct PasteSettings {
  int16_t repetitions;
  int16_t hole;   // PasteHole
  int16_t align;  // 0 or 1
};

// The dialogs' settings: what each opens with next time.
struct Settings {
  int16_t copy_edge;  // 0 jagged, 1 sharp
  int16_t copy_filter;
  int16_t cut_edge;
  int16_t cut_hole;  // CutHole
  PasteSettings paste;
  PasteSettings paste_one;
};
constexpr Settings FIRST_SETTINGS = {0, 0, 0, CUT_LEAVE_HOLE, {1, PASTE_HOLE_NONE, 1}, {1, PASTE_HOLE_NONE, 1}};
Settings settings = FIRST_SETTINGS;

// The dialogs' time fields; they open with the markers (and Now).
uint32_t field_from = 0;
uint32_t field_thru = 0;
uint32_t field_start = 0;

const char EDGE_KINDS[] = "Edge kind\0Jagged\0Sharp\0";
const char CUT_HOLES[] = "Hole\0Leave hole\0Delete hole\0Use event filter...\0";
const char PASTE_HOLES[] = "Hole kind\0Selected track(s)\0All tracks\0None: merge with existing events\0";

const DialogItem CUT_ITEMS[] = {
    OptionsItem(2, 3, EDGE_KINDS),
    OptionsItem(2, 25, CUT_HOLES),
    TimeItem(9, 3, "From:"),
    TimeItem(9, 25, "Thru:"),
};
const Dialog CUT_DIALOG{"Cut", 17, 60, 4, CUT_ITEMS};

const DialogItem COPY_ITEMS[] = {
    OptionsItem(2, 3, EDGE_KINDS),
    CheckItem(2, 25, "Use event filter..."),
    TimeItem(8, 3, "From:"),
    TimeItem(8, 25, "Thru:"),
};
const Dialog COPY_DIALOG{"Copy", 15, 50, 4, COPY_ITEMS};

const DialogItem PASTE_ITEMS[] = {
    IntItem(2, 3, "Repetitions:", 1, 32767),
    OptionsItem(4, 3, PASTE_HOLES),
    CheckItem(10, 3, "Align repetitions on measures"),
    TimeItem(13, 3, "Starting at time:"),
};
const Dialog PASTE_DIALOG{"Paste", 20, 45, 4, PASTE_ITEMS};
const Dialog PASTE_ONE_DIALOG{"Paste to one track", 20, 45, 4, PASTE_ITEMS};

const char* EditLabel(int item) { return menu_bar.menus[MENU_EDIT].items[item].label; }

void OpenRegionFields() {
  field_from = from_time;
  field_thru = thru_time;
}

// The region as entered (the fields in either order).
ClipRegion EnteredRegion(int16_t edge, const EventFilter* filter) {
  return ClipRegion{std::min(field_from, field_thru), std::max(field_from, field_thru), edge != 0, filter};
}

// After a command that changed the song.
void FinishChange() {
  ComputeSongEnd();
  chase_needed = true;
  FinishEdit(STATUS_COUNTS);
  RedrawScreen();
}

// The undo copies a paste needs: every track it fills, and every track its
// hole moves events in.
int PasteUndoMode(int hole, bool one_track) {
  if (hole == PASTE_HOLE_ALL) return UNDO_ALL_TRACKS;
  if (one_track) return UNDO_SELECTED_TRACKS;
  return hole == PASTE_HOLE_SELECTED ? UNDO_CLIPBOARD_AND_SELECTED : UNDO_CLIPBOARD_TRACKS;
}

void RunPaste(const Dialog& dialog, PasteSettings& s, int target, int item) {
  field_start = now;
  if (RunDialog(dialog, {&s.repetitions, &s.hole, &s.align, &field_start}) != DIALOG_OKAY) return;
  if (s.repetitions <= 0) {
    ShowError("Repetitions must be greater than zero!", "Nothing done");
    return;
  }
  if (ClipboardCount() == 0) return;  // nothing to paste, no hole to open
  ShowPleaseWait();
  if (!PrepareUndo(PasteUndoMode(s.hole, target >= 0), EditLabel(item))) return;
  const int result = PasteClipboard(PasteSpec{field_start, s.repetitions, s.align != 0, s.hole, target});
  if (result == PASTE_NO_MEMORY) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "Nothing pasted");
  } else if (result == PASTE_TOO_LATE) {
    ShowError("Paste would pass the latest time", "Nothing pasted");
  }
  if (result != PASTE_DONE) {
    RedrawScreen();
    return;
  }
  FinishChange();
}

}  // namespace

void ResetClipSettings() { settings = FIRST_SETTINGS; }

void CopyCommand() {
  Settings& s = settings;
  OpenRegionFields();
  if (RunDialog(COPY_DIALOG, {&s.copy_edge, &s.copy_filter, &field_from, &field_thru}) != DIALOG_OKAY) return;
  if (s.copy_filter && !EventFilterDialog(edit_filter, "Please enter copy criteria...")) return;
  ShowPleaseWait();
  // Undoing a Cut merges the clipboard back, so nothing can be undone once
  // the clipboard holds something else.
  ClearUndo();
  if (!CopyToClipboard(EnteredRegion(s.copy_edge, s.copy_filter ? &edit_filter : nullptr))) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "Some or all tracks not copied");
  }
  RefreshStatus(STATUS_COUNTS);
  RedrawScreen();
}

void CutCommand() {
  Settings& s = settings;
  OpenRegionFields();
  if (RunDialog(CUT_DIALOG, {&s.cut_edge, &s.cut_hole, &field_from, &field_thru}) != DIALOG_OKAY) return;
  const bool use_filter = s.cut_hole == CUT_USE_FILTER;
  if (use_filter && !EventFilterDialog(edit_filter, "Please enter cut criteria...")) return;
  const ClipRegion region = EnteredRegion(s.cut_edge, use_filter ? &edit_filter : nullptr);
  ShowPleaseWait();
  const bool whole = CutToClipboard(region);
  // The hole is closed only when every track was cut, so that undoing the
  // Cut moves back exactly what moved.
  const bool delete_hole = whole && s.cut_hole == CUT_DELETE_HOLE;
  if (delete_hole) CloseHole(region.from, region.thru);
  PrepareCutUndo(region.from, delete_hole, region.thru - region.from);
  if (!whole) ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], common_text[TXT_EMPTY]);
  FinishChange();
}

void PasteCommand() { RunPaste(PASTE_DIALOG, settings.paste, -1, EDIT_PASTE); }

void PasteToOneTrackCommand() {
  const int target = SingleTargetTrack();
  if (target < 0) return;
  RunPaste(PASTE_ONE_DIALOG, settings.paste_one, target, EDIT_PASTE_ONE);
}

}  // namespace quav
