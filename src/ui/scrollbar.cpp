/*
 * Draws a bar of character cells and turns a press on it into a new position plus an action code.
 * A press goes from ScrollBarClick to Click, which tries the arrows, then the thumb, then the
 * trough on either side of it. Arrow and trough presses that move the bar end in
 * SetScrollPosition, which scales the position to a cell and redraws through MoveThumb; Drag works
 * the other way, from cell to position, with ScrollPositionForThumb. CreateScrollBar comes first,
 * and the owner then sets the range before the position, since a position beyond the range raises
 * it.
 */
#include "ui/scrollbar.h"

#include <initializer_list>

#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace quav {
namespace {

constexpr uint32_t PAGE_REPEAT_TICKS = 3;
constexpr int16_t BACK_CODE = -1;
constexpr int16_t FORWARD_CODE = -2;

// One value shared by all bars: a press on another bar replaces it.
int last_action = SCROLL_NONE;

int TroughCells(const ScrollBar& bar) {
  return bar.vertical ? bar.trough->last_row + 1 : bar.trough->last_col + 1;
}

void PutTroughCell(ScrollBar* bar, int cell, uint8_t ch) {
  Window* t = bar->trough;
  if (bar->vertical) {
    MoveCursor(t, cell, 0);
  } else {
    MoveCursor(t, 0, cell);
  }
  PutRawChar(t, static_cast<char>(ch));
}

// The old cell is wiped before the new one is drawn. In the reverse order a call with an unchanged
// cell would erase the thumb.
void MoveThumb(ScrollBar* bar, int cell) {
  PutTroughCell(bar, bar->thumb, TROUGH_CHAR);
  bar->thumb = static_cast<uint16_t>(cell);
  PutTroughCell(bar, bar->thumb, THUMB_CHAR);
  RefreshWindow(bar->trough);
}

// The pointer's cell along the bar in the trough, or -1 off the trough.
int PointerCell(const ScrollBar& bar, int fresh) {
  if (!MouseInWindow(bar.trough, fresh)) return -1;
  return bar.vertical ? MouseRowIn(bar.trough, 0) : MouseColumnIn(bar.trough, 0);
}

bool PressedOn(const Button& b) { return b.window && MouseInWindow(b.window, 0); }

// Follows the pointer until the left button is up, with the input mask and mouse confinement
// changed for that time and put back on the way out.
int Drag(ScrollBar* bar) {
  PushInputMask();
  SetInputMask(INPUT_LEFT_UP | INPUT_MOVE);
  MouseConfine(bar->trough);
  for (;;) {
    WaitInput();
    const int cell = PointerCell(*bar, 1);
    // Staying on the thumb's cell keeps the exact position. With range 1000 and 11 cells, position
    // 137 sits on cell 1; recomputing it from the cell would give 100.
    if (cell >= 0 && cell != bar->thumb) {
      bar->position = ScrollPositionForThumb(*bar, cell);
      MoveThumb(bar, cell);
    }
    // The button state is tested besides the release event, so the loop also ends when another
    // input arrives with the button already up.
    if (LastInputSource() == INPUT_LEFT_UP || !MouseButtonDown(0)) break;
  }
  MouseConfine(nullptr);
  PopInputMask();
  // The end is tested before the start, so a bar with range 0 reports SCROLL_TO_END.
  if (bar->position == bar->range) return SCROLL_TO_END;
  if (bar->position == 0) return SCROLL_TO_START;
  return SCROLL_DRAGGED;
}

int Click(ScrollBar* bar) {
  // Held in 64 bits so that adding a step near the top of the 32-bit range cannot wrap before it
  // is compared with the range.
  const uint64_t pos = bar->position;
  if (PressedOn(bar->back_arrow)) {
    if (ButtonClick(&bar->back_arrow, 1) != BACK_CODE) return SCROLL_NONE;
    // Also keeps the subtraction below from going under 0: position 3 with a step of 5 goes to 0.
    if (pos <= bar->line_step) {
      SetScrollPosition(bar, 0);
      return SCROLL_TO_START;
    }
    SetScrollPosition(bar, static_cast<uint32_t>(pos - bar->line_step));
    return SCROLL_LINE_BACK;
  }
  if (PressedOn(bar->forward_arrow)) {
    if (ButtonClick(&bar->forward_arrow, 1) != FORWARD_CODE) return SCROLL_NONE;
    if (pos + bar->line_step >= bar->range) {
      SetScrollPosition(bar, bar->range);
      return SCROLL_TO_END;
    }
    SetScrollPosition(bar, static_cast<uint32_t>(pos + bar->line_step));
    return SCROLL_LINE_FORWARD;
  }
  const int cell = PointerCell(*bar, 0);
  if (cell < 0) return SCROLL_NONE;
  if (cell == bar->thumb) return Drag(bar);
  int action;
  if (cell < bar->thumb) {
    // A page that lands exactly on an end is still a page action: position 10 with page_step 10
    // goes to 0 as SCROLL_PAGE_BACK, where an arrow would give SCROLL_TO_START.
    if (pos < bar->page_step) {
      SetScrollPosition(bar, 0);
      action = SCROLL_TO_START;
    } else {
      SetScrollPosition(bar, static_cast<uint32_t>(pos - bar->page_step));
      action = SCROLL_PAGE_BACK;
    }
  } else if (pos + bar->page_step > bar->range) {
    SetScrollPosition(bar, bar->range);
    action = SCROLL_TO_END;
  } else {
    SetScrollPosition(bar, static_cast<uint32_t>(pos + bar->page_step));
    action = SCROLL_PAGE_FORWARD;
  }
  // Holding the button repeats at this pace through the caller's loop.
  if (MouseButtonDown(0) || MouseButtonDown(1) || MouseButtonDown(2)) DelayTicks(PAGE_REPEAT_TICKS);
  return action;
}

}  // namespace

int CreateScrollBar(Window* owner, ScrollBar* bar, int row1, int col1, int row2, int col2, uint8_t fg, uint8_t bg) {
  bar->vertical = col1 == col2 ? 1 : 0;
  // The arrows take the two end cells: rows 2 to 12 leave 12 - 2 - 1 = 9 trough cells.
  const int length = bar->vertical ? row2 - row1 - 1 : col2 - col1 - 1;
  // A null trough marks a bar that was not made: SetScrollPosition ignores it and ScrollBarClick
  // gives SCROLL_NONE.
  bar->trough = nullptr;
  bar->back_arrow.window = bar->forward_arrow.window = nullptr;
  if (length < 1) return 0;
  bar->back_arrow = Button{bar->vertical ? "\x1e" : "\x11", BACK_CODE, static_cast<uint8_t>(row1),
                           static_cast<uint8_t>(col1), BUTTON_NO_FRAME, nullptr, fg, fg};
  bar->forward_arrow = Button{bar->vertical ? "\x1f" : "\x10", FORWARD_CODE, static_cast<uint8_t>(row2),
                              static_cast<uint8_t>(col2), BUTTON_NO_FRAME, nullptr, fg, fg};
  bar->trough = bar->vertical ? NewSubWindow(owner, length, 1, row1 + 1, col1)
                              : NewSubWindow(owner, 1, length, row1, col1 + 1);
  if (!bar->trough) return 0;
  if (!CreateButtons(owner, &bar->back_arrow, 1, fg, fg)) {
    DeleteScrollBar(bar);
    return 0;
  }
  if (!CreateButtons(owner, &bar->forward_arrow, 1, fg, fg)) {
    DeleteScrollBar(bar);
    return 0;
  }
  for (Button* b : {&bar->back_arrow, &bar->forward_arrow}) {
    SetColors(b->window, fg, bg);
    DrawButton(b, false);
  }
  Window* t = bar->trough;
  t->flags = static_cast<uint8_t>((t->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
  SetColors(t, fg, bg);
  ClearWindow(t);
  bar->range = 0;
  bar->line_step = bar->page_step = 1;
  bar->position = 0;
  bar->thumb = 0;
  // Drawn directly, because with range 0 SetScrollPosition(bar, 0) would put the thumb on the last
  // cell.
  for (int c = 0; c < length; ++c) PutTroughCell(bar, c, TROUGH_CHAR);
  PutTroughCell(bar, 0, THUMB_CHAR);
  return 1;
}

void DeleteScrollBar(ScrollBar* bar) {
  DeleteButtons(&bar->back_arrow, 1);
  DeleteButtons(&bar->forward_arrow, 1);
  if (bar->trough) DeleteWindow(bar->trough);
  bar->trough = nullptr;
}

// Scales p to a cell, rounding down: range 1000 over 11 cells puts 537 on cell 5. A p at or past
// the range, including 0 with range 0, becomes the range and takes the last cell.
void SetScrollPosition(ScrollBar* bar, uint32_t p) {
  if (!bar->trough) return;
  const int last = TroughCells(*bar) - 1;
  bar->position = p;
  int cell;
  if (bar->range != 0 && p < bar->range) {
    cell = static_cast<int>(static_cast<uint64_t>(p) * static_cast<uint64_t>(last) / bar->range);
    // Only position 0 shows the thumb on the first cell.
    if (cell == 0 && p > 0 && last > 0) cell = 1;
  } else {
    bar->range = p;
    cell = last;
  }
  MoveThumb(bar, cell);
}

void SetScrollRange(ScrollBar* bar, uint32_t r) {
  bar->range = r;
  // The position is lowered before the call, otherwise SetScrollPosition would raise the new range
  // back to the old position.
  SetScrollPosition(bar, bar->position > r ? r : bar->position);
}

// The two ends are answered without dividing, so they are exact and a one-cell trough, where last
// is 0, never reaches the division.
uint32_t ScrollPositionForThumb(const ScrollBar& bar, int cell) {
  const int last = TroughCells(bar) - 1;
  if (cell <= 0) return 0;
  if (cell >= last) return bar.range;
  return static_cast<uint32_t>(static_cast<uint64_t>(bar.range) * static_cast<uint64_t>(cell) /
                               static_cast<uint64_t>(last));
}

int WheelLines(const Window* w, const ScrollBar* bar) {
  const int notches = MouseWheelNotches();
  const bool over = (w && MouseInWindow(w, 0)) || (bar && bar->trough && MouseInWindow(bar->trough, 0));
  return over ? notches * MOUSE_WHEEL_LINES : 0;
}

int ScrollBarClick(ScrollBar* bar) {
  last_action = bar->trough ? Click(bar) : SCROLL_NONE;
  return last_action;
}

int LastScrollAction() { return last_action; }

}  // namespace quav
