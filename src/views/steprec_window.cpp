/*
 * Runs a modal loop that turns keys and clicks into calls on the step recorder and redraws what
 * they change. Click and Key each return an Outcome; the loop runs until it is KEEP or DISCARD,
 * and that decides what FinishStepRecord is told. The list choices live in step_choices and the
 * position in step_session, both shared with the recorder, while StepWindow holds the screen
 * objects and the focus. Open has to succeed before anything is drawn, and Close also undoes a
 * half-finished Open.
 */
#include "views/steprec_window.h"

#include <cstring>

#include "midi/steprec.h"
#include "platform/report.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/dialog_items.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "ui/pulldown.h"
#include "ui/scrollbar.h"
#include "views/cmd_loop.h"

namespace quav {
namespace {

constexpr int ROWS = 23;
constexpr int COLS = 75;
constexpr const char* TITLE = "Step-entry recording";
// The title and the mark on each side of it take 22 cells, so a start at 26 leaves 26 cells before
// and 27 after in a row of 75.
constexpr int TITLE_COL = 26;
constexpr int LIST_ROW = 2;
constexpr int SIZE_COL = 2;
constexpr int DURATION_COL = 35;
constexpr int AUTO_ROW = 15;
constexpr int AUTO_COL = 4;
constexpr const char* AUTO_LABEL = "Auto advance";
constexpr int BUTTON_ROW = 17;
constexpr int TIME_ROW = 20;
constexpr int TIME_COL = 31;
constexpr int BAR_ROW = 21;
constexpr int BAR_LEFT = 2;
constexpr int BAR_RIGHT = 72;
// How long each idle pass waits for a key, in ms: short, so that a chord
// just released advances at once.
constexpr int KEY_POLL_MS = 2;

enum Focus { FOCUS_SIZE, FOCUS_DURATION };

// The default state means that nothing has been made. Close relies on w, buttons_made and bar_made
// to know what to delete, so they must follow the results of the create calls.
struct StepWindow {
  Window* w = nullptr;
  Button buttons[3] = {
      {"Goto...", 0, BUTTON_ROW, 2, BUTTON_SINGLE, nullptr, 0, 0},
      {"Okay", BUTTON_OKAY, BUTTON_ROW, 48, BUTTON_DOUBLE, nullptr, 0, 0},
      {"Cancel", BUTTON_CANCEL, BUTTON_ROW, 60, BUTTON_SINGLE, nullptr, 0, 0},
  };
  bool buttons_made = false;
  ScrollBar bar{};
  bool bar_made = false;
  Focus focus = FOCUS_SIZE;
};

const char* ListTexts(Focus f) { return f == FOCUS_SIZE ? STEP_SIZE_TEXTS : DURATION_TEXTS; }
int ListCol(Focus f) { return f == FOCUS_SIZE ? SIZE_COL : DURATION_COL; }
int ListChoice(Focus f) { return f == FOCUS_SIZE ? step_choices.size_entry : step_choices.duration_entry; }

// The cursor rests on the focused list's mark.
void PlaceCursor(const StepWindow& s) {
  MoveCursor(s.w, LIST_ROW + ListChoice(s.focus) + 1, ListCol(s.focus) + 1);
  RefreshWindow(s.w);
}

// Reads song_end again at each draw, so the bar follows a song end that has changed. PlaceCursor
// comes last because it puts the cursor back on the focused list and refreshes the window; callers
// need no refresh of their own.
void DrawTime(StepWindow& s) {
  WindowPrintfAt(s.w, TIME_ROW, TIME_COL, "%s", FormatTime(step_session.step_time));
  SetScrollRange(&s.bar, song_end);
  SetScrollPosition(&s.bar, step_session.step_time);
  PlaceCursor(s);
}

void DrawAll(StepWindow& s) {
  const uint8_t hot = DialogHotColor(), fg = DialogTextColor();
  DrawOptionGroup(s.w, LIST_ROW, SIZE_COL, STEP_SIZE_TEXTS, step_choices.size_entry, hot, fg);
  DrawOptionGroup(s.w, LIST_ROW, DURATION_COL, DURATION_TEXTS, step_choices.duration_entry, hot, fg);
  DrawCheckBox(s.w, step_choices.auto_advance, AUTO_LABEL, AUTO_ROW, AUTO_COL, hot, fg);
  DrawTime(s);
}

// Deletes the parts before the window that holds them, then resets the state. A second call
// therefore finds nothing to delete, which StepRecordCommand depends on when Open has already
// cleaned up.
void Close(StepWindow& s) {
  if (s.bar_made) DeleteScrollBar(&s.bar);
  if (s.buttons_made) DeleteButtons(s.buttons, 3);
  if (s.w) DeleteWindow(s.w);
  s = StepWindow{};
}

bool Open(StepWindow& s) {
  s.w = NewWindow(ROWS, COLS, 0, (SCREEN_COLS - COLS) / 2);
  if (!s.w) return false;
  s.w->flags = static_cast<uint8_t>((s.w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
  SetColors(s.w, DialogTextColor(), DialogBackColor());
  ClearWindow(s.w);
  BoxWindow(s.w, "d", ' ');
  MoveCursor(s.w, 0, TITLE_COL);
  PutRawChar(s.w, static_cast<char>(0xB5));
  SwapColors(s.w);
  PutRawString(s.w, TITLE);
  SwapColors(s.w);
  PutRawChar(s.w, static_cast<char>(0xC6));
  s.buttons_made = CreateButtons(s.w, s.buttons, 3, DialogHotColor(), DialogTextColor()) != 0;
  s.bar_made = s.buttons_made &&
               CreateScrollBar(s.w, &s.bar, BAR_ROW, BAR_LEFT, BAR_ROW, BAR_RIGHT, DialogTextColor(), DialogBackColor());
  // The bar is tried only after the buttons were made, so this one test covers a failure of
  // either.
  if (!s.bar_made) {
    Close(s);
    return false;
  }
  DrawAll(s);
  return true;
}

// A choice in a list: "Other..." asks for the value (Escape keeps the old
// choice).
void Choose(StepWindow& s, Focus list, int entry) {
  // Choosing the current entry again changes nothing, except for "Other...", which asks again so
  // that its value can be edited.
  if (entry == ListChoice(list) && entry != STEP_OTHER) return;
  if (entry == STEP_OTHER) {
    int16_t v = static_cast<int16_t>(list == FOCUS_SIZE ? step_choices.size : step_choices.duration);
    const char* prompt = list == FOCUS_SIZE ? "  Enter step size...  " : "  Enter duration...  ";
    if (PromptInt(&v, prompt, 0, STEP_OTHER_MAX) != DIALOG_OKAY) {
      // The prompt was drawn over the window and the choice has not moved, so drawing everything
      // puts the old mark back.
      DrawAll(s);
      return;
    }
    if (list == FOCUS_SIZE) ChooseStepSize(STEP_OTHER, static_cast<uint16_t>(v));
    else ChooseDuration(STEP_OTHER, static_cast<uint16_t>(v));
  } else if (list == FOCUS_SIZE) {
    ChooseStepSize(entry);
  } else {
    ChooseDuration(entry);
  }
  DrawAll(s);
}

void ToggleAuto(StepWindow& s) {
  step_choices.auto_advance = !step_choices.auto_advance;
  DrawAll(s);
}

void GotoStep(StepWindow& s) {
  uint32_t t = step_session.step_time;
  if (PromptTime(&t, "Goto time:") == DIALOG_OKAY) MoveStepTime(t, true);
  DrawAll(s);
}

enum Outcome { GO_ON, KEEP, DISCARD };

// Escape and "Cancel": only after a Yes when notes would be lost.
Outcome AskDiscard() {
  // With no notes taken there is nothing to lose and no question is asked. Otherwise only an
  // answer of 1 discards; any other answer keeps the loop going.
  if (StepTakeCount() == 0) return DISCARD;
  return AskYesNo("Sure you want to abandon everything?", 0) == 1 ? DISCARD : GO_ON;
}

// Bar actions move the step time and never close the window. A line is one step and a page is one
// measure, the same moves that Key makes for plus, minus, Ctrl-PgUp and Ctrl-PgDn.
Outcome ScrollAction(int action, const ScrollBar& bar) {
  const uint32_t t = step_session.step_time;
  switch (action) {
    case SCROLL_LINE_FORWARD: AdvanceStep(false); break;
    case SCROLL_LINE_BACK: StepBack(); break;
    case SCROLL_TO_START: MoveStepTime(0, true); break;
    case SCROLL_TO_END: MoveStepTime(song_end); break;
    case SCROLL_PAGE_BACK: MoveStepTime(MeasureStartBack(t), true); break;
    case SCROLL_PAGE_FORWARD: MoveStepTime(NextMeasureStart(t)); break;
    case SCROLL_DRAGGED: MoveStepTime(bar.position); break;
    default: break;
  }
  return GO_ON;
}

Outcome Click(StepWindow& s) {
  const int r = MouseRowIn(s.w, 0), c = MouseColumnIn(s.w, 0);
  if (r == BUTTON_ROW || r == BUTTON_ROW + 1 || r == BUTTON_ROW + 2) {
    switch (ButtonClick(s.buttons, 3)) {
      case 'G': GotoStep(s); return GO_ON;
      case BUTTON_OKAY: return KEEP;
      case BUTTON_CANCEL: return AskDiscard();
      default: return GO_ON;
    }
  }
  if (r == BAR_ROW) return ScrollAction(ScrollBarClick(&s.bar), s.bar);
  // The check box answers over its label's 12 characters plus 3 cells, both ends included: columns
  // 4 to 19.
  if (r == AUTO_ROW && c >= AUTO_COL && c <= AUTO_COL + static_cast<int>(std::strlen(AUTO_LABEL)) + 3) {
    ToggleAuto(s);
    WaitRelease();
    return GO_ON;
  }
  for (Focus list : {FOCUS_SIZE, FOCUS_DURATION}) {
    const int col = ListCol(list);
    const int n = OptionCount(ListTexts(list));
    // LIST_ROW itself is the group's top line, so the entries start one row below it. A click on
    // row 5 gives entry 5 - 2 - 1 = 2, the reverse of the sum in PlaceCursor.
    if (r > LIST_ROW && r <= LIST_ROW + n && c >= col && c <= col + OptionGroupWidth(ListTexts(list))) {
      // The release is waited for first, because Choose may open a prompt that takes input of its
      // own.
      WaitRelease();
      s.focus = list;
      Choose(s, list, r - LIST_ROW - 1);
      // Choose returns without drawing when the entry was already chosen, yet the focus may have
      // moved to the other list, so the cursor is placed here too.
      PlaceCursor(s);
      return GO_ON;
    }
  }
  WaitRelease();  // a press elsewhere in the window is not taken again
  return GO_ON;
}

Outcome Key(StepWindow& s, int key) {
  const uint32_t t = step_session.step_time;
  // Stays 0 for keys without Alt, so a plain S or D is not taken as a focus key and goes on to the
  // focused list.
  const int alt = IsAltKey(key) ? AltKeyToLetter(key) : 0;
  if (alt == 'S' || alt == 'D') {
    s.focus = alt == 'S' ? FOCUS_SIZE : FOCUS_DURATION;
    PlaceCursor(s);
    return GO_ON;
  }
  switch (key) {
    case ' ':
    case '+': AdvanceStep(false); return GO_ON;
    case '-': StepBack(); return GO_ON;
    case KEY_TAB:
    case KEY_SHIFT_TAB:
      s.focus = s.focus == FOCUS_SIZE ? FOCUS_DURATION : FOCUS_SIZE;
      PlaceCursor(s);
      return GO_ON;
    case 'A':
    case 'a': ToggleAuto(s); return GO_ON;
    case 'G':
    case 'g':
    case KeyF(5): GotoStep(s); return GO_ON;
    case KEY_CTRL_HOME: MoveStepTime(0, true); return GO_ON;
    case KEY_CTRL_END: MoveStepTime(song_end); return GO_ON;
    case KEY_CTRL_PGUP: MoveStepTime(MeasureStartBack(t), true); return GO_ON;
    case KEY_CTRL_PGDN: MoveStepTime(NextMeasureStart(t)); return GO_ON;
    case KEY_ENTER: return KEEP;
    case KEY_ESCAPE: return AskDiscard();
    default: break;
  }
  if (alt == 'A') {
    ToggleAuto(s);
    return GO_ON;
  }
  // Any other key chooses in the focused list.
  const int entry = MoveOptionMark(s.w, ListChoice(s.focus), ListTexts(s.focus), LIST_ROW, ListCol(s.focus), key);
  Choose(s, s.focus, entry);
  return GO_ON;
}

}  // namespace

void StepRecordCommand() {
  const int track = SingleTargetTrack();
  if (track < 0) return;  // no record track: nothing happens
  RaiseSongEnd(now);
  StepWindow s;
  // Open comes before BeginStepRecord, so a window that cannot be made leaves no recording begun.
  // Both failures share the exit below.
  const bool opened = Open(s);
  if (!opened) InternalError("steprec", __LINE__, "Out of window memory");
  if (!opened || !BeginStepRecord(track)) {  // BeginStepRecord said "Not enough memory"
    Close(s);
    ComputeSongEnd();  // the raised song end is given back
    RedrawScreen();
    return;
  }
  // Open drew the time before BeginStepRecord set up the session, so the time and the bar are
  // drawn again from the session now begun.
  DrawTime(s);
  PushHelpTopic("STEP-ENTRY RECORDING");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
  ShowCursor();
  Outcome outcome = GO_ON;
  while (outcome == GO_ON) {
    // Both values are compared after the pass, so an idle pass draws nothing. A change of
    // events_at_advance alone is enough for a redraw.
    const uint32_t before = step_session.step_time;
    const uint16_t moves_before = step_session.events_at_advance;
    // A due advance goes before input: a key pressed at the same moment is handled in a later
    // pass, at the new step time.
    if (StepAutoAdvanceDue()) {
      AdvanceStep(true);
    } else {
      PumpInput(KEY_POLL_MS);
      // WaitInput is called only when input is ready, so the loop does not block and can notice a
      // released chord. Passes without input run the periodic jobs instead.
      if (InputReady()) {
        const int key = WaitInput();
        outcome = key == INPUT_MOUSE ? Click(s) : Key(s, key);
      } else {
        RunPeriodicJobs();
      }
    }
    ApplyStepPosition();
    if (step_session.step_time != before || step_session.events_at_advance != moves_before) DrawTime(s);
  }
  HideCursor();
  PopInputMask();
  PopHelpTopic();
  Close(s);
  FinishStepRecord(outcome == KEEP);
  RedrawScreen();
  RefreshView();
}

}  // namespace quav
