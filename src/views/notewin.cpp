/*
 * Runs the piano roll as a foreground loop: RunNoteView waits for input, HandleInput offers it to
 * the cursor keys first and then to the editing commands, and input that neither takes ends the
 * loop and goes back to the caller. The shared state is note_view, which the note_cells calls
 * change, and nw, the windows and bars held here. After a change DrawAll rebuilds the whole roll
 * from that state and refreshes the frame, so commands do not paint cells themselves. Moving,
 * dragging and auditioning a note run inner loops of their own before control returns to the main
 * one.
 */
#include "views/notewin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "midi/playback.h"
#include "platform/clock.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/track.h"
#include "time/markers.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "ui/scrollbar.h"
#include "views/eventview.h"
#include "views/note_cells.h"
#include "views/notename.h"
#include "views/view_window.h"

namespace quav {
namespace {

constexpr int NOTE_WINDOW_ROWS = NOTE_ROLL_ROWS + 1;  // the time bar under the roll
constexpr int PITCH_BAR_COL = VIEW_WINDOW_COLS - 1;
constexpr int KEY_CTRL_ENTER = 0x0A;
constexpr int KEY_CTRL_F = 0x06;
constexpr int FOLLOW_WAIT_MS = 10;
constexpr unsigned TEMPLATE_TONE_HZ = 880;
constexpr uint32_t TEMPLATE_TONE_TICKS = 2;
constexpr const char* FIND_PROMPT = "FIND: Press direction key: <Up>, <Down>, <Left>, or <Right> . . . .";

struct NoteWindows {
  Window* frame = nullptr;  // top-level, owns the others and both bars
  Window* keys = nullptr;
  Window* roll = nullptr;
  ScrollBar pitch_bar{};
  ScrollBar time_bar{};
  // FollowNow compares this with NoteColumn() so that a running song causes a redraw when the
  // cursor enters another column, not on each pass.
  int drawn_column = -1;  // cursor column of the last drawing
};
NoteWindows nw;

// The order must match the pointer list in ParametersDialog. Channels are shown as 1-16 while the
// status byte holds 0-15.
const DialogItem PARAM_ITEMS[] = {
    IntItem(2, 2, "Velocity:", 0, 127),
    UnsignedItem(5, 2, "Duration:", 1, 32767),
    IntItem(8, 3, "Channel:", 1, 16),
};
const Dialog PARAM_DIALOG{"Hidden Note Parameters", 16, 35, 3, PARAM_ITEMS};

bool Busy() { return playing || recording; }
bool ShiftHeld() { return (ShiftState() & (SHIFT_LEFT | SHIFT_RIGHT)) != 0; }
const ColorSet& Colors() { return screen_colors[COLORS_VIEW]; }
Stream& TrackStream() { return tracks[static_cast<size_t>(current_track)].stream; }

// Row 0 is the highest pitch, so row r shows top_pitch - r. The remainder by 12 picks the black
// keys: pitch 61 gives 1 and is drawn light on dark, pitch 60 gives 0 and is drawn dark on light.
void DrawKeys() {
  Window* w = nw.keys;
  for (int r = 0; r < NOTE_ROLL_ROWS; ++r) {
    const int pitch = note_view.top_pitch - r;
    const int pc = pitch % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    SetColors(w, black ? 7 : 0, black ? 0 : 7);
    char text[NOTE_KEYS_COLS + 1];
    std::snprintf(text, sizeof text, "%-3s   ", NoteName(pitch));
    MoveCursor(w, r, 0);
    PutRawString(w, text);
  }
  // Remembering the drawn top lets DrawAll skip the keyboard until the pitches scroll.
  note_view.shown_top = note_view.top_pitch;
}

void DrawHeader() {
  char line[VIEW_WINDOW_COLS + 1];
  std::memset(line, ' ', VIEW_WINDOW_COLS);
  line[VIEW_WINDOW_COLS] = '\0';
  char text[64];
  int n;
  if (note_view.moving)
    n = std::snprintf(text, sizeof text, "X=%-3d   Pitch=%-3s Duration=%-5d", note_view.ticks_per_column,
                      NoteName(CursorPitch()), note_view.held.duration);
  else
    n = std::snprintf(text, sizeof text, "X=%-3d   Track %-3d          %-5s", note_view.ticks_per_column,
                      current_track + 1, "");
  // The text starts at column 1, so one character less than the line width fits. The lower bound
  // turns a negative snprintf result into an empty text.
  n = std::clamp(n, 0, VIEW_WINDOW_COLS - 1);
  std::memcpy(line + 1, text, static_cast<size_t>(n));
  // Measure numbers over the roll, where they leave the header text readable.
  MeasureMark marks[NOTE_ROLL_COLS];
  const int count = RollMeasureMarks(marks, NOTE_ROLL_COLS);
  // The text fills columns 1 to n and column n + 1 stays blank. Both formats give 32 characters
  // while their values fit the field widths, so measure numbers may start at column 34.
  int free_from = n + 2;
  for (int i = 0; i < count; ++i) {
    const int col = NOTE_KEYS_COLS + marks[i].column;
    if (col < free_from) continue;
    char num[16];
    const int len = std::snprintf(num, sizeof num, "%u", marks[i].number);
    // A number that would be cut off at the right edge is left out whole, since a cut number would
    // read as another measure.
    if (col + len > VIEW_WINDOW_COLS) break;
    std::memcpy(line + col, num, static_cast<size_t>(len));
    // Keeps a blank between numbers: a two-digit number at column 40 lets the next one start at
    // 43.
    free_from = col + len + 1;
  }
  DrawViewHeader(line);
  // The header has a window of its own, which the refresh of nw.frame in DrawAll does not cover.
  if (Window* h = ViewHeaderWindow()) RefreshWindow(h);
}

// The pitch bar runs downward, so the highest top pitch is position 0. The time range is at least
// the roll's right edge, which keeps the position in range when the roll lies beyond the end of
// the song.
void SetBars() {
  SetScrollRange(&nw.pitch_bar, NOTE_HIGHEST_TOP - NOTE_LOWEST_TOP);
  SetScrollPosition(&nw.pitch_bar, static_cast<uint32_t>(NOTE_HIGHEST_TOP - note_view.top_pitch));
  SetScrollRange(&nw.time_bar, std::max(song_end, RollRightEdge()));
  SetScrollPosition(&nw.time_bar, note_view.roll_left);
}

// The roll for Now, the cursor cell, the held note's ghost, the keyboard
// when the pitches scrolled, the header and the bars; then the screen.
void DrawAll() {
  if (!nw.frame) return;
  // Placing comes first, because the cells, the cursor column and the bars below all depend on
  // where the roll stands.
  PlaceRoll(now);
  const ColorSet& c = Colors();
  char cells[NOTE_ROLL_ROWS][NOTE_ROLL_COLS];
  BuildRoll(cells);
  Window* w = nw.roll;
  SetColors(w, c.fg, c.bg);
  for (int r = 0; r < NOTE_ROLL_ROWS; ++r) {
    MoveCursor(w, r, 0);
    for (char ch : cells[r]) PutRawChar(w, ch);
  }
  const int row = note_view.note_row;
  const int col = NoteColumn();
  if (note_view.moving) {
    // At 10 ticks per column a duration of 120 covers 12 cells, and one of 5 still gets a single
    // cell. From column 65 of a 71-column roll, those 12 cells are clipped to end at column 70.
    const int len = std::max(1, note_view.held.duration / note_view.ticks_per_column);
    const int last = std::min(col + len, NOTE_ROLL_COLS) - 1;
    for (int x = col; x <= last; ++x) {
      MoveCursor(w, row, x);
      PutRawChar(w, ROLL_NOTE);
    }
    SetAreaColors(w, row, col, row, last, c.hot, c.bg);
  }
  // The cursor cell: reversed and blinking.
  SetAreaColors(w, row, col, row, col, c.bg, static_cast<uint8_t>(c.fg | 0x08));
  nw.drawn_column = col;
  if (note_view.shown_top != note_view.top_pitch) DrawKeys();
  SetBars();
  DrawHeader();
  RefreshWindow(nw.frame);
}

// NV_BEEP by itself leaves the screen alone. Whichever other bit is set, the whole view is
// redrawn.
void Apply(unsigned draw) {
  if (draw & NV_BEEP) Beep();
  if (draw & ~NV_BEEP) DrawAll();
}

void NoMemory() { ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], ""); }

void ParametersDialog() {
  const int i = NoteUnderCursor();
  if (i < 0) return;
  // A copy of the event, so the dialog works on values that do not depend on the stream's storage.
  const Event e = StreamEvents(TrackStream())[i];
  int16_t velocity = e.data2;
  // Brought into the dialog's own range, so a stored duration of 0 is offered as 1.
  uint16_t duration = static_cast<uint16_t>(std::clamp<int>(e.duration, 1, 32767));
  // The low four bits of the status byte are the channel: 0x93 gives 3 and is shown as 4, and the
  // call below subtracts the 1 again.
  int16_t channel = static_cast<int16_t>((e.status & 0x0F) + 1);
  if (RunDialog(PARAM_DIALOG, {&velocity, &duration, &channel}) == DIALOG_OKAY)
    StoreNoteParameters(i, velocity, duration, channel - 1);
  DrawAll();
}

// Picks the note up and feeds keys to MovingNoteKey until it reports something other than ignored
// or continue. Shift is sampled once, at the pick-up. An ignored key beeps and keeps the note
// held.
void MoveHeldNote() {
  if (!PickUpNote(ShiftHeld())) return;
  DrawAll();
  for (;;) {
    unsigned draw = 0;
    const MoveResult r = MovingNoteKey(WaitKey(), &draw);
    if (r == MOVE_IGNORED) {
      Beep();
      continue;
    }
    if (r == MOVE_CONTINUE) {
      // The roll bit is added so that the held note is redrawn even when the key reported no
      // drawing, or just a beep.
      Apply(draw | NV_DRAW_ROLL);
      continue;
    }
    if (r == MOVE_FAILED) NoMemory();
    break;
  }
  DrawAll();
}

// The note under the cursor follows the pointer until the left button is
// released, which drops it; "+", "-", "[", "]" and Del act as while moving
// with keys.
void DragNote() {
  if (!PickUpNote(ShiftHeld())) return;
  DrawAll();
  while (MouseButtonDown(0)) {
    if (KeyReady()) {
      const int key = GetKey();
      unsigned draw = 0;
      // The filter keeps other keys, such as Enter or the arrows, from reaching MovingNoteKey, so
      // they cannot end or steer a move that the mouse controls.
      if (key != '+' && key != '-' && key != '[' && key != ']' && key != KEY_DEL) {
        Beep();
        continue;
      }
      MovingNoteKey(key, &draw);
      DrawAll();
      // The key has ended the move, as after a deletion, so there is no held note left for
      // DropNote.
      if (!note_view.moving) return;
      continue;
    }
    Window* root = RootWindow();
    // Both coordinates are taken in the root window and shifted by the roll's corner, so they can
    // be negative or past the far edge. Root row 5 with the roll's top at 2 gives row 3.
    if (PointAtCell(MouseRowIn(root, 1) - nw.roll->top, MouseColumnIn(root, 1) - nw.roll->left)) DrawAll();
    PumpInput(FOLLOW_WAIT_MS);
  }
  if (!DropNote()) NoMemory();
  DrawAll();
}

void Find() {
  ShowMessageText(FIND_PROMPT);
  const int key = WaitKey();
  // The prompt is cleared before the key is judged, so that no exit leaves it on the screen.
  ShowMessageText("");
  if (key == KEY_ESCAPE) return;
  if (key != KEY_UP && key != KEY_DOWN && key != KEY_LEFT && key != KEY_RIGHT) {
    Beep();
    return;
  }
  if (!FindNote(key)) Beep();
  DrawAll();
}

// Sounds events one after another from the one AuditionStart picks. Space goes on to the next
// event with the cursor following it, and another key ends the run. Refused with a beep while the
// song runs or without the interface.
void Audition() {
  if (Busy() || !mpu_present) {
    Beep();
    return;
  }
  int i = AuditionStart();
  if (i < 0) {
    Beep();
    return;
  }
  for (;;) {
    DrawAll();
    const Event e = StreamEvents(TrackStream())[i];
    // The key is reported but still waiting in the input. One other than Space therefore stays
    // there for RunNoteView to handle as a normal command.
    if (SoundEventUntilKey(current_track, e) != ' ') return;
    if (i + 1 >= TrackStream().count) return;
    GetKey();  // the Space that asked for the next event
    PutCursorOn(++i);
  }
}

// The short tone confirms that a template was taken, as nothing changes on the screen. The call
// waits until the tone is over.
void TakeTemplate() {
  if (!TakeTemplateFromCursor()) {
    Beep();
    return;
  }
  SpeakerOn(TEMPLATE_TONE_HZ);
  DelayTicks(TEMPLATE_TONE_TICKS);
  SpeakerOff();
}

// A press on one of the bars: the key it stands for (0 none), or it acted.
int BarKey(bool* acted) {
  *acted = false;
  switch (ScrollBarClick(&nw.pitch_bar)) {
    case SCROLL_LINE_BACK: return NV_KEY_PITCHES_UP;
    case SCROLL_LINE_FORWARD: return NV_KEY_PITCHES_DOWN;
    case SCROLL_PAGE_BACK: return KEY_PGUP;
    case SCROLL_PAGE_FORWARD: return KEY_PGDN;
    case SCROLL_TO_START: return KEY_HOME;
    case SCROLL_TO_END: return KEY_END;
    case SCROLL_DRAGGED:
      // The bar counts down from the highest top: with that at 127, position 20 puts pitch 107 in
      // the top row.
      ScrollPitchesTo(NOTE_HIGHEST_TOP - static_cast<int>(nw.pitch_bar.position));
      *acted = true;
      return 0;
    default: break;
  }
  // The pitch bar above works while the song runs. The time bar moves Now, which the running song
  // is itself advancing, so it is not even asked then.
  if (Busy()) return 0;
  switch (ScrollBarClick(&nw.time_bar)) {
    case SCROLL_LINE_BACK: return KEY_LEFT;
    case SCROLL_LINE_FORWARD: return KEY_RIGHT;
    case SCROLL_PAGE_BACK: return KEY_SHIFT_TAB;
    case SCROLL_PAGE_FORWARD: return KEY_TAB;
    // The command loop moves Now to either end.
    case SCROLL_TO_START: UngetKey(KEY_CTRL_HOME); *acted = true; return 0;
    case SCROLL_TO_END: UngetKey(KEY_CTRL_END); *acted = true; return 0;
    case SCROLL_DRAGGED:
      // The drag lands on the start of a measure, not on the raw bar position.
      SetNow(MeasureStart(nw.time_bar.position));
      chase_needed = true;
      *acted = true;
      return 0;
    default: return 0;
  }
}

// While the right button is held the cursor follows the pointer, and the
// roll scrolls while the pointer is beyond one of its edges.
void RightDrag() {
  Window* root = RootWindow();
  while (MouseButtonDown(1)) {
    if (PointAtCell(MouseRowIn(root, 1) - nw.roll->top, MouseColumnIn(root, 1) - nw.roll->left)) DrawAll();
    PumpInput(FOLLOW_WAIT_MS);
  }
}

// False hands the mouse input back to the command loop. The right button is looked at first, then
// the left one on the bars, and last the left one on the roll, which is closed while the song
// plays or records.
bool Mouse() {
  if (!nw.frame) return false;
  if (LastInputSource() & INPUT_RIGHT_DOWN) {
    if (Busy() || !MouseInWindow(nw.roll, 0)) return false;
    RightDrag();
    return true;
  }
  if (!(LastInputSource() & INPUT_LEFT_DOWN)) return false;
  bool acted = false;
  if (const int key = BarKey(&acted)) {
    // Passing the busy state on lets pitch scrolling work during playback while NoteCursorKey can
    // hold back the rest.
    Apply(NoteCursorKey(key, !Busy()));
    return true;
  }
  if (acted) {
    DrawAll();
    return true;
  }
  if (Busy() || !MouseInWindow(nw.roll, 0)) return false;
  // A click puts the cursor on the cell (Now to the column's start); with
  // Ctrl held it opens the clicked note's parameters, else the note follows
  // the pointer while the button stays down.
  PointAtCell(MouseRowIn(nw.roll, 0), MouseColumnIn(nw.roll, 0));
  DrawAll();
  if (ShiftState() & SHIFT_CTRL)
    ParametersDialog();
  else
    DragNote();
  return true;
}

// True means the input is used up. Ins, Enter, Ctrl-Enter and Ctrl-F return true even when the
// song is running and they do nothing, since false would end the view's loop and pass them to the
// caller.
bool HandleInput(int key) {
  if (key == INPUT_MOUSE) return Mouse();
  const bool idle = !Busy();
  if (const unsigned draw = NoteCursorKey(key, idle)) {
    Apply(draw);
    return true;
  }
  switch (key) {
    case KEY_INS:
      if (idle) {
        if (InsertTemplateNote())
          DrawAll();
        else
          NoMemory();
      }
      return true;
    case '*': TakeTemplate(); return true;
    case KEY_CTRL_ENTER:
      if (idle) ParametersDialog();
      return true;
    case KEY_ENTER:
      if (idle) MoveHeldNote();
      return true;
    case KEY_CTRL_F:
      if (idle) Find();
      return true;
    case ' ':
      // Without space_selects or Shift, Space belongs to the command loop.
      if (!space_selects && !ShiftHeld()) return false;
      Audition();
      return true;
    default: return false;
  }
}

// While the song runs the roll follows Now, a page at a time, until input
// arrives.
void FollowNow() {
  while (Busy() && !InputReady()) {
    RunPeriodicJobs();
    // Turning the page puts Now in the first column. The other branch redraws within the page when
    // Now has jumped back or the cursor column has changed.
    if (now >= RollRightEdge()) {
      note_view.roll_left = now;
      DrawAll();
    } else if (now < note_view.roll_left || NoteColumn() != nw.drawn_column) {
      DrawAll();
    }
    // Waiting is skipped when input came in during the jobs or the drawing, so a key is answered
    // without delay.
    if (!InputReady()) PumpInput(FOLLOW_WAIT_MS);
  }
}

// Copes with a half-built set, since each window is tested first. The parts go before the frame
// that owns them, and the reset clears the pointers so that the view can be opened again.
void FreeWindows() {
  DeleteScrollBar(&nw.pitch_bar);
  DeleteScrollBar(&nw.time_bar);
  if (nw.keys) DeleteWindow(nw.keys);
  if (nw.roll) DeleteWindow(nw.roll);
  if (nw.frame) DeleteWindow(nw.frame);
  nw = NoteWindows{};
}

// On failure whatever was already made stays in nw, and OpenNoteView frees it.
bool MakeWindows() {
  const ColorSet& c = Colors();
  nw.frame = NewWindow(NOTE_WINDOW_ROWS, VIEW_WINDOW_COLS, VIEW_WINDOW_TOP, VIEW_WINDOW_LEFT);
  if (!nw.frame) return false;
  SetColors(nw.frame, c.fg, c.bg);
  ClearWindow(nw.frame);
  nw.keys = NewSubWindow(nw.frame, NOTE_ROLL_ROWS, NOTE_KEYS_COLS, 0, 0);
  // With no keys window the roll stays null too, so the one test below covers both.
  nw.roll = nw.keys ? NewSubWindow(nw.frame, NOTE_ROLL_ROWS, NOTE_ROLL_COLS, 0, NOTE_KEYS_COLS) : nullptr;
  if (!nw.roll ||
      !CreateScrollBar(nw.frame, &nw.pitch_bar, 0, PITCH_BAR_COL, NOTE_ROLL_ROWS - 1, PITCH_BAR_COL, c.fg, c.bg) ||
      !CreateScrollBar(nw.frame, &nw.time_bar, NOTE_ROLL_ROWS, NOTE_KEYS_COLS, NOTE_ROLL_ROWS,
                       NOTE_KEYS_COLS + NOTE_ROLL_COLS - 1, c.fg, c.bg))
    return false;
  nw.pitch_bar.line_step = 1;
  // A page is an octave.
  nw.pitch_bar.page_step = 12;
  nw.time_bar.line_step = 1;
  nw.time_bar.page_step = 1;
  return true;
}

}  // namespace

bool OpenNoteView() {
  if (!nw.frame && !MakeWindows()) {
    FreeWindows();
    InternalError("notewin", __LINE__, "Out of window memory");
    return false;
  }
  if (Window* v = ViewWindow()) v->flags |= WIN_HIDDEN;
  // No top pitch equals -1, so the first DrawAll is sure to draw the keyboard.
  note_view.shown_top = -1;
  DrawAll();
  return true;
}

void CloseNoteView() {
  if (!nw.frame) return;
  FreeWindows();
  if (Window* v = ViewWindow()) v->flags &= static_cast<uint8_t>(~WIN_HIDDEN);
  // The frame covered the shared view window, so clearing the hidden flag needs a full redraw to
  // bring that window back.
  RedrawScreen();
}

// Returns the first input that HandleInput refuses. The input mask and help topic are pushed on
// entry and popped before the return, so the loop must be left by break, not by a return inside
// it.
int RunNoteView() {
  PushHelpTopic("NOTE VIEW");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN);
  int key;
  for (;;) {
    // Returns when input arrives or the song stops. In the second case WaitInput below simply
    // waits as usual.
    if (Busy()) FollowNow();
    key = WaitInput();
    if (!HandleInput(key)) break;
  }
  PopInputMask();
  PopHelpTopic();
  return key;
}

void RedrawNoteView() { DrawAll(); }
void RefreshNoteView() { DrawAll(); }
void RefreshNoteViewForNow() { DrawAll(); }

ViewOps NoteViewOps() {
  return {.open = OpenNoteView, .close = CloseNoteView, .run = RunNoteView, .redraw = RedrawNoteView,
          .refresh = RefreshNoteView, .refresh_for_now = RefreshNoteViewForNow};
}

}  // namespace quav
