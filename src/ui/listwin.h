// listwin: a framed list of client-drawn rows with a highlighted current
// item, cursor and page keys, mouse selection and double click, and a
// vertical scroll bar on the frame's right side.
//
// Items are numbered from 0. The client's draw_rows draws n rows from window
// row start_row, row r showing item first + r, the item equal to current
// highlighted; it draws nothing past the last item (the list clears the rows
// before asking). Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"
#include "ui/scrollbar.h"

namespace quav {

using DrawRowsFn = void (*)(Window* w, int start_row, int n, int first, int current);

struct ListWindow {
  uint8_t cols;  // set by the caller before CreateList
  uint8_t rows;  // likewise
  int16_t count;
  DrawRowsFn draw_rows;  // likewise
  Window* window;
  ScrollBar bar;
  int16_t current;
  int16_t first;
};

constexpr int LIST_CHOSEN = -1;  // ListKey: an item was double-clicked

// The list subwindow rows x cols at (row, col) of owner, framed in the
// owner, with the bar in the frame's right column. 0 when a window cannot be
// made (nothing kept), else 1.
int CreateList(ListWindow* list, Window* owner, int row, int col, uint8_t fg, uint8_t bg, int current, int count);
void DeleteList(ListWindow* list);
void SetListCurrent(ListWindow* list, int i);
void SetListCount(ListWindow* list, int n);
void RedrawListItem(ListWindow* list, int i);
// Offers a KeyCode or a mouse press or wheel notch (-1): 1 handled,
// LIST_CHOSEN for a double click on an item, 0 not the list's. Wheel notches
// (a wait with INPUT_WHEEL) are always taken and scroll the list when the
// pointer is over it.
int ListKey(ListWindow* list, int key);

}  // namespace quav
