// scrollbar: a row or column of cells with an arrow button at each end and a
// thumb showing a 32-bit position within a range.
//
// A left press on the bar becomes one of the scroll actions; the owner turns
// it into its own movement. The thumb cell is the position scaled to the
// trough (64-bit arithmetic, so any 32-bit range works). Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"
#include "ui/button.h"

namespace quav {

enum ScrollAction : int {
  SCROLL_NONE = 0,
  SCROLL_LINE_BACK = 1,
  SCROLL_LINE_FORWARD = 2,
  SCROLL_PAGE_BACK = 3,
  SCROLL_PAGE_FORWARD = 4,
  SCROLL_TO_START = 5,
  SCROLL_TO_END = 6,
  SCROLL_DRAGGED = 7,
};

constexpr uint8_t TROUGH_CHAR = 176;
constexpr uint8_t THUMB_CHAR = 178;

struct ScrollBar {
  uint32_t range;      // largest position
  uint16_t line_step;  // an arrow moves this far
  uint16_t page_step;  // a press beside the thumb moves this far
  uint16_t thumb;      // thumb cell, 0 to trough length - 1
  uint32_t position;
  uint16_t vertical;   // 1 vertical, 0 horizontal
  Button back_arrow;     // code -1
  Button forward_arrow;  // code -2
  Window* trough;
};

// Vertical when col1 == col2 (the trough is rows row1+1 .. row2-1), else
// horizontal on row1 (columns col1+1 .. col2-1); arrows at the two ends, all
// in the owner. Position and thumb start at 0; the caller sets range and
// steps. 0 when a window cannot be made or the trough would be empty
// (nothing kept), else 1.
int CreateScrollBar(Window* owner, ScrollBar* bar, int row1, int col1, int row2, int col2, uint8_t fg, uint8_t bg);
void DeleteScrollBar(ScrollBar* bar);
// A position past the range raises the range to it.
void SetScrollPosition(ScrollBar* bar, uint32_t p);
// A position above the new range is lowered to it.
void SetScrollRange(ScrollBar* bar, uint32_t r);
// Handles a left press (the position of the press was recorded by the
// wait); gives the action, which LastScrollAction gives again.
int ScrollBarClick(ScrollBar* bar);
// Takes the wheel notches that ended the wait (INPUT_WHEEL): the lines to
// scroll, MOUSE_WHEEL_LINES a notch, negative back (up), when the pointer is
// over window w or the trough of bar (either may be null); else 0.
int WheelLines(const Window* w, const ScrollBar* bar);
int LastScrollAction();

// The position a thumb cell stands for.
uint32_t ScrollPositionForThumb(const ScrollBar& bar, int cell);

}  // namespace quav
