#include "views/measwin.h"

#include <algorithm>

#include "midi/playback.h"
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
#include "ui/help_topic.h"
#include "ui/message.h"
#include "ui/scrollbar.h"
#include "views/cmd_loop.h"
#include "views/measure_cells.h"
#include "views/track_cells.h"
#include "views/trackview.h"
#include "views/view_window.h"

namespace quav {
namespace {

constexpr int TAKEN = -2;           // HandleInput: the view took the input
constexpr uint8_t BLINK = 0x80;     // attribute bit of the cursor cell
constexpr int FOLLOW_POLL_MS = 10;  // pace of the follow loop while the song runs

ScrollBar vbar{};  // troughs null while the view is closed
ScrollBar hbar{};
Window* hbar_window = nullptr;  // the screen row under the view window

bool Busy() { return playing || recording; }

const ColorSet& Colors() { return screen_colors[COLORS_VIEW]; }

bool Lit(int t) { return (tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED) || t == current_track; }

void DrawRow(Window* w, const StripTimes& strip, int t, int row) {
  const ColorSet& c = Colors();
  char text[MEASURE_ROW_CHARS + 1];
  FormatMeasureRow(t, strip, text, sizeof text);
  SetColors(w, c.fg, c.bg);
  MoveCursor(w, row, 0);
  PutRawString(w, text);
  if (t >= TRACK_COUNT || !Lit(t)) return;
  SetAreaColors(w, row, MEASURE_NAME_LEFT, row, MEASURE_NAME_LEFT + MEASURE_NAME_CHARS - 1, c.hot, c.bg);
  SetAreaColors(w, row, MEASURE_MARK2_COLUMN, row, MEASURE_MARK2_COLUMN, c.hot, c.bg);
  int c1 = 0, c2 = 0;
  if (RegionColumns(strip.first, &c1, &c2))
    SetAreaColors(w, row, MEASURE_CELLS_LEFT + c1, row, MEASURE_CELLS_LEFT + c2, c.hot, c.bg);
}

// The cursor cell: reversed normal colours, blinking.
void DrawCursor(Window* w) {
  const int row = current_track - track_view.top_track;
  if (row < 0 || row >= TRACK_VIEW_ROWS) return;
  const ColorSet& c = Colors();
  const int col = MEASURE_CELLS_LEFT + measure_view.measure_column;
  SetAreaColors(w, row, col, row, col, c.bg, c.fg);
  w->row_cells[row][col].attr |= BLINK;
}

void DrawHeader(uint32_t first) {
  Window* h = ViewHeaderWindow();
  if (!h) return;
  char text[MEASURE_HEADER_CHARS + 1];
  FormatMeasureHeader(first, text, sizeof text);
  const ColorSet& c = Colors();
  SetColors(h, c.fg, c.bg);
  MoveCursor(h, 0, 0);
  PutRawString(h, text);
  RefreshWindow(h);
}

void SetBars() {
  const int top = track_view.top_track;
  SetScrollPosition(&vbar, static_cast<uint32_t>(std::min(top, TRACK_VIEW_LAST_TOP)));
  SetScrollRange(&hbar, MeasureBarRange());
  SetScrollPosition(&hbar, measure_view.cursor_measure);
  if (hbar_window) RefreshWindow(hbar_window);
}

void DrawAll() {
  Window* w = ViewWindow();
  if (!w) return;
  StripTimes strip;
  ComputeStripTimes(StripFirstMeasure(), &strip);
  DrawHeader(strip.first);
  for (int r = 0; r < TRACK_VIEW_ROWS; ++r) DrawRow(w, strip, track_view.top_track + r, r);
  DrawCursor(w);
  SetBars();
  RefreshWindow(w);
}

// Redraws the rows of tracks a and b (when on the window) and the cursor.
void DrawRowsOf(int a, int b) {
  Window* w = ViewWindow();
  if (!w) return;
  StripTimes strip;
  ComputeStripTimes(StripFirstMeasure(), &strip);
  for (int t : {a, b}) {
    const int row = t - track_view.top_track;
    if (row >= 0 && row < TRACK_VIEW_ROWS) DrawRow(w, strip, t, row);
  }
  DrawCursor(w);
  RefreshWindow(w);
}

void ShowTrack(int t) {
  if (t < 0)
    DrawAll();
  else
    DrawRowsOf(t, t);
}

void Show(const MeasureViewChange& ch) {
  if (ch.draw & MV_BEEP) Beep();
  if (ch.draw & MV_REFRESH) {
    RefreshMeasureView();
  } else if (ch.draw & MV_DRAW_ALL) {
    DrawAll();
  } else {
    if (ch.draw & MV_DRAW_ROWS) DrawRowsOf(ch.old_track, current_track);
    if (ch.draw & (MV_SET_VBAR | MV_SET_HBAR)) {
      SetBars();
      if (Window* w = ViewWindow()) RefreshWindow(w);
    }
  }
  if (ch.draw & MV_DISCARD_KEYS)
    while (KeyReady()) GetKey();
}

bool Key(int key) {
  MeasureViewChange ch;
  const bool shift = ShiftState() & (SHIFT_LEFT | SHIFT_RIGHT);
  if (!MeasureViewKey(key, space_selects || shift, Busy(), &ch)) return false;
  Show(ch);
  return true;
}

// A left press on the horizontal bar (idle): the input to give back, or
// TAKEN.
int HorizontalBarClick() {
  switch (ScrollBarClick(&hbar)) {
    case SCROLL_LINE_BACK: Key(KEY_LEFT); break;
    case SCROLL_LINE_FORWARD: Key(KEY_RIGHT); break;
    case SCROLL_PAGE_BACK: Key(KEY_SHIFT_TAB); break;
    case SCROLL_PAGE_FORWARD: Key(KEY_TAB); break;
    case SCROLL_TO_START: return KEY_CTRL_HOME;  // Goto / Beginning
    case SCROLL_TO_END: return KEY_CTRL_END;     // Goto / End
    case SCROLL_DRAGGED:
      GoToMeasure(hbar.position);
      DrawAll();
      break;
    default: break;
  }
  return TAKEN;
}

// A left press on the vertical bar; false when it was not on it.
bool VerticalBarClick() {
  const int action = ScrollBarClick(&vbar);
  if (const int key = TrackBarKey(action)) return Key(key);
  if (action != SCROLL_DRAGGED) return false;
  current_track = track_view.top_track = static_cast<int>(vbar.position);
  track_view.cursor_row = 0;
  DrawAll();
  return true;
}

void LeftClick(int row, int col) {
  MouseDoubleClick(0);  // waits out the double-click interval
  if (Busy() || !ClickMeasureCell(row, col)) return;
  DrawAll();
}

// A mouse press: the input to give back, or TAKEN.
int Mouse() {
  Window* w = ViewWindow();
  if (!w) return INPUT_MOUSE;
  if (LastInputSource() == INPUT_WHEEL) {
    // Over the view or its track bar: as many steps of that bar's arrows.
    const int n = WheelLines(w, &vbar);
    for (int i = 0; i < (n < 0 ? -n : n); ++i) Key(TrackBarKey(n < 0 ? SCROLL_LINE_BACK : SCROLL_LINE_FORWARD));
    return TAKEN;
  }
  if (LastInputSource() & INPUT_LEFT_DOWN) {
    if (hbar_window && MouseInWindow(hbar_window, 0)) return Busy() ? TAKEN : HorizontalBarClick();
    if (VerticalBarClick()) return TAKEN;
  }
  if (!MouseInWindow(w, 0)) return INPUT_MOUSE;
  const int row = MouseRowIn(w, 0);
  const int col = MouseColumnIn(w, 0);
  if (LastInputSource() & INPUT_RIGHT_DOWN)
    RightClickSelect(row, ShowTrack);
  else
    LeftClick(row, col);
  return TAKEN;
}

int HandleInput(int key) {
  if (key == INPUT_MOUSE) return Mouse();
  if (key == '/' || key == '*') {
    TrackSoloKey(key);
    return TAKEN;
  }
  return Key(key) ? TAKEN : key;
}

// While the song runs and nothing is typed, the cursor catches up with
// the measure holding Now (Now itself is not touched); Scroll Lock holds it.
void FollowNow() {
  while (Busy() && !InputReady()) {
    RunPeriodicJobs();
    bool moved = false;
    while (!(ShiftState() & SHIFT_SCROLL_LOCK) && measure_view.cursor_measure < MeasureIndexAt(now) &&
           !InputReady() && StepMeasureRight())
      moved = true;
    if (moved) DrawAll();
    PumpInput(FOLLOW_POLL_MS);
  }
}

void FreeBars() {
  DeleteScrollBar(&vbar);
  DeleteScrollBar(&hbar);
  if (hbar_window) DeleteWindow(hbar_window);
  hbar_window = nullptr;
}

}  // namespace

bool OpenMeasureView() {
  Window* w = ViewWindow();
  if (!w) return false;
  const ColorSet& c = Colors();
  hbar_window = NewWindow(1, VIEW_WINDOW_COLS, MEASURE_HBAR_ROW, VIEW_WINDOW_LEFT);
  if (hbar_window) {
    hbar_window->flags = static_cast<uint8_t>((hbar_window->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
    SetColors(hbar_window, c.fg, c.bg);
    ClearWindow(hbar_window);
  }
  if (!hbar_window ||
      !CreateScrollBar(w, &vbar, 0, VIEW_WINDOW_COLS - 1, TRACK_VIEW_ROWS - 1, VIEW_WINDOW_COLS - 1, c.fg, c.bg) ||
      !CreateScrollBar(hbar_window, &hbar, 0, 0, 0, VIEW_WINDOW_COLS - 2, c.fg, c.bg)) {
    FreeBars();
    RedrawScreen();
    InternalError("measwin", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return false;
  }
  vbar.range = TRACK_VIEW_LAST_TOP;
  vbar.line_step = 1;
  vbar.page_step = TRACK_VIEW_ROWS;
  hbar.line_step = 1;
  hbar.page_step = MEASURE_STRIP;
  SyncTrackCursor();
  PlaceStripAtNow(false);
  DrawAll();
  return true;
}

void CloseMeasureView() {
  FreeBars();
  if (Window* w = ViewWindow()) SetColors(w, Colors().fg, Colors().bg);
  // The row the horizontal bar took shows the frame again.
  RedrawScreen();
}

int RunMeasureView() {
  PushHelpTopic("MEASURE VIEW");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN | INPUT_WHEEL);
  int result;
  do {
    FollowNow();
    result = HandleInput(WaitInput());
  } while (result == TAKEN);
  PopInputMask();
  PopHelpTopic();
  return result;
}

void RedrawMeasureView() {
  SyncTrackCursor();
  DrawAll();
}

void RefreshMeasureView() {
  if (!hbar_window) return;
  PlaceStripAtNow(true);
  RedrawMeasureView();
}

void RefreshMeasureViewForNow() { RefreshMeasureView(); }

ViewOps MeasureViewOps() {
  return {.open = OpenMeasureView, .close = CloseMeasureView, .run = RunMeasureView, .redraw = RedrawMeasureView,
          .refresh = RefreshMeasureView, .refresh_for_now = RefreshMeasureViewForNow};
}

}  // namespace quav
