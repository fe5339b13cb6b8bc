/*
 * Menu commands that need the screen, together with the key poll and view refreshes for playback
 * and recording. Chase mode alternates between waiting in StartPlayback and watching playback,
 * taking keys through TransportTakeKey. The shuttle dialog edits copies of the shared shuttle
 * settings and stores them on Okay. Changes to the clock source or shuttle settings also mark the
 * settings as changed.
 */
#include "views/transport_cmds.h"

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/record.h"
#include "midi/settings.h"
#include "platform/timer.h"
#include "midi/transport.h"
#include "platform/progstate.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "song/status_hook.h"
#include "time/markers.h"
#include "time/mpu_send.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/dialog_items.h"
#include "ui/message.h"
#include "ui/pulldown.h"
#include "views/cmd_loop.h"
#include "views/status.h"

namespace quav {
namespace {

// How long a real-time loop waits for a key on each pass, in ms: short
// against a tick at the fastest tempo, long enough not to spin.
constexpr int KEY_POLL_MS = 2;

// The cursor position is pushed before refresh can move it and popped only once the screen is
// composed again.
void KeepingWhatIsOpen(void (*refresh)()) {
  PushCursorPosition();
  refresh();
  RedrawScreen();
  PopCursorPosition();
}

void ChangeClockSource(uint8_t source) {
  SetClockSource(source);
  MarkSettingsChanged();
}

// The order must match the value pointers AutoShuttleCommand passes to RunDialog: an int16_t for a
// check item, a uint32_t for a time.
const DialogItem SHUTTLE_ITEMS[] = {
    CheckItem(2, 4, "Rewind"),
    TimeItem(4, 4, "X:Time "),
    CheckItem(6, 4, "Stop"),
    TimeItem(8, 4, "Y:Time "),
    CheckItem(10, 4, "Z:Restart"),
};
const Dialog SHUTTLE_DIALOG{"Auto-shuttle settings", 16, 34, 5, SHUTTLE_ITEMS};

}  // namespace

void TransportRefreshView() { KeepingWhatIsOpen(RefreshView); }
void TransportRefreshViewForNow() { KeepingWhatIsOpen(RefreshViewForNow); }

void AutoShuttleCommand() {
  int16_t rewind = shuttle_flags & SHUTTLE_REWIND ? 1 : 0;
  int16_t stop = shuttle_flags & SHUTTLE_STOP ? 1 : 0;
  int16_t restart = shuttle_flags & SHUTTLE_RESTART ? 1 : 0;
  uint32_t x = shuttle_rewind_time;
  uint32_t y = shuttle_stop_time;
  if (RunDialog(SHUTTLE_DIALOG, {&rewind, &x, &stop, &y, &restart}) == DIALOG_OKAY) {
    // Reached only on Okay, so any other way out leaves flags and times as they were.
    shuttle_flags = static_cast<uint8_t>((rewind ? SHUTTLE_REWIND : 0) | (stop ? SHUTTLE_STOP : 0) |
                                         (restart ? SHUTTLE_RESTART : 0));
    shuttle_rewind_time = x;
    shuttle_stop_time = y;
    // Takes no arguments, so the new flags and times are stored first.
    if (rewind) PrepareStandbyAtRewind();
    MarkSettingsChanged();
  }
  RefreshStatus(STATUS_SHUTTLE);
}

void ChaseModeCommand() {
  bool switched = false;
  if (realtime.clock_source != CLOCK_MIDI) {
    if (AskYesNo("Change the Source Clock to MIDI?", 1) != 1) return;
    ChangeClockSource(CLOCK_MIDI);
    switched = true;
  }
  constexpr int ROWS = 3, COLS = 40;
  // The window is optional: when it cannot be made, show does nothing and chasing still works.
  Window* w = NewWindow(ROWS, COLS, (SCREEN_ROWS - ROWS) / 2, (SCREEN_COLS - COLS) / 2);
  if (w) {
    const ColorSet& colors = screen_colors[COLORS_DIALOG];
    SetColors(w, colors.fg, colors.bg);
    ClearWindow(w);
    BoxWindow(w, "d", ' ');
    WindowPrintfAt(w, 0, (COLS - 12) / 2, " CHASE MODE ");
  }
  auto show = [w](const char* state) {
    if (!w) return;
    WindowPrintfAt(w, 1, (COLS - 10) / 2, "%-10s", state);
    RefreshWindow(w);
  };
  // A key during playback only stops it, and the next pass stands by again. The loop ends when
  // StartPlayback returns false.
  for (;;) {
    if (playing) {
      RunPeriodicJobs();
      if (TransportTakeKey()) StopPlayback(false);
      continue;
    }
    show("<Standby>");
    if (!StartPlayback(false)) break;
    show("*Playing*");
  }
  // A clock source that was already MIDI on entry stays MIDI.
  if (switched) ChangeClockSource(CLOCK_INTERNAL);
  ShowMessage("%s", "");
  if (w) DeleteWindow(w);
  RedrawScreen();
}

bool TransportTakeKey() {
  UpdateMarkerDisplay();  // Now moves during the count-in and while playing
  PumpInput(KEY_POLL_MS);
  if (!KeyReady()) return false;
  // The key is taken and dropped, so it cannot act as a command later.
  GetKey();
  return true;
}

void TempoOffset1Command() { SelectTempoOffset(0, true); }
void TempoOffset2Command() { SelectTempoOffset(1, true); }
void TempoOffset3Command() { SelectTempoOffset(2, true); }

}  // namespace quav
