/*
 * Keeps a scrolling list on screen: which item is highlighted, which item is in the top row, and a
 * scroll bar that follows. ListKey is the entry for input; it sends keys to Key and mouse events
 * to Mouse, which turns most bar clicks and wheel notches into the same keys. The movers change
 * first and current and redraw as little as they can, without touching the bar, so ListKey sets
 * its position afterwards. Drawing calls the client's draw_rows, so the client's data must match
 * count whenever the list is created, resized or moved.
 */
#include "ui/listwin.h"

#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace quav {
namespace {

constexpr int KEY_CTRL_Z = 26;
constexpr int KEY_ALT_Z = 0x12C;

// The largest useful value of first, but at least 1: 30 items in 10 rows give 20, and a list that
// fits gives 1.
uint32_t BarRange(const ListWindow& l) { return l.count > l.rows ? static_cast<uint32_t>(l.count - l.rows) : 1; }

void DrawRow(ListWindow* l, int item) {
  const int r = item - l->first;
  // An item scrolled out of sight is skipped, so the scrolling code can pass its old highlight
  // without checking.
  if (r < 0 || r >= l->rows) return;
  MoveCursor(l->window, r, 0);
  ClearToEndOfLine(l->window);
  // An item past the end leaves its row cleared. first and current must already hold their new
  // values, as the client draws from them.
  if (item < l->count) l->draw_rows(l->window, r, 1, l->first, l->current);
}

void DrawAll(ListWindow* l) {
  ClearWindow(l->window);
  l->draw_rows(l->window, 0, l->rows, l->first, l->current);
  RefreshWindow(l->window);
}

void MoveHighlight(ListWindow* l, int to) {
  const int from = l->current;
  // Set before both redraws so that the old row loses its highlight. This does not scroll; `to`
  // has to be a visible item.
  l->current = static_cast<int16_t>(to);
  DrawRow(l, from);
  DrawRow(l, to);
  RefreshWindow(l->window);
}

void LineForward(ListWindow* l) {
  if (l->first + l->rows >= l->count) return;  // the last item is shown
  const int old = l->current;
  ++l->first;
  ++l->current;
  MoveCursor(l->window, 0, 0);
  // Deleting the top line shifts the other rows up, leaving three to redraw: the old highlight,
  // the new one and the row that came in at the bottom. With first 0 and current 2, they become 1
  // and 3, so the highlight stays in window row 2.
  DeleteLine(l->window);
  DrawRow(l, old);
  DrawRow(l, l->current);
  DrawRow(l, l->first + l->rows - 1);
  RefreshWindow(l->window);
}

void LineBack(ListWindow* l) {
  if (l->first == 0) return;
  const int old = l->current;
  // No lower check is needed: current is at least first, which was above 0.
  --l->first;
  --l->current;
  MoveCursor(l->window, 0, 0);
  InsertLine(l->window);
  DrawRow(l, old);
  DrawRow(l, l->current);
  DrawRow(l, l->first);
  RefreshWindow(l->window);
}

void Home(ListWindow* l) {
  if (l->current == 0) return;
  l->current = l->first = 0;
  DrawAll(l);
}

void End(ListWindow* l) {
  if (l->current == l->count - 1) return;
  l->current = static_cast<int16_t>(l->count - 1);
  // Puts the last item in the bottom row: 30 items in 10 rows give first 20. A list shorter than
  // the window starts at 0.
  l->first = static_cast<int16_t>(l->count - 1 < l->rows - 1 ? 0 : l->count - l->rows);
  DrawAll(l);
}

bool IsListKey(int key) {
  switch (key) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_CTRL_Z:
    case KEY_ALT_Z:
    case KEY_PGUP:
    case KEY_PGDN:
    case KEY_HOME:
    case KEY_END:
      return true;
    default:
      return false;
  }
}

// 1 when key is a list key (handled, even where it changes nothing).
int Key(ListWindow* l, int key) {
  if (!IsListKey(key)) return 0;
  // Without this, End would set current to -1 in an empty list.
  if (l->count == 0) return 1;
  // One row less than the window, so neighbouring pages share a row.
  const int step = l->rows - 1;
  switch (key) {
    case KEY_UP:
      if (l->current == 0) break;
      if (l->current > l->first) {
        MoveHighlight(l, l->current - 1);
      } else {
        LineBack(l);
      }
      break;
    case KEY_DOWN:
      if (l->current >= l->count - 1) break;
      if (l->current < l->first + l->rows - 1) {
        MoveHighlight(l, l->current + 1);
      } else {
        LineForward(l);
      }
      break;
    case KEY_CTRL_Z:
      LineForward(l);
      break;
    case KEY_ALT_Z:
      LineBack(l);
      break;
    case KEY_PGUP:
      if (l->first < step) {
        Home(l);
      } else {
        l->current = static_cast<int16_t>(l->current - step);
        l->first = static_cast<int16_t>(l->first - step);
        DrawAll(l);
      }
      break;
    case KEY_PGDN:
      // The next page's bottom row would be item first + 2 * rows - 2; if that is past the end, go
      // to the end instead. With 30 items in 10 rows, first goes 0, 9, 18, then 20 through End.
      // Otherwise current + step is still a valid item.
      if (l->first + 2 * l->rows - 2 >= l->count) {
        End(l);
      } else {
        l->current = static_cast<int16_t>(l->current + step);
        l->first = static_cast<int16_t>(l->first + step);
        DrawAll(l);
      }
      break;
    case KEY_HOME:
      Home(l);
      break;
    default:  // KEY_END
      End(l);
      break;
  }
  return 1;
}

// Wheel notches scroll the list under the pointer MOUSE_WHEEL_LINES lines
// each, the highlight riding with its row as with Ctrl-Z and Alt-Z. Taken
// wherever the pointer is, as nothing else scrolls.
int Wheel(ListWindow* l) {
  const int n = WheelLines(l->window, &l->bar);
  // Going through Key makes the scrolling stop at either end of the list.
  for (int i = 0; i < (n < 0 ? -n : n); ++i) Key(l, n < 0 ? KEY_ALT_Z : KEY_CTRL_Z);
  return 1;
}

int Mouse(ListWindow* l) {
  if (LastInputSource() == INPUT_WHEEL) return Wheel(l);
  switch (ScrollBarClick(&l->bar)) {
    case SCROLL_LINE_BACK:
      return Key(l, KEY_ALT_Z);
    case SCROLL_LINE_FORWARD:
      return Key(l, KEY_CTRL_Z);
    case SCROLL_PAGE_BACK:
      return Key(l, KEY_PGUP);
    case SCROLL_PAGE_FORWARD:
      return Key(l, KEY_PGDN);
    case SCROLL_TO_START:
      return Key(l, KEY_HOME);
    case SCROLL_TO_END:
      return Key(l, KEY_END);
    case SCROLL_DRAGGED: {
      int p = static_cast<int>(l->bar.position);
      // The upper limit comes first: an empty list gives -1, which the next test raises to 0. The
      // item dragged to becomes both top row and highlight.
      if (p > l->count - 1) p = l->count - 1;
      if (p < 0) p = 0;
      l->first = l->current = static_cast<int16_t>(p);
      DrawAll(l);
      return 1;
    }
    default:
      break;
  }
  if (!MouseInWindow(l->window, 0)) return 0;
  const int item = l->first + MouseRowIn(l->window, 0);
  if (item >= l->count) return 1;  // a press below the last item picks nothing
  if (item != l->current) MoveHighlight(l, item);
  // The highlight has already moved to the pressed item, so the caller finds the chosen one in
  // current.
  return MouseDoubleClick(0) ? LIST_CHOSEN : 1;
}

}  // namespace

int CreateList(ListWindow* list, Window* owner, int row, int col, uint8_t fg, uint8_t bg, int current, int count) {
  list->window = NewSubWindow(owner, list->rows, list->cols, row, col);
  if (!list->window) return 0;
  Window* w = list->window;
  w->flags = static_cast<uint8_t>((w->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
  SetColors(w, fg, bg);
  ClearWindow(w);
  BoxAround(owner, w, "s", ' ');
  if (!CreateScrollBar(owner, &list->bar, row, col + list->cols, row + list->rows - 1, col + list->cols, fg, bg)) {
    // The subwindow already exists at this point and is given back, leaving window null.
    DeleteWindow(w);
    list->window = nullptr;
    return 0;
  }
  // SetListCurrent compares against first and count, so both are set before it; it also does the
  // first drawing.
  list->first = 0;
  list->count = static_cast<int16_t>(count);
  list->current = 0;
  list->bar.range = BarRange(*list);
  list->bar.line_step = 1;
  list->bar.page_step = static_cast<uint16_t>(list->rows - 1);
  SetListCurrent(list, current);
  return 1;
}

void DeleteList(ListWindow* list) {
  DeleteScrollBar(&list->bar);
  if (list->window) DeleteWindow(list->window);
  list->window = nullptr;
}

void SetListCurrent(ListWindow* list, int i) {
  // The order matters for an empty list: i becomes -1 here and 0 on the next line.
  if (i > list->count - 1) i = list->count - 1;
  if (i < 0) i = 0;
  list->current = static_cast<int16_t>(i);
  if (i < list->first || i >= list->first + list->rows) {
    // An item out of sight is brought to mid-window: item 15 in 10 rows gives first 10, item 3
    // gives 0. A visible item leaves first alone.
    list->first = static_cast<int16_t>(i < list->rows / 2 ? 0 : i - list->rows / 2);
  }
  DrawAll(list);
  SetScrollPosition(&list->bar, static_cast<uint32_t>(list->first));
}

void SetListCount(ListWindow* list, int n) {
  list->count = static_cast<int16_t>(n < 0 ? 0 : n);
  if (list->current > list->count - 1) list->current = static_cast<int16_t>(list->count > 0 ? list->count - 1 : 0);
  // Shrinking can pull current above the top row; first follows to keep the highlight visible.
  if (list->first > list->current) list->first = list->current;
  DrawAll(list);
  list->bar.range = BarRange(*list);
  SetScrollPosition(&list->bar, static_cast<uint32_t>(list->first));
}

void RedrawListItem(ListWindow* list, int i) {
  if (i < list->first || i >= list->first + list->rows) return;
  DrawRow(list, i);
  RefreshWindow(list->window);
}

int ListKey(ListWindow* list, int key) {
  const int result = key == INPUT_MOUSE ? Mouse(list) : Key(list, key);
  // LIST_CHOSEN is not 0, so a double click updates the bar as well.
  if (result != 0) SetScrollPosition(&list->bar, static_cast<uint32_t>(list->first));
  return result;
}

}  // namespace quav
