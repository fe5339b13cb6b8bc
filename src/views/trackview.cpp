#include "views/trackview.h"

#include <cstdio>

#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/track.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/message.h"
#include "ui/scrollbar.h"
#include "midi/playback.h"
#include "views/cmd_loop.h"
#include "views/track_cells.h"
#include "views/view_window.h"

namespace quav {
namespace {

ScrollBar bar{};  // trough null while the view is closed
void (*solo_handler)(int) = nullptr;
void (*end_solo_handler)() = nullptr;

bool Busy() { return playing || recording; }

const ColorSet& Colors() { return screen_colors[COLORS_VIEW]; }

void DrawRow(Window* w, int t, int row) {
  const ColorSet& c = Colors();
  MoveCursor(w, row, 0);
  if (t >= TRACK_COUNT) {
    SetColors(w, c.fg, c.bg);
    for (int col = 0; col < TRACK_ROW_CHARS; ++col) PutRawChar(w, ' ');
    return;
  }
  const bool lit = (tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED) || t == current_track;
  SetColors(w, lit ? c.hot : c.fg, c.bg);
  char text[96];
  FormatTrackRow(t, text, sizeof text);
  PutRawString(w, text);
  SetColors(w, c.fg, c.bg);
}

// The cell cursor: the current cell in reversed normal colours.
void DrawCellCursor(Window* w) {
  const ColorSet& c = Colors();
  const TrackCellPlace p = TrackCellAt(track_view.cursor_column);
  SetAreaColors(w, track_view.cursor_row, p.start, track_view.cursor_row, p.start + p.width - 1, c.bg, c.fg);
}

void DrawRowOf(Window* w, int t) {
  const int row = t - track_view.top_track;
  if (row >= 0 && row < TRACK_VIEW_ROWS) DrawRow(w, t, row);
}

void DrawAll(Window* w) {
  DrawTrackRows(track_view.top_track, 0, TRACK_VIEW_ROWS);
  RefreshWindow(w);
}

// The bar follows top_track; PgDn can take top_track past the bar's range,
// which stays at 240 so that the thumb keeps its scale. Draws into the view
// window; the caller refreshes it.
void SetBar() {
  const int top = track_view.top_track;
  SetScrollPosition(&bar, static_cast<uint32_t>(top < TRACK_VIEW_LAST_TOP ? top : TRACK_VIEW_LAST_TOP));
}

// Carries out what a movement or selection key asked for.
void Show(const TrackViewChange& ch) {
  Window* w = ViewWindow();
  if (!w) return;
  if (ch.draw & TV_SET_BAR) SetBar();
  if (ch.draw & TV_DRAW_ALL) {
    DrawAll(w);
    return;
  }
  const int top = track_view.top_track;
  const int row = track_view.cursor_row;
  if (ch.draw & TV_SCROLL_DOWN) {
    MoveCursor(w, 0, 0);
    InsertLine(w);
    DrawRow(w, top, 0);
  }
  if (ch.draw & TV_SCROLL_UP) {
    MoveCursor(w, 0, 0);
    DeleteLine(w);
    DrawRow(w, top + TRACK_VIEW_ROWS - 1, TRACK_VIEW_ROWS - 1);
  }
  if (ch.draw & (TV_SCROLL_DOWN | TV_SCROLL_UP | TV_DRAW_ROWS | TV_DRAW_CELL)) {
    DrawRowOf(w, ch.old_track);
    DrawRow(w, current_track, row);
    DrawCellCursor(w);
    RefreshWindow(w);
  }
}

bool Key(int key, bool space_selects_key) {
  TrackViewChange ch;
  if (!TrackViewKey(key, space_selects_key, &ch)) return false;
  Show(ch);
  return true;
}

// The cell under window position (row, col) becomes the cursor's; false
// (after a beep for a row past the last track) when it is not a cell.
bool PlaceCursorAt(int row, int col) {
  const int column = TrackColumnAtX(col);
  if (column < 0) return false;
  if (track_view.top_track + row >= TRACK_COUNT) {
    Beep();
    return false;
  }
  track_view.cursor_row = row;
  track_view.cursor_column = column;
  current_track = track_view.top_track + row;
  DrawAll(ViewWindow());
  return true;
}

void LeftClick(int row, int col) {
  const bool twice = MouseDoubleClick(0);
  if (!PlaceCursorAt(row, col)) return;
  if (twice) {
    EditTrackCell(KEY_ENTER);
    return;
  }
  DragStepsCell(EditTrackCell);
}

void ShowTrackRow(int t) {
  Window* w = ViewWindow();
  if (t < 0) {
    DrawAll(w);
    return;
  }
  DrawRowOf(w, t);
  DrawCellCursor(w);
  RefreshWindow(w);
}

// A left press on the scroll bar; false when it was not on the bar.
bool BarClick() {
  const int action = ScrollBarClick(&bar);
  if (const int key = TrackBarKey(action)) return Key(key, false);
  if (action != SCROLL_DRAGGED) return false;
  current_track = track_view.top_track = static_cast<int>(bar.position);
  track_view.cursor_row = 0;
  DrawAll(ViewWindow());
  return true;
}

// Wheel notches over the view or its bar scroll it MOUSE_WHEEL_LINES rows
// each; elsewhere they do nothing.
void Wheel(Window* w) {
  const int n = WheelLines(w, &bar);
  for (int i = 0; i < (n < 0 ? -n : n); ++i) Key(n < 0 ? TV_KEY_LINE_BACK : TV_KEY_LINE_FORWARD, false);
}

// A mouse press or wheel notch; false when a press was outside the view.
bool Mouse() {
  Window* w = ViewWindow();
  if (!w) return false;
  if (LastInputSource() == INPUT_WHEEL) {
    Wheel(w);
    return true;
  }
  if ((LastInputSource() & INPUT_LEFT_DOWN) && BarClick()) return true;
  if (!MouseInWindow(w, 0)) return false;
  const int row = MouseRowIn(w, 0);
  const int col = MouseColumnIn(w, 0);
  if (LastInputSource() & INPUT_RIGHT_DOWN)
    RightClickSelect(row, ShowTrackRow);
  else
    LeftClick(row, col);
  return true;
}

// One input; false when it is not the view's.
bool HandleInput(int key) {
  if (key == INPUT_MOUSE) return Mouse();
  switch (key) {
    case KEY_ENTER:
    case '+':
    case '-':
    case '[':
    case ']':
      EditTrackCell(key);
      return true;
    case '/':
    case '*':
      TrackSoloKey(key);
      return true;
    default:
      return Key(key, space_selects || (ShiftState() & (SHIFT_LEFT | SHIFT_RIGHT)));
  }
}

constexpr int END_KEYS[] = {KEY_ENTER, 0};

void EnterCell(int t, int column) {
  Window* w = ViewWindow();
  const TrackCellPlace p = TrackCellAt(column);
  const int row = track_view.cursor_row;
  const ColorSet& c = Colors();
  SetColors(w, c.hot, c.bg);
  if (column == COL_NAME || column == COL_NAME2) {
    const char* old = column == COL_NAME ? tracks[static_cast<size_t>(t)].name : tracks[static_cast<size_t>(t)].name2;
    char text[TRACK_NAME_MAX + 1];
    std::snprintf(text, sizeof text, "%s", old ? old : "");
    if (EditText(w, text, row, p.start, 0, TRACK_NAME_MAX, false, END_KEYS) &&
        !StoreTrackName(t, column, text))
      ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
  } else {
    int low = 0, high = 0;
    TrackEntryRange(column, &low, &high);
    int16_t value = static_cast<int16_t>(TrackShownValue(t, column));
    if (EditInt(w, &value, row, p.start, low, high, false, END_KEYS)) {
      if (column == COL_NUM)
        GoToTrack(value - 1);
      else
        StoreTrackValue(t, column, value);
    }
  }
  SetColors(w, c.fg, c.bg);
}

}  // namespace

void SetTrackSoloHandlers(void (*solo)(int), void (*end_solo)()) {
  solo_handler = solo;
  end_solo_handler = end_solo;
}

bool TrackSoloInstalled() { return solo_handler && end_solo_handler; }

void TrackSoloKey(int key) {
  if (key == '/' && solo_handler)
    solo_handler(current_track);
  else if (key == '*' && end_solo_handler)
    end_solo_handler();
  else
    Beep();
}

int TrackBarKey(int action) {
  switch (action) {
    case SCROLL_LINE_BACK: return TV_KEY_LINE_BACK;
    case SCROLL_LINE_FORWARD: return TV_KEY_LINE_FORWARD;
    case SCROLL_PAGE_BACK: return KEY_PGUP;
    case SCROLL_PAGE_FORWARD: return KEY_PGDN;
    case SCROLL_TO_START: return KEY_HOME;
    case SCROLL_TO_END: return KEY_END;
    default: return 0;
  }
}

void RightClickSelect(int row, void (*show)(int track)) {
  const bool twice = MouseDoubleClick(1);
  const int t = track_view.top_track + row;
  if (t >= TRACK_COUNT) {
    Beep();
    return;
  }
  if (twice) {
    SelectAllTracks(false);
    SetTrackSelected(t, true);
    show(-1);
    return;
  }
  const bool was = tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED;
  SetTrackSelected(t, !was);
  show(t);
  // Painting: every row the pointer passes that still had the old state.
  Window* w = ViewWindow();
  while (MouseButtonDown(1)) {
    const int r = MouseRowIn(w, 1);
    const int u = track_view.top_track + r;
    if (r >= 0 && u < TRACK_COUNT && static_cast<bool>(tracks[static_cast<size_t>(u)].flags & TRACK_SELECTED) == was) {
      SetTrackSelected(u, !was);
      show(u);
    }
    PumpInput(10);
  }
}

void DrawTrackRows(int first, int row, int count) {
  Window* w = ViewWindow();
  if (!w) return;
  for (int i = 0; i < count && row + i < TRACK_VIEW_ROWS; ++i) DrawRow(w, first + i, row + i);
  DrawCellCursor(w);
}

void EditTrackCell(int key) {
  Window* w = ViewWindow();
  if (!w) return;
  track_view.editing = true;
  const int t = current_track;
  switch (StepTrackCell(t, track_view.cursor_column, key, Busy())) {
    case CELL_REFUSED: Beep(); break;
    case CELL_ENTRY: EnterCell(t, track_view.cursor_column); break;
    default: break;
  }
  track_view.editing = false;
  DrawRowOf(w, t);
  DrawRow(w, current_track, track_view.cursor_row);
  DrawCellCursor(w);
  RefreshWindow(w);
  if (track_view.refresh_pending) {
    track_view.refresh_pending = false;
    RefreshTrackView();
  }
}

bool OpenTrackView() {
  Window* w = ViewWindow();
  if (!w) return false;
  const ColorSet& c = Colors();
  if (!CreateScrollBar(w, &bar, 0, VIEW_WINDOW_COLS - 1, TRACK_VIEW_ROWS - 1, VIEW_WINDOW_COLS - 1, c.fg, c.bg))
    return false;
  bar.range = TRACK_VIEW_LAST_TOP;
  bar.line_step = 1;
  bar.page_step = TRACK_VIEW_ROWS;
  SyncTrackCursor();
  SetBar();
  DrawViewHeader(TRACK_VIEW_HEADER);
  DrawTrackRows(track_view.top_track, 0, TRACK_VIEW_ROWS);
  if (Window* h = ViewHeaderWindow()) RefreshWindow(h);
  RefreshWindow(w);
  return true;
}

void CloseTrackView() { DeleteScrollBar(&bar); }

int RunTrackView() {
  PushHelpTopic("TRACK VIEW");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN | INPUT_WHEEL);
  int key;
  do {
    key = WaitInput();
  } while (HandleInput(key));
  PopInputMask();
  PopHelpTopic();
  return key;
}

// All sixteen rows: when PgDn left top_track above 240, the rows past the
// last track are cleared rather than left showing what was there. The bar
// follows, since going to a track or a command may have moved top_track.
void RedrawTrackView() {
  SyncTrackCursor();
  SetBar();
  DrawTrackRows(track_view.top_track, 0, TRACK_VIEW_ROWS);
}

void RefreshTrackView() {
  if (track_view.editing) {
    track_view.refresh_pending = true;
    return;
  }
  Window* w = ViewWindow();
  if (!w) return;
  RedrawTrackView();
  RefreshWindow(w);
}

void RefreshTrackViewForNow() {
  if (Window* w = ViewWindow()) RefreshWindow(w);
}

ViewOps TrackViewOps() {
  return {.open = OpenTrackView, .close = CloseTrackView, .run = RunTrackView, .redraw = RedrawTrackView,
          .refresh = RefreshTrackView, .refresh_for_now = RefreshTrackViewForNow};
}

}  // namespace quav
