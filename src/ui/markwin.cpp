/*
 * Keeps a two-row window showing From, Now and Thru above a song scroll bar, and turns mouse
 * presses on it into marker and goto commands. Draw compares the live values with the copies it
 * last drew, held in fields and the bar_ variables, and repaints only the differences. A click on
 * the bar goes through BarClick, which moves Now and then makes Draw reposition the thumb.
 */
#include "ui/markwin.h"

#include <cstdint>

#include "midi/playback.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/colors.h"
#include "ui/markcmd.h"

namespace quav {
namespace {

// The value pointer refers to the live marker; drawn holds what the screen shows and means
// something only while valid is true.
struct Field {
  int col;
  const char* label;
  const uint32_t* value;
  uint32_t drawn;
  bool valid;
};

Window* window = nullptr;
ScrollBar bar{};
Field fields[3] = {
    {FROM_COL, "\x11" "From", &from_time, 0, false},
    {NOW_COL, "\x11" "Now", &now, 0, false},
    {THRU_COL, "\x11" "Thru", &thru_time, 0, false},
};
uint32_t bar_now = 0;
uint32_t bar_end = 0;
bool bar_valid = false;

bool Busy() { return playing || recording; }

// An empty song gets a range of 2, so the bar's range is never zero.
uint32_t BarRange(uint32_t end) { return end == 0 ? 2 : end; }

// Draws what differs from the copies; invalidate forgets them first.
void Draw(bool invalidate) {
  if (!window) return;
  bool changed = false;
  for (Field& f : fields) {
    if (invalidate) f.valid = false;
    if (f.valid && f.drawn == *f.value) continue;
    f.drawn = *f.value;
    f.valid = true;
    WindowPrintfAt(window, 0, f.col, "%-12.12s", FormatTime(f.drawn));
    changed = true;
  }
  if (changed) RefreshWindow(window);
  // A new song end needs a redraw even when Now stays put, because it changes the range against
  // which the thumb is placed.
  if (invalidate || !bar_valid || bar_now != now || bar_end != song_end) {
    bar_now = now;
    bar_end = song_end;
    bar_valid = true;
    bar.range = BarRange(song_end);
    SetScrollPosition(&bar, now);
  }
}

// The time a bar position stands for: the position scaled to 0..song end.
uint32_t TimeAtBar(uint32_t position, uint32_t range) {
  if (range == 0) return 0;
  // The product is formed in 64 bits since two 32-bit tick counts can overflow. Position 50 in a
  // range of 200 with a song end of 1000 gives 250.
  return static_cast<uint32_t>(static_cast<uint64_t>(position) * song_end / range);
}

void BarClick() {
  // Steps in ticks, so that an arrow or a page that would pass an end of
  // the song reports reaching it.
  bar.line_step = static_cast<uint16_t>(TicksPerBeatAt(now));
  bar.page_step = static_cast<uint16_t>(TicksPerMeasureAt(now));
  // Saved before the click is handled, so that a dragged position is scaled by the range in force
  // when the press began.
  const uint32_t range = bar.range;
  switch (ScrollBarClick(&bar)) {
    case SCROLL_LINE_BACK:
      GotoTime(PreviousBeat(now));
      break;
    case SCROLL_LINE_FORWARD:
      GotoTime(NextBeat(now));
      break;
    case SCROLL_PAGE_BACK:
      GotoPreviousMeasure();
      break;
    case SCROLL_PAGE_FORWARD:
      GotoNextMeasure();
      break;
    case SCROLL_TO_START:
      GotoBeginning();
      break;
    case SCROLL_TO_END:
      GotoEnd();
      break;
    case SCROLL_DRAGGED:
      GotoTime(TimeAtBar(bar.position, range));
      break;
    default:
      break;
  }
  bar_valid = false;  // the click moved the thumb; put it back on Now
  Draw(false);
}

}  // namespace

int CreateMarkerWindow() {
  if (window) return 1;
  window = NewWindow(2, SCREEN_COLS, MARKER_WINDOW_TOP, 0);
  if (!window) return 0;
  window->flags = static_cast<uint8_t>((window->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
  const ColorSet& colors = screen_colors[COLORS_POSITION];
  SetColors(window, colors.fg, colors.bg);
  ClearWindow(window);
  if (!CreateScrollBar(window, &bar, 1, 1, 1, SCREEN_COLS - 1, colors.fg, colors.bg)) {
    DeleteWindow(window);
    // The pointer must return to null here: Draw and a repeated create call both take a non-null
    // window as ready for use.
    window = nullptr;
    return 0;
  }
  for (const Field& f : fields) WindowPrintfAt(window, 0, f.col + MARKER_FIELD_WIDTH, "%s", f.label);
  Draw(true);
  return 1;
}

void DeleteMarkerWindow() {
  if (!window) return;
  DeleteScrollBar(&bar);
  DeleteWindow(window);
  window = nullptr;
  bar_valid = false;
  // Forgetting the copies makes a window created later draw its fields even if the times have not
  // changed.
  for (Field& f : fields) f.valid = false;
}

Window* MarkerWindow() { return window; }
ScrollBar* MarkerScrollBar() { return &bar; }
void DrawMarkerWindow(bool invalidate) { Draw(invalidate); }

int MarkerWindowClick() {
  if (!window || !MouseInWindow(window, 0)) return 0;
  const int row = MouseRowIn(window, 0);
  const int col = MouseColumnIn(window, 0);
  const bool right = LastInputSource() == INPUT_RIGHT_DOWN;
  // The test is half-open: From takes columns 10 to 21, and its label, which starts at column 22,
  // does not react.
  auto in = [col](int field_col) { return col >= field_col && col < field_col + MARKER_FIELD_WIDTH; };
  if (row == 1) {
    // While busy the press is still reported as taken, so the caller does not offer it elsewhere.
    if (!Busy()) BarClick();
    return 1;
  }
  if (in(FROM_COL)) {
    if (MouseDoubleClick(right ? 1 : 0)) {
      MarkFromStart();
    } else {
      MarkFromNow();
    }
  } else if (in(NOW_COL)) {
    if (Busy()) return 1;
    if (MouseDoubleClick(right ? 1 : 0)) {
      GotoTimeCommand();
    } else if (right) {
      GotoThru();
    } else {
      GotoFrom();
    }
  } else if (in(THRU_COL)) {
    if (MouseDoubleClick(right ? 1 : 0)) {
      MarkThruEnd();
    } else {
      MarkThruNow();
    }
  }
  return 1;
}

}  // namespace quav
