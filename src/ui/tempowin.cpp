/*
 * Runs a list window over the tempo map: a key or button picks an action on the selected entry,
 * and Now is then set to the start of whichever entry is selected. The actions share the one
 * static frame, whose list holds the selection that Selected, SelectedStart and SelectedTempo
 * read. Those that add entries or move the selection finish with Show, which brings the list in
 * line with the map. Markers, view and status are refreshed once the frame is closed.
 */
#include "ui/tempowin.h"

#include <cstdio>

#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "song/status_hook.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "time/tempo_fill.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/mapwin.h"
#include "ui/message.h"

namespace quav {
namespace {

constexpr int LOWEST = 8;
constexpr int HIGHEST = 240;

MapFrame frame;

Button buttons[] = {
    {"Add", 0, 3, 30, BUTTON_SINGLE, nullptr, 0, 0},    {"Delete", 0, 3, 40, BUTTON_SINGLE, nullptr, 0, 0},
    {"Change", 0, 7, 30, BUTTON_SINGLE, nullptr, 0, 0}, {"Fill", 0, 7, 40, BUTTON_SINGLE, nullptr, 0, 0},
    {"Goto", 0, 11, 30, BUTTON_SINGLE, nullptr, 0, 0},  {"Exit", 1, 11, 40, BUTTON_SINGLE, nullptr, 0, 0},
};
constexpr int BUTTON_COUNT = sizeof buttons / sizeof buttons[0];

// Row 0 shows entry `first`, so a partial redraw still finds its entries: with first 20, start_row
// 3 and n 1, entry 23 is drawn. Rows past the end of the map are left alone.
void DrawRows(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    const int i = first + r;
    if (i >= tempo_map.count) break;
    const uint32_t start = TempoEntries()[i].start;
    const int tempo = TempoEntries()[i].tempo;
    if (i == current) SwapColors(w);
    WindowPrintfAt(w, r, 0, "%-15s %3d ", FormatTime(start), tempo);
    if (i == current) SwapColors(w);
  }
}

char heading[24];
const MapFrameLayout LAYOUT{19, 52, (80 - 52) / 2, "Tempo Map", heading, 3, 14, 23, DrawRows};

const DialogItem ADD_ITEMS[] = {
    TimeItem(2, 3, "At Time:"),
    IntItem(5, 3, "Tempo:", LOWEST, HIGHEST),
};
const Dialog ADD_DIALOG{"Add new change", 11, 40, 2, ADD_ITEMS};

// The pointers given to RunDialog in Fill follow this order and these types: int16_t for the two
// tempos, then uint32_t for the two times.
const DialogItem FILL_ITEMS[] = {
    IntItem(2, 3, "Starting tempo:", LOWEST, HIGHEST),
    IntItem(5, 3, "Ending tempo:", LOWEST, HIGHEST),
    TimeItem(2, 30, "From time:"),
    TimeItem(5, 30, "Thru time:"),
};
const Dialog FILL_DIALOG{"Tempo fill", 11, 60, 4, FILL_ITEMS};

int Selected() { return frame.list.current; }
uint32_t SelectedStart() { return TempoEntries()[Selected()].start; }
int SelectedTempo() { return TempoEntries()[Selected()].tempo; }

void Show(int selected) {
  // The count goes in before the selection, since after an insertion the index may exist only
  // under the new count.
  SetListCount(&frame.list, tempo_map.count);
  SetListCurrent(&frame.list, selected);
}

// The selected change's tempo becomes `tempo`; the frame counts after it
// follow.
void SetSelectedTempo(int tempo) {
  SetTempoAt(SelectedStart(), tempo, false);
  RedrawListItem(&frame.list, Selected());
  MarkWorkChanged();
}

// A step that would leave the limits is refused whole, not shortened: 235 plus 10 beeps and stays
// 235.
void Step(int delta) {
  const int tempo = SelectedTempo() + delta;
  if (tempo < LOWEST || tempo > HIGHEST) {
    Beep();
    return;
  }
  SetSelectedTempo(tempo);
}

// The dialog starts from the selected entry's time and tempo. On success the new entry is found
// again by its tick and selected.
void Add() {
  uint32_t at = SelectedStart();
  int16_t tempo = static_cast<int16_t>(SelectedTempo());
  if (RunDialog(ADD_DIALOG, {&at, &tempo}) != DIALOG_OKAY) return;
  if (!InsertTempoChange(at, tempo, true)) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
    return;
  }
  RecomputeTempoFrames(Selected());
  Show(TempoIndexAtTick(at));
  MarkWorkChanged();
}

void Change() {
  int16_t tempo = static_cast<int16_t>(SelectedTempo());
  if (PromptInt(&tempo, "Enter new tempo", LOWEST, HIGHEST) == DIALOG_OKAY) SetSelectedTempo(tempo);
}

void Delete() {
  DeleteMapEntry(&frame, tempo_map.count, Selected(), "Must have at least one tempo entry.", DeleteTempoEntry);
}

void Fill() {
  int16_t first = static_cast<int16_t>(SelectedTempo());
  int16_t last = first;
  uint32_t from = from_time;
  uint32_t thru = thru_time;
  if (RunDialog(FILL_DIALOG, {&first, &last, &from, &thru}) != DIALOG_OKAY) return;
  const bool filled = TempoFill(first, last, from, thru);
  if (!filled) ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");  // the map is as it was
  // The times may be typed in either order, so the earlier one decides the selection: from 3840
  // thru 960 selects the entry in force at 960.
  Show(TempoIndexAtTick(from < thru ? from : thru));
  if (filled) MarkWorkChanged();
}

// Selects an entry without setting Now here; the window's loop does that. With entries at 0 and
// 960, typing 1500 selects the second, and Now becomes 960, not 1500.
void Goto() {
  uint32_t t = now;
  if (PromptTime(&t, "Goto time. . .") == DIALOG_OKAY) Show(TempoIndexAtTick(t));
}

}  // namespace

void TempoMapWindow() {
  // Filled before the frame opens because LAYOUT points at this buffer. The 15-character column
  // matches the time column in DrawRows.
  std::snprintf(heading, sizeof heading, "%-15s Tempo", "Time");
  if (!OpenMapFrame(&frame, LAYOUT, buttons, BUTTON_COUNT, tempo_map.count, TempoIndexAtTick(now))) {
    InternalError("tempowin", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return;
  }
  // Pushed after the frame has opened, so the failure return above has no topic to pop.
  PushHelpTopic("TEMPO MAP");
  bool done = false;
  while (!done) {
    switch (MapFrameInput(&frame)) {
      case '+': Step(1); break;
      case '-': Step(-1); break;
      case ']': Step(10); break;
      case '[': Step(-10); break;
      case 'A':
      case KEY_INS: Add(); break;
      case 'C': Change(); break;
      case 'D':
      case KEY_DEL: Delete(); break;
      case 'F': Fill(); break;
      case 'G':
      case KeyF(5): Goto(); break;
      case 'X':
      case KEY_ENTER:
      case KEY_ESCAPE: done = true; break;
      default: break;
    }
    // Browsing the map moves Now (and the interface's tempo) to the
    // selected change.
    SetNow(SelectedStart());
  }
  PopHelpTopic();
  CloseMapFrame(&frame);
  // By now Now may have moved many times, even if the user only pressed Escape, as the loop sets
  // it after that key too.
  RedrawMarkers();
  MapRefreshViewForNow();
  RefreshStatus(STATUS_COUNTS | STATUS_TEMPO);
}

}  // namespace quav
