/*
 * Runs the common frame of the map windows: opening it, reading its input, deleting an entry and
 * closing it. OpenMapFrame builds window, list and buttons in that order and undoes the finished
 * ones if a later one fails; CloseMapFrame reverses a successful open. In between, MapFrameInput
 * offers input to the list before the buttons. The refresh hooks are one shared set, separate from
 * any frame.
 */
#include "ui/mapwin.h"

#include <cctype>
#include <cstring>

#include "screen/keyboard.h"
#include "song/status_hook.h"
#include "ui/errbox.h"
#include "ui/colors.h"

namespace quav {
namespace {

MapWindowHooks hooks{};

constexpr int LIST_COL = 2;
constexpr char TITLE_LEFT = static_cast<char>(0xB5);   // the border's joins around the title
constexpr char TITLE_RIGHT = static_cast<char>(0xC6);

// toupper gets plain ASCII only; extended keys and the mouse's -1 pass unchanged.
int Upper(int key) { return key > 0 && key < 128 ? std::toupper(key) : key; }

}  // namespace

void SetMapWindowHooks(const MapWindowHooks& h) { hooks = h; }
// Returned by value, so a caller can keep the set and install it again later.
MapWindowHooks InstalledMapWindowHooks() { return hooks; }
void MapRefreshView() {
  if (hooks.refresh_view) hooks.refresh_view();
}
void MapRefreshViewForNow() {
  if (hooks.refresh_view_for_now) hooks.refresh_view_for_now();
}

int OpenMapFrame(MapFrame* f, const MapFrameLayout& layout, Button* buttons, int button_count, int count,
                 int current) {
  const ColorSet& c = screen_colors[COLORS_DIALOG];
  f->buttons = buttons;
  f->button_count = button_count;
  f->list = ListWindow{};
  f->list.rows = static_cast<uint8_t>(layout.list_rows);
  f->list.cols = static_cast<uint8_t>(layout.list_cols);
  f->list.draw_rows = layout.draw_rows;
  f->window = NewWindow(layout.rows, layout.cols, 0, layout.left);
  if (!f->window) return 0;
  Window* w = f->window;
  w->flags = static_cast<uint8_t>((w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
  SetColors(w, c.fg, c.bg);
  ClearWindow(w);
  BoxWindow(w, "d", ' ');
  if (layout.title) {
    const int len = static_cast<int>(std::strlen(layout.title));
    // Centres the title with a join on each side: 40 columns and 9 characters put the joins at 15
    // and 25.
    MoveCursor(w, 0, layout.cols / 2 - len / 2 - 1);
    PutRawChar(w, TITLE_LEFT);
    PutRawString(w, layout.title);
    PutRawChar(w, TITLE_RIGHT);
  }
  WindowPrintfAt(w, 1, 2, "%s", layout.heading);
  // This already calls draw_rows, so the entries must be ready before the frame is opened.
  if (!CreateList(&f->list, w, layout.list_row, LIST_COL, c.fg, c.bg, current, count)) {
    DeleteWindow(w);
    f->window = nullptr;
    return 0;
  }
  if (!CreateButtons(w, buttons, button_count, c.hot, c.fg)) {
    DeleteList(&f->list);
    DeleteWindow(w);
    f->window = nullptr;
    return 0;
  }
  RefreshWindow(w);
  // Pushed after the last step that can fail, so the error returns have no mask to pop.
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  return 1;
}

void CloseMapFrame(MapFrame* f) {
  // A failed open leaves window null, and closing then does nothing.
  if (!f->window) return;
  PopInputMask();
  DeleteButtons(f->buttons, f->button_count);
  DeleteList(&f->list);
  DeleteWindow(f->window);
  f->window = nullptr;
  RedrawScreen();
}

int MapFrameInput(MapFrame* f) {
  const int input = WaitInput();
  const int taken = ListKey(&f->list, input);
  // Tested before the general case, as LIST_CHOSEN is also nonzero.
  if (taken == LIST_CHOSEN) return KEY_ENTER;
  if (taken) return 0;
  if (input == INPUT_MOUSE) {
    const int code = ButtonClick(f->buttons, f->button_count);
    return code ? Upper(code) : INPUT_MOUSE;
  }
  ButtonKey(input, f->buttons, f->button_count);
  return Upper(input);
}

void DeleteMapEntry(MapFrame* f, int count, int selected, const char* refusal, bool (*remove)(int)) {
  if (count <= 1) {
    ShowError("Cannot delete.", refusal);
    return;
  }
  if (!remove(selected)) return;
  // Runs after remove, because it redraws from the map's data. Deleting entry 4 of 5 leaves count
  // 4, and SetListCurrent then limits the selection to 3.
  SetListCount(&f->list, count - 1);
  SetListCurrent(&f->list, selected);
  MarkWorkChanged();
}

int MapListRow(const MapFrame& f, int i) {
  // Counted from the list's own top row: with first 5 and 10 rows, item 7 gives 2 and item 15
  // gives -1.
  const int r = i - f.list.first;
  return r >= 0 && r < f.list.rows ? r : -1;
}

}  // namespace quav
