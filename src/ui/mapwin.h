// mapwin: what the windows over the song's maps and regions share (Tempo
// Map, Meter Map, Region memory): a framed window at the top of the screen
// with an optional title in its top border, a heading, a list of entries
// with its scroll bar and a set of buttons; the input step that leaves list
// keys to the list and turns button clicks into their letters; and the hooks
// through which these windows have the current view follow what they
// changed, installed at start-up. Foreground only.
#pragma once

#include "screen/window.h"
#include "ui/button.h"
#include "ui/listwin.h"

namespace quav {

struct MapWindowHooks {
  void (*refresh_view)();          // song data changed
  void (*refresh_view_for_now)();  // Now moved
};
// Null members do nothing.
void SetMapWindowHooks(const MapWindowHooks& hooks);
MapWindowHooks InstalledMapWindowHooks();
void MapRefreshView();
void MapRefreshViewForNow();

struct MapFrameLayout {
  int rows, cols, left;  // the window, on screen row 0
  const char* title;     // in the top border; null for none
  const char* heading;   // at row 1, column 2
  int list_row, list_rows, list_cols;  // the list at (list_row, 2)
  DrawRowsFn draw_rows;
};

struct MapFrame {
  Window* window = nullptr;
  ListWindow list{};
  Button* buttons = nullptr;
  int button_count = 0;
};

// Makes and draws the window, its list (count items, current selected) and
// its buttons in the dialog colours, and takes keys and left presses. 0 when
// a window cannot be made (nothing kept; the caller reports), else 1.
int OpenMapFrame(MapFrame* f, const MapFrameLayout& layout, Button* buttons, int button_count, int count,
                 int current);
// Frees the window, gives back the input mask and redraws the screen.
void CloseMapFrame(MapFrame* f);

// Waits for the next input. 0 when the list took it (a list key, a click on
// the list); the Enter key for a double click on an item; the upper-case
// letter of a clicked button; otherwise the key, letters in upper case (-1
// for a mouse press elsewhere).
int MapFrameInput(MapFrame* f);

// The Delete button of a map window: refused ("Cannot delete." / refusal)
// while the map holds a single entry; else entry `selected` goes through
// remove (which keeps the map's derived values right), the entry that takes
// its place is selected and the work is marked changed.
void DeleteMapEntry(MapFrame* f, int count, int selected, const char* refusal, bool (*remove)(int));

// The window row the list's item i is drawn on, or -1 when it is not shown.
int MapListRow(const MapFrame& f, int i);

}  // namespace quav
