/*
 * Runs the modal window that lists the meter changes and lets the user add, delete or look them
 * up. The frame's current list entry is the single record of the selection: the commands read it
 * through Selected and change it through Show. After each input the loop sets Now to the start of
 * the selected entry, and the markers, view and status are refreshed once the frame is closed.
 */
#include "ui/meterwin.h"

#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "song/status_hook.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/mapwin.h"
#include "ui/message.h"

namespace quav {
namespace {

MapFrame frame;

Button buttons[] = {
    {"Add", 0, 3, 22, BUTTON_SINGLE, nullptr, 0, 0},
    {"Delete", 0, 3, 31, BUTTON_SINGLE, nullptr, 0, 0},
    {"Goto", 0, 7, 22, BUTTON_SINGLE, nullptr, 0, 0},
    {"Exit", 1, 7, 31, BUTTON_SINGLE, nullptr, 0, 0},
};
constexpr int BUTTON_COUNT = sizeof buttons / sizeof buttons[0];

void DrawRows(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    // Rows count from the top of the list area, so row 2 with first at 10 shows entry 12.
    const int i = first + r;
    if (i >= meter_map.count) break;
    const MeterEntry& e = MeterEntries()[i];
    if (i == current) SwapColors(w);
    // The denominator is stored as a power of two: a log2 of 3 prints as 8.
    WindowPrintfAt(w, r, 0, "%5u %2u/%-2u ", unsigned{e.measure}, unsigned{e.numerator}, 1u << e.denominator_log2);
    if (i == current) SwapColors(w);
  }
}

const MapFrameLayout LAYOUT{19, 43, (80 - 43) / 2, "Meter Map", "Meas. Meter", 3, 14, 14, DrawRows};

// The order of the choices matters: the option's index is used directly as denominator_log2, so
// index 3, "D: 8", means 2 to the power 3.
const char DENOMINATORS[] = "Denominator\0A: 1\0B: 2\0C: 4\0D: 8\0E: 16\0F: 32\0";
const DialogItem ADD_ITEMS[] = {
    IntItem(2, 3, "At Measure:", 1, 32767),
    IntItem(5, 3, "Numerator (BPM):", 1, METER_NUMERATOR_MAX),
    OptionsItem(2, 30, DENOMINATORS),
};
const Dialog ADD_DIALOG{"Add meter change", 15, 48, 3, ADD_ITEMS};

int Selected() { return frame.list.current; }

void Show(int selected) {
  // The count goes first, so that the list already covers a newly added entry when it is selected.
  SetListCount(&frame.list, meter_map.count);
  SetListCurrent(&frame.list, selected);
}

void Add() {
  const MeterEntry e = MeterEntries()[Selected()];
  // Limited before the cast, because a measure such as 40000 would not fit in int16_t; 32767 is
  // also the dialog's upper limit.
  int16_t measure = static_cast<int16_t>(e.measure > 32767 ? 32767 : e.measure);
  int16_t numerator = e.numerator;
  int16_t denominator = e.denominator_log2;
  if (RunDialog(ADD_DIALOG, {&measure, &numerator, &denominator}) != DIALOG_OKAY) return;
  if (!InsertMeterChange(static_cast<uint32_t>(measure), numerator, denominator)) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
    return;
  }
  RecomputeMeterStarts(Selected());
  Show(MeterIndexAtMeasure(static_cast<uint32_t>(measure)));
  MarkWorkChanged();
}

void Delete() {
  DeleteMapEntry(&frame, meter_map.count, Selected(), "Must have at least one meter entry.", DeleteMeterEntry);
}

void Goto() {
  uint32_t t = now;
  // The typed time only picks an entry; the main loop then moves Now to that entry's start, not to
  // the typed time.
  if (PromptTime(&t, "Goto time. . .") == DIALOG_OKAY) Show(MeterIndexAtTick(t));
}

}  // namespace

void MeterMapWindow() {
  if (!OpenMapFrame(&frame, LAYOUT, buttons, BUTTON_COUNT, meter_map.count, MeterIndexAtTick(now))) {
    InternalError("meterwin", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return;
  }
  PushHelpTopic("METER MAP");
  bool done = false;
  while (!done) {
    switch (MapFrameInput(&frame)) {
      case 'A':
      case KEY_INS: Add(); break;
      case 'D':
      case KEY_DEL: Delete(); break;
      case 'G':
      case KeyF(5): Goto(); break;
      case 'X':
      case KEY_ENTER:
      // Leaving by Escape undoes nothing: edits stay, and Now still moves to the selected entry
      // below.
      case KEY_ESCAPE: done = true; break;
      default: break;
    }
    // Browsing the map moves Now (and the metronome) to the selected change.
    SetNow(MeterEntries()[Selected()].start);
  }
  PopHelpTopic();
  CloseMapFrame(&frame);
  RedrawMarkers();
  MapRefreshViewForNow();
  RefreshStatus(STATUS_COUNTS | STATUS_METER);
}

}  // namespace quav
