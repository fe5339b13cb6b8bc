/*
 * Owns the header and view windows that the views draw into, and turns vertical drags into value
 * steps. Creation publishes both pointers together, so they are either both set or both null, and
 * the drawing code has to allow for null before creation and after deletion.
 */
#include "views/view_window.h"

#include <initializer_list>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/colors.h"

namespace quav {
namespace {

Window* view_win = nullptr;
Window* header_win = nullptr;

}  // namespace

int CreateViewWindows() {
  // A repeated call succeeds and leaves the existing windows untouched.
  if (view_win) return 1;
  Window* header = NewWindow(1, VIEW_WINDOW_COLS, VIEW_HEADER_ROW, VIEW_WINDOW_LEFT);
  Window* view = header ? NewWindow(VIEW_WINDOW_ROWS, VIEW_WINDOW_COLS, VIEW_WINDOW_TOP, VIEW_WINDOW_LEFT) : nullptr;
  if (!view) {
    // The header may exist although the view failed; it is freed so that nothing is kept.
    if (header) DeleteWindow(header);
    return 0;
  }
  if (Window* root = RootWindow()) {
    const ColorSet& frame = screen_colors[COLORS_FRAME];
    SetColors(root, frame.fg, frame.bg);
    ClearWindow(root);
  }
  const ColorSet& c = screen_colors[COLORS_VIEW];
  for (Window* w : {header, view}) {
    w->flags = static_cast<uint8_t>((w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
    SetColors(w, c.fg, c.bg);
    ClearWindow(w);
  }
  header_win = header;
  view_win = view;
  return 1;
}

Window* ViewWindow() { return view_win; }
Window* ViewHeaderWindow() { return header_win; }

void DeleteViewWindows() {
  if (view_win) DeleteWindow(view_win);
  if (header_win) DeleteWindow(header_win);
  view_win = header_win = nullptr;
}

void DrawViewHeader(const char* text) {
  Window* h = header_win;
  if (!h) return;
  const ColorSet& c = screen_colors[COLORS_VIEW];
  SetColors(h, c.fg, c.bg);
  ClearWindow(h);
  WindowPrintfAt(h, 0, 0, "%s", text);
}

void DragStepsCell(void (*step)(int key)) {
  // The pointer's screen row, so that it is followed outside the view too.
  int last = MouseRowIn(RootWindow(), 1);
  while (MouseButtonDown(0)) {
    const int now = MouseRowIn(RootWindow(), 1);
    // One step per observed change, however far the pointer jumped: from row 10 to row 7 gives a
    // single '+'.
    if (now >= 0 && last >= 0 && now != last) step(now < last ? '+' : '-');
    if (now >= 0) last = now;
    PumpInput(10);
  }
}

}  // namespace quav
