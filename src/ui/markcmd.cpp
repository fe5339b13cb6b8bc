/*
 * Turns each mark, goto and punch command into a call that sets From or Thru, moves Now, or
 * changes the punch globals. Commands that need a typed time seed a local copy with the present
 * value, ask through the installed prompt, and apply the copy only when the answer is KEY_ENTER.
 * Cancelling therefore leaves the markers alone.
 */
#include "ui/markcmd.h"

#include <cstring>

#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "ui/colors.h"
#include "ui/lineedit.h"
#include "ui/message.h"

namespace quav {
namespace {

MarkerDialogs dialogs{PromptTimeBox, nullptr};

// The time under prompt, or false when the user cancelled.
bool AskTime(const char* prompt, uint32_t* t) { return dialogs.prompt_time(t, prompt) == KEY_ENTER; }

}  // namespace

void SetMarkerDialogs(const MarkerDialogs& d) {
  // The prompt pointer is kept non-null so that AskTime can call it unchecked; punch may be null
  // and is tested at its use.
  dialogs.prompt_time = d.prompt_time ? d.prompt_time : PromptTimeBox;
  dialogs.punch = d.punch;
}

MarkerDialogs InstalledMarkerDialogs() { return dialogs; }

int PromptTimeBox(uint32_t* time, const char* prompt) {
  static const int END_KEYS[] = {KEY_ENTER, 0};
  const int plen = static_cast<int>(std::strlen(prompt));
  // The prompt "Goto time:" has 10 characters, so the box is 31 columns wide and its time field
  // starts at column 14.
  int width = plen + 21;
  if (width > SCREEN_COLS) width = SCREEN_COLS;
  Window* w = NewWindow(5, width, 9, SCREEN_COLS / 2 - width / 2);
  if (!w) {
    InternalError("markcmd", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return 0;
  }
  const ColorSet& colors = screen_colors[COLORS_DIALOG];
  SetColors(w, colors.fg, colors.bg);
  ClearWindow(w);
  BoxWindow(w, "d", ' ');
  WindowPrintfAt(w, 2, 2, "%s", prompt);
  // Editing works on a copy, so any key but Enter leaves the caller's time as it was.
  uint32_t t = *time;
  const int key = EditTime(w, &t, 2, plen + 4, END_KEYS);
  DeleteWindow(w);
  RedrawScreen();
  if (key != KEY_ENTER) return 0;
  *time = t;
  return KEY_ENTER;
}

void MarkFromValue() {
  uint32_t t = from_time;
  if (AskTime("Enter value for From marker:", &t)) SetFrom(t);
}

void MarkThruValue() {
  uint32_t t = thru_time;
  if (AskTime("Enter value for Thru marker:", &t)) SetThru(t);
}

void MarkFromNow() { SetFrom(now); }
void MarkThruNow() { SetThru(now); }
void MarkFromStart() { SetFrom(0); }
void MarkThruEnd() { SetThru(ComputeSongEnd()); }

void GotoTimeCommand() {
  uint32_t t = now;
  if (AskTime("Goto time:", &t)) GotoTime(t);
}

void GotoFrom() { GotoTime(from_time); }
void GotoThru() { GotoTime(thru_time); }
void GotoBeginning() { GotoTime(0); }
void GotoEnd() { GotoTime(ComputeSongEnd()); }
void GotoPreviousMeasure() { GotoTime(PreviousMeasureTarget(now)); }
void GotoNextMeasure() { GotoTime(NextMeasureTarget(now)); }

void PunchInSettings() {
  if (!dialogs.punch) {
    Beep();
    return;
  }
  // The dialog edits a copy; the three globals and the changed mark follow only when it is
  // accepted.
  PunchSettings values{punch_enabled, punch_in_time, punch_out_time};
  if (dialogs.punch(&values)) {
    punch_enabled = values.enabled;
    punch_in_time = values.in_time;
    punch_out_time = values.out_time;
    MarkWorkChanged();
  }
  RefreshStatus(STATUS_PUNCH);
}

}  // namespace quav
