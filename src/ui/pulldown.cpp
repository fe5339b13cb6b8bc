/*
 * Drives a bar of drop-down menus from tables of entries. OpenMenu highlights a title and calls
 * PullDown in a loop; PullDown puts up one box, lets Navigate read input until something is
 * decided, and gives back an entry index or a negative code that ends the loop or moves it to
 * another menu. The choice is kept in one file-wide selection, written before a handler runs so
 * that the handler can ask which entry started it. DispatchMenuKey reaches the same handlers
 * straight from an accelerator key, without a box. DrawMenuBar must have succeeded before OpenMenu
 * draws titles.
 */
#include "ui/pulldown.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/timer.h"
#include "platform/report.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/help_topic.h"

namespace quav {
namespace {

// Takes the first exact match, and case counts: 'A' in "Save As" gives 5, not the small letter at
// 1.
constexpr int16_t HotIndex(const char* label, char hot) {
  for (int16_t i = 0; label[i]; ++i) {
    if (label[i] == hot) return i;
  }
  throw "hot letter not in label";  // a compile-time error in the tables below
}

constexpr MenuItem Entry(const char* label, char hot, uint8_t flags = 0, const char* key_label = "",
                         int16_t key = NO_KEY) {
  return MenuItem{label, HotIndex(label, hot), key_label, key, flags, nullptr, 0};
}
constexpr MenuItem Dialog(const char* label, char hot, const char* key_label = "", int16_t key = NO_KEY) {
  return Entry(label, hot, MENU_DIALOG, key_label, key);
}
constexpr MenuItem Key(const char* label, char hot, const char* key_label, int16_t key) {
  return Entry(label, hot, 0, key_label, key);
}
constexpr MenuItem Separator() { return MenuItem{"-", 0, "", NO_KEY, 0, nullptr, 0}; }

// Shared by the table and SetInitialStates, which puts it back. hot_index stays 0, so any other
// label put on this entry is picked by its own first letter.
constexpr const char* UNDO_LABEL = "Undo";

// Entry order must match the FileItem enum, separators counted: the separator is 6, so Drive is 7.
// The tables are not const because enabled, flags and handler change at run time.
constinit MenuItem file_items[] = {
    Entry("New", 'N'),       Dialog("Load", 'L'),   Entry("Save", 'S'),   Dialog("Save As", 'A'),
    Dialog("Merge", 'M'),    Dialog("Extract", 'x'), Separator(),         Dialog("Drive", 'D'),
    Dialog("Rename", 'R'),   Dialog("Erase", 'E'),  Entry("Shell", 'h'),  Entry("Quit", 'Q'),
};

// The tempo offsets use the plain characters '1' to '3' as accelerators, so in the open box they
// are matched by the accelerator scan before hot letters are tried.
constinit MenuItem realtime_items[] = {
    Key("Record", 'R', "F3", KeyF(3)),
    Key("Rewind & record", 'e', "Ctrl-F3", KeyCtrlF(3)),
    Dialog("Punch-in values", 'u', "Alt-F3", KeyAltF(3)),
    Dialog("Step record", 't', "Sh-F3", KeyShiftF(3)),
    Separator(),
    Key("Play", 'P', "F4", KeyF(4)),
    Key("Rewind & play", 'w', "Ctrl-F4", KeyCtrlF(4)),
    Dialog("Auto-shuttle", 'A', "Alt-F4", KeyAltF(4)),
    Dialog("Chase mode", 'C', "Sh-F4", KeyShiftF(4)),
    Separator(),
    Key("Tempo offset 1", '1', "1", '1'),
    Key("Tempo offset 2", '2', "2", '2'),
    Key("Tempo offset 3", '3', "3", '3'),
};

constinit MenuItem mark_items[] = {
    Dialog("From value", 'F', "Alt-F9", KeyAltF(9)),
    Dialog("Thru value", 'T', "Alt-F10", KeyAltF(10)),
    Separator(),
    Key("From = Now", 'r', "F9", KeyF(9)),
    Key("Thru = Now", 'h', "F10", KeyF(10)),
    Separator(),
    Key("From = start", 's', "Ctrl-F9", KeyCtrlF(9)),
    Key("Thru = end", 'e', "Ctrl-F10", KeyCtrlF(10)),
    Separator(),
    Dialog("Region memory", 'm', "Sh-F5", KeyShiftF(5)),
};

constinit MenuItem goto_items[] = {
    Dialog("Time", 'T', "F5", KeyF(5)),
    Key("From", 'F', "F7", KeyF(7)),
    Key("Thru", 'u', "F8", KeyF(8)),
    Separator(),
    Key("Beginning", 'B', "Ctrl-Home", KEY_CTRL_HOME),
    Key("End", 'E', "Ctrl-End", KEY_CTRL_END),
    Key("Previous measure", 'P', "Ctrl-PgUp", KEY_CTRL_PGUP),
    Key("Next measure", 'N', "Ctrl-PgDn", KEY_CTRL_PGDN),
    Separator(),
    Dialog("Search", 'S'),
    Dialog("Search Again", 'A', "Alt-F5", KeyAltF(5)),
};

constinit MenuItem edit_items[] = {
    Key(UNDO_LABEL, 'U', "Alt-F1", KeyAltF(1)),
    Separator(),
    Dialog("Copy", 'y', "F2", KeyF(2)),
    Dialog("Cut", 'C', "Ctrl-F2", KeyCtrlF(2)),
    Dialog("Paste", 'P', "Sh-F2", KeyShiftF(2)),
    Dialog("Paste to One track", 'O', "Alt-F2", KeyAltF(2)),
    Separator(),
    Dialog("Quantize", 'Q'),
    Dialog("Interpolate", 'I'),
    Dialog("Length", 'L'),
    Dialog("Slide", 'S'),
    Dialog("Retrograde", 'R'),
    Dialog("Pitch transpose", 't'),
    Dialog("Velocity scale", 'V'),
    Dialog("Controller fill", 'n'),
};

constinit MenuItem track_items[] = {
    Dialog("Name", 'N'),
    Dialog("Name2", '2'),
    Entry("Active", 'A'),
    Entry("Archive", 'i'),
    Entry("Loop", 'L'),
    Dialog("Pitch transpose", 'P'),
    Dialog("Velocity transpose", 'V'),
    Dialog("Port", 'r'),
    Dialog("Force MIDI channel", 'F'),
    Separator(),
    Dialog("Clone", 'C'),
    Dialog("Kill", 'K'),
    Dialog("Wipe", 'W'),
    Separator(),
    Dialog("Sort", 'S'),
};

constinit MenuItem view_items[] = {
    Key("Tracks", 'T', "F6", KeyF(6)),
    Key("Events", 'E', "Ctrl-F6", KeyCtrlF(6)),
    Key("Measures", 'M', "Sh-F6", KeyShiftF(6)),
    Key("Notes", 'N', "Alt-F6", KeyAltF(6)),
    Separator(),
    Dialog("Comments", 'C'),
    Dialog("System Exclusive", 'x'),
    Dialog("Tempo Map", 'p'),
    Dialog("Meter Map", 'r'),
};

constinit MenuItem settings_items[] = {
    Dialog("Tempo", 'T', "Ctrl-F5", KeyCtrlF(5)),
    Dialog("Clock", 'C'),
    Dialog("Metronome", 'M'),
    Separator(),
    Dialog("MIDI In", 'I'),
    Dialog("MIDI Out", 'O'),
    Dialog("Record filter", 'R'),
    Dialog("Channel table", 'h'),
    Separator(),
    Dialog("Key signature", 'K'),
    Dialog("Meter", 'e'),
    Dialog("Time format", 'f'),
    Separator(),
    Dialog("Auto-Save", 'A'),
    Dialog("Switch box", 'w', "Ctrl-W", KeyCtrl('W')),
};

template <size_t N>
constexpr uint8_t Count(const MenuItem (&)[N]) {
  // item_count is a uint8_t, so a longer table would be cut off without this check.
  static_assert(N < 256);
  return static_cast<uint8_t>(N);
}

// Order must match MenuIndex. Each column is the previous column plus its title's length plus a
// gap of 2: Realtime is at 8, 8 letters long, so Mark is at 18. MenuAtColumn relies on the columns
// rising.
Menu menus[MENU_COUNT] = {
    {"File", file_items, Count(file_items), 2},
    {"Realtime", realtime_items, Count(realtime_items), 8},
    {"Mark", mark_items, Count(mark_items), 18},
    {"Goto", goto_items, Count(goto_items), 24},
    {"Edit", edit_items, Count(edit_items), 30},
    {"Track", track_items, Count(track_items), 36},
    {"View", view_items, Count(view_items), 43},
    {"Settings", settings_items, Count(settings_items), 49},
};

// Until the command loop first recomputes them only Mark, View and the
// Switch box (which no rule of the command loop ever changes) can be used.
void SetInitialStates() {
  for (int m = 0; m < MENU_COUNT; ++m) {
    for (int i = 0; i < menus[m].item_count; ++i) {
      MenuItem& it = menus[m].items[i];
      it.enabled = (m == MENU_MARK || m == MENU_VIEW) ? 1 : 0;
      // Only the check mark goes; MENU_DIALOG is part of the fixed table and is needed for the
      // "...".
      it.flags = static_cast<uint8_t>(it.flags & ~MENU_CHECK);
    }
  }
  settings_items[SET_SWITCH_BOX].enabled = 1;
  edit_items[EDIT_UNDO].label = UNDO_LABEL;
}

// The constructor of this one object sets the entry states during program start-up, before main.
// The item tables are constinit and menus is defined above, so both are filled by then.
struct StartStates {
  StartStates() { SetInitialStates(); }
} start_states;

// The three fields are set together: the Current functions test only bar before using menu and
// item as indexes.
struct Selection {
  MenuBar* bar = nullptr;
  int menu = -1;
  int item = -1;
};
Selection selection;

bool IsSeparator(const MenuItem& it) { return it.label[0] == '-'; }
bool Choosable(const MenuItem& it) { return it.enabled && !IsSeparator(it); }

int Upper(int c) { return std::toupper(static_cast<unsigned char>(c)); }

// Title of menu m on the bar: highlighted in reverse, else the first letter
// in the hot colour.
void DrawTitle(MenuBar& bar, int m, bool highlighted) {
  Window* w = bar.bar_window;
  const Menu& menu = bar.menus[m];
  MoveCursor(w, 0, menu.column);
  if (highlighted) {
    SetColors(w, bar.bg, bar.fg);
    PutRawString(w, menu.title);
  } else {
    SetColors(w, bar.hot_fg, bar.bg);
    PutRawChar(w, menu.title[0]);
    SetColors(w, bar.fg, bar.bg);
    PutRawString(w, menu.title + 1);
  }
  SetColors(w, bar.fg, bar.bg);
}

struct BoxLayout {
  int label_width;  // L: longest label, "..." included
  int key_width;    // K: longest key label
  int width;
  int height;
  int left;
  int top;
};

// Measures the box from its longest label and key label. Realtime has "Punch-in values..." (18)
// and "Ctrl-F3" (7), so it is 18 + 7 + 6 = 31 wide, and its 13 entries plus two border rows make
// it 15 high.
BoxLayout LayOut(const MenuBar& bar, int m) {
  const Menu& menu = bar.menus[m];
  BoxLayout b{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < menu.item_count; ++i) {
    const MenuItem& it = menu.items[i];
    int len = static_cast<int>(std::strlen(it.label)) + ((it.flags & MENU_DIALOG) ? 3 : 0);
    if (len > b.label_width) b.label_width = len;
    int klen = static_cast<int>(std::strlen(it.key_label));
    if (klen > b.key_width) b.key_width = klen;
  }
  // The 6 are two border columns, the check mark column and three blanks between label and key
  // label.
  b.width = b.label_width + b.key_width + 6;
  b.height = menu.item_count + 2;
  // A box that would reach the right screen edge is moved left so that one column stays free
  // beside it. Settings needs 49 + 29 = 78 columns and keeps its place.
  b.left = menu.column + b.width >= SCREEN_COLS ? SCREEN_COLS - b.width - 1 : menu.column;
  // The box hangs directly below the bar; without a bar window the bar is taken to be on row 0.
  b.top = (bar.bar_window ? bar.bar_window->top : 0) + 1;
  return b;
}

// Owns the window of one open box and deletes it when it goes out of scope, so copying is
// forbidden: two owners would delete the same window. Create is separate from the constructor
// because it can fail; after a failure the drawing methods must not be called, as box_ is still
// null.
class DropDown {
 public:
  DropDown(MenuBar& bar, int m) : bar_(bar), menu_(bar.menus[m]), layout_(LayOut(bar, m)) {}

  bool Create() {
    box_ = NewWindow(layout_.height, layout_.width, layout_.top, layout_.left);
    if (!box_) return false;
    box_->flags |= WIN_KEEP_CURSOR;
    SetColors(box_, bar_.fg, bar_.bg);
    ClearWindow(box_);
    for (int i = 0; i < menu_.item_count; ++i) DrawEntry(i, false);
    Frame();
    return true;
  }
  ~DropDown() {
    if (box_) DeleteWindow(box_);
  }
  DropDown(const DropDown&) = delete;
  DropDown& operator=(const DropDown&) = delete;

  // Draws entry i on row i + 1, below the top border. Callers follow it with Frame, which
  // refreshes the window.
  void DrawEntry(int i, bool highlighted) {
    const MenuItem& it = menu_.items[i];
    const int row = i + 1;
    SetColors(box_, bar_.fg, bar_.bg);
    if (IsSeparator(it)) {
      // The line runs up to last_col, over the border's place; Frame draws the border again
      // afterwards.
      for (int c = 1; c <= box_->last_col; ++c) {
        MoveCursor(box_, row, c);
        PutRawChar(box_, static_cast<char>(196));
      }
      return;
    }
    if (highlighted) SetColors(box_, bar_.bg, bar_.fg);
    MoveCursor(box_, row, 1);
    ClearToEndOfLine(box_);
    PutRawChar(box_, (it.flags & MENU_CHECK) ? static_cast<char>(251) : ' ');
    PutRawString(box_, it.label);
    if (it.flags & MENU_DIALOG) PutRawString(box_, "...");
    if (it.key_code != NO_KEY) {
      // Label cells start at column 2, so column label_width + 5 leaves three blanks after the
      // longest one. In Realtime the key labels start at 23 and end at 29 at most, just inside the
      // border at 30.
      MoveCursor(box_, row, layout_.label_width + 5);
      PutRawString(box_, it.key_label);
    }
    // An entry whose command is not part of the program yet looks disabled.
    const bool usable = it.enabled && (it.handler || !bar_.run_handler);
    if (usable && !highlighted) {
      SetColors(box_, bar_.hot_fg, bar_.bg);
      // Letter k of the label is in column k + 2, after the border and the check mark: the 'x' of
      // Extract, index 1, is rewritten in column 3.
      MoveCursor(box_, row, it.hot_index + 2);
      PutRawChar(box_, it.label[it.hot_index]);
    }
    SetColors(box_, bar_.fg, bar_.bg);
  }

  void Frame() {
    SetColors(box_, bar_.fg, bar_.bg);
    BoxWindow(box_, "s", ' ');
    RefreshWindow(box_);
  }

  // The entry on the pointer's row, or -1 (also when outside the box).
  int EntryUnderPointer() const {
    int row = MouseRowIn(box_, 1);
    if (row < 0 || MouseColumnIn(box_, 0) < 0) return -1;
    // Row 0 is the top border, so row 1 is entry 0. The two border rows become -1 and item_count
    // and fail the range test below.
    int i = row - 1;
    if (i < 0 || i >= menu_.item_count || !Choosable(menu_.items[i])) return -1;
    return i;
  }
  bool PointerInBox() const { return MouseRowIn(box_, 1) >= 0 && MouseColumnIn(box_, 0) >= 0; }

 private:
  MenuBar& bar_;
  const Menu& menu_;
  BoxLayout layout_;
  Window* box_ = nullptr;
};

// Swaps the topmost help topic instead of adding one, so PullDown must have pushed a topic first
// and pops just one at the end. With Save As highlighted in File the topic is "File Save As".
void TopicFor(const Menu& menu, int highlighted) {
  PopHelpTopic();
  if (highlighted < 0) {
    PushHelpTopic(menu.title);
    return;
  }
  std::string topic = std::string(menu.title) + " " + menu.items[highlighted].label;
  PushHelpTopic(topic.c_str());
}

// The next choosable entry after `from` in direction step, wrapping; -1 if
// the menu has none.
int NextChoosable(const Menu& menu, int from, int step) {
  const int n = menu.item_count;
  int i = from;
  // n tries are enough to visit each entry once. The last one comes back to `from`, so a lone
  // choosable entry that is already highlighted is found again.
  for (int tries = 0; tries < n; ++tries) {
    if (i < 0) {
      i = step > 0 ? 0 : n - 1;
    } else {
      // Adding n keeps the remainder from going negative: step -1 from entry 0 of 12 gives 11.
      i = (i + step + n) % n;
    }
    if (Choosable(menu.items[i])) return i;
  }
  return -1;
}

// Looks below the highlight first, then from the top down to just above it, so entries sharing a
// letter are taken in turn. With no highlight (-1) the first loop covers the whole menu. letter
// must already be upper case.
int HotLetterMatch(const Menu& menu, int highlighted, int letter) {
  auto matches = [&](int i) {
    const MenuItem& it = menu.items[i];
    return Choosable(it) && Upper(it.label[it.hot_index]) == letter;
  };
  for (int i = highlighted + 1; i < menu.item_count; ++i) {
    if (matches(i)) return i;
  }
  for (int i = 0; i < highlighted; ++i) {
    if (matches(i)) return i;
  }
  return -1;
}

int Navigate(MenuBar& bar, int m, DropDown& box) {
  const Menu& menu = bar.menus[m];
  int hi = -1;
  for (;;) {
    // Alt-letters become plain letters here, so inside the box Alt with a hot letter works like
    // the letter alone.
    const int key = AltKeyToLetter(WaitInput());
    int result = -5;  // -5: stay in the box
    bool redraw = false;
    if (key == KEY_ESCAPE) {
      result = -1;
    } else if (key == KEY_LEFT) {
      result = -3;
    } else if (key == KEY_RIGHT) {
      result = -2;
    } else if (key == KEY_ENTER) {
      if (hi < 0) {
        result = -1;
      } else if (Choosable(menu.items[hi])) {
        result = hi;
      } else {
        Beep();
      }
    } else if (key == KEY_DOWN || key == KEY_UP || key == INPUT_MOUSE) {
      // The old highlight must be wiped before hi changes; the new one is drawn at the end of the
      // round.
      if (hi >= 0) box.DrawEntry(hi, false);
      redraw = true;
      if (key == KEY_DOWN) {
        hi = NextChoosable(menu, hi, 1);
      } else if (key == KEY_UP) {
        hi = NextChoosable(menu, hi, -1);
      } else if (LastInputSource() == INPUT_LEFT_UP) {
        hi = box.EntryUnderPointer();
        // Releasing the button decides: the entry under the pointer is chosen, or the menu is
        // left. Movement alone only shifts the highlight, so press, drag and release choose in one
        // gesture.
        result = hi >= 0 ? hi : -1;
      } else if (box.PointerInBox()) {
        hi = box.EntryUnderPointer();
      } else {
        hi = -1;
        int col = MouseColumnIn(bar.bar_window, 0);
        // Over another title the box gives way to that menu. The menu's own title is excluded, or
        // resting on it would close and reopen the same box.
        if (col >= 0 && MouseRowIn(bar.bar_window, 0) >= 0 && MenuAtColumn(bar, col) != m) result = -4;
      }
    } else {
      bool accelerator = false;
      for (int i = 0; i < menu.item_count && result == -5; ++i) {
        const MenuItem& it = menu.items[i];
        if (IsSeparator(it) || it.key_code != key) continue;
        // Records that a disabled entry has already beeped for this key, so that a function key
        // does not reach the last Beep as well.
        accelerator = true;
        if (it.enabled) {
          result = i;
        } else {
          Beep();
        }
      }
      // isalnum is defined only for unsigned char values and EOF, so extended key codes must be
      // kept out first.
      if (result == -5 && key > 0 && key < 0x100 && std::isalnum(key)) {
        int found = HotLetterMatch(menu, hi, Upper(key));
        if (found >= 0) {
          if (hi >= 0) box.DrawEntry(hi, false);
          hi = found;
          box.DrawEntry(hi, true);
          box.Frame();
          // A hot letter chooses at once; the highlight is drawn only to show what was picked.
          result = hi;
        } else {
          Beep();
        }
      } else if (result == -5 && !accelerator) {
        Beep();
      }
    }
    if (redraw && hi >= 0) {
      box.DrawEntry(hi, true);
      box.Frame();
    } else if (redraw) {
      box.Frame();
    }
    TopicFor(menu, hi);
    if (result != -5) return result;
  }
}

}  // namespace

MenuBar menu_bar = {menus, MENU_COUNT, 1, 15, 7, 0, nullptr};

// Leaves enabled alone, so an entry with a handler still cannot be chosen until that flag is set.
int SetMenuHandler(int menu_index, int item_index, MenuHandler handler) {
  if (menu_index < 0 || menu_index >= MENU_COUNT) return 0;
  Menu& menu = menus[menu_index];
  if (item_index < 0 || item_index >= menu.item_count || IsSeparator(menu.items[item_index])) return 0;
  menu.items[item_index].handler = handler;
  return 1;
}

void ResetMenuBar() {
  SetInitialStates();
  for (Menu& menu : menus) {
    for (int i = 0; i < menu.item_count; ++i) menu.items[i].handler = nullptr;
  }
  // Only the pointer is dropped; the window itself is not deleted here.
  menu_bar.bar_window = nullptr;
  selection = Selection{};
}

int DrawMenuBar(MenuBar& bar, int row) {
  Window* w = NewWindow(1, SCREEN_COLS, row, 0);
  if (!w) return 0;
  // Must be set before the loop, because DrawTitle writes through bar.bar_window.
  bar.bar_window = w;
  SetColors(w, bar.fg, bar.bg);
  ClearWindow(w);
  for (int m = 0; m < bar.menu_count; ++m) DrawTitle(bar, m, false);
  w->flags |= WIN_KEEP_CURSOR;
  return 1;
}

int PullDown(MenuBar& bar, int menu_index, bool by_mouse) {
  int result;
  {
    // The inner block ends the box's life before RedrawScreen, so the screen is repainted without
    // it.
    DropDown box(bar, menu_index);
    if (!box.Create()) {
      // Nothing has been pushed yet, so this way out has nothing to pop. The caller sees it as a
      // menu left without a choice.
      InternalError("pulldown", __LINE__, "Out of window memory");
      return -1;
    }
    PushHelpTopic(bar.menus[menu_index].title);
    PushInputMask();
    // Release and movement are let in only for a menu opened by mouse, where Navigate needs them
    // for dragging. The pushed mask gives the caller's own back afterwards.
    SetInputMask(by_mouse ? INPUT_KEY | INPUT_LEFT_UP | INPUT_MOVE : INPUT_KEY);
    result = Navigate(bar, menu_index, box);
    PopHelpTopic();
    PopInputMask();
  }  // the box is deleted here
  RedrawScreen();
  return result;
}

int OpenMenu(MenuBar& bar, int key) {
  int m = -1;
  if (key == INPUT_MOUSE) {
    if (LastInputSource() != INPUT_LEFT_DOWN || !bar.bar_window) return -1;
    int col = MouseColumnIn(bar.bar_window, 0);
    m = MenuAtColumn(bar, col < 0 ? 0 : col);
  } else {
    for (int i = 0; i < bar.menu_count && m < 0; ++i) {
      if (Upper(bar.menus[i].title[0]) == Upper(key)) m = i;
    }
    if (m < 0) return -1;
  }
  DrawTitle(bar, m, true);
  RefreshWindow(bar.bar_window);
  HideCursor();
  int result = -1;
  for (;;) {
    const int r = PullDown(bar, m, key == INPUT_MOUSE);
    DrawTitle(bar, m, false);
    if (r >= 0) {
      // The menu index goes above the low byte: End in Goto is 3 * 256 + 5 = 773. Count keeps
      // entry indexes below 256.
      result = m * 256 + r;
      selection = Selection{&bar, m, r};
      break;
    }
    if (r == -1) {
      selection = Selection{};
      break;
    }
    if (r == -2) {
      m = (m + 1) % bar.menu_count;
    } else if (r == -3) {
      // Adding menu_count first avoids a negative remainder: left of File (0) is (0 + 8 - 1) % 8 =
      // 7, Settings.
      m = (m + bar.menu_count - 1) % bar.menu_count;
    } else {
      int col = MouseColumnIn(bar.bar_window, 1);
      m = MenuAtColumn(bar, col < 0 ? 0 : col);
    }
    DrawTitle(bar, m, true);
    RefreshWindow(bar.bar_window);
  }
  ShowCursor();
  // By now the box is gone, the cursor is back and selection is set, so the handler starts on a
  // normal screen and may open windows of its own.
  if (result >= 0 && bar.run_handler) {
    const MenuItem& it = bar.menus[selection.menu].items[selection.item];
    if (it.enabled && it.handler) {
      it.handler();
    } else {
      Beep();  // a command that is not part of the program yet
    }
  }
  RefreshWindow(bar.bar_window);
  return result;
}

int DispatchMenuKey(MenuBar& bar, int key) {
  for (int m = 0; m < bar.menu_count; ++m) {
    Menu& menu = bar.menus[m];
    for (int i = 0; i < menu.item_count; ++i) {
      const MenuItem& it = menu.items[i];
      // The NO_KEY test matters because entries without an accelerator all hold -1, which is also
      // the mouse's key value. A disabled match is passed over and the search goes on.
      if (it.key_code == key && key != NO_KEY && it.enabled && it.handler && !IsSeparator(it)) {
        selection = Selection{&bar, m, i};
        it.handler();
        return 1;
      }
    }
  }
  return 0;
}

int SetMenuCheck(MenuBar& bar, int menu_index, int item_index, bool on) {
  if (menu_index < 0 || menu_index >= bar.menu_count) return 0;
  Menu& menu = bar.menus[menu_index];
  if (item_index < 0 || item_index >= menu.item_count) return 0;
  uint8_t& flags = menu.items[item_index].flags;
  // Changes the flag only; the mark shows when the box is next drawn.
  flags = static_cast<uint8_t>(on ? flags | MENU_CHECK : flags & ~MENU_CHECK);
  return 1;
}

// Gives the last menu whose title starts at or before the column, so gaps belong to the title on
// their left: column 20 is Mark (18), as Goto starts at 24. Columns before the first title give
// menu 0.
int MenuAtColumn(const MenuBar& bar, int column) {
  int found = 0;
  for (int m = 1; m < bar.menu_count; ++m) {
    if (bar.menus[m].column <= column) found = m;
  }
  return found;
}

MenuBar* CurrentMenuBar() { return selection.bar; }
const char* CurrentMenuTitle() { return selection.bar ? selection.bar->menus[selection.menu].title : nullptr; }
const char* CurrentItemLabel() {
  return selection.bar ? selection.bar->menus[selection.menu].items[selection.item].label : nullptr;
}
int CurrentMenuIndex() { return selection.menu; }
int CurrentItemIndex() { return selection.item; }

// Each range follows one keyboard row, so the offset into it indexes the row's string: 0x11F is
// the second key of the middle row, 'S'. Each string must be as long as its range.
int AltKeyToLetter(int key) {
  static constexpr char ROW_Q[] = "QWERTYUIOP";  // 0x110-0x119
  static constexpr char ROW_A[] = "ASDFGHJKL";   // 0x11E-0x126
  static constexpr char ROW_Z[] = "ZXCVBNM";     // 0x12C-0x132
  static constexpr char DIGITS[] = "1234567890"; // 0x178-0x181
  if (key >= 0x110 && key <= 0x119) return ROW_Q[key - 0x110];
  if (key >= 0x11E && key <= 0x126) return ROW_A[key - 0x11E];
  if (key >= 0x12C && key <= 0x132) return ROW_Z[key - 0x12C];
  if (key >= 0x178 && key <= 0x181) return DIGITS[key - 0x178];
  return key;
}

// Works because the converted codes are all 0x110 or higher and can never equal the character they
// turn into.
bool IsAltKey(int key) { return AltKeyToLetter(key) != key; }

}  // namespace quav
