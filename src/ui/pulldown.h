// pulldown: the menu bar on the top screen row, its eight drop-down menus and
// the entries that lead to every command.
//
// The tree (titles, labels, hot letters, accelerator keys and their labels,
// the "..." marks) is fixed in pulldown.cpp. Only three things change at run
// time: each entry's `enabled` flag and check mark (recomputed by the command
// loop before every key), and its `handler`, which the module that owns the
// command installs with SetMenuHandler at start-up. An entry whose handler is
// not installed stays listed and is drawn as disabled; choosing it, from its
// box or by hot letter, beeps. Columns and rows are 0-based screen cells. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

using MenuHandler = void (*)();

// MenuItem::flags
constexpr uint8_t MENU_DIALOG = 0x01;  // label shown with "..." (opens a dialog)
constexpr uint8_t MENU_CHECK = 0x02;   // check mark shown

constexpr int16_t NO_KEY = -1;  // MenuItem::key_code of an entry without accelerator

struct MenuItem {
  const char* label;      // a label starting with "-" is a separator line
  int16_t hot_index;      // index of the hot letter in label
  const char* key_label;  // accelerator text, "" for none
  int16_t key_code;       // accelerator KeyCode, NO_KEY for none
  uint8_t flags;          // MENU_DIALOG | MENU_CHECK
  MenuHandler handler;    // null: the command is not part of the program yet
  uint8_t enabled;        // non-zero: the entry can be chosen
};

struct Menu {
  const char* title;  // first letter is the menu's hot letter
  MenuItem* items;
  uint8_t item_count;
  uint8_t column;  // the title's column on the bar
};

struct MenuBar {
  Menu* menus;
  uint8_t menu_count;
  uint8_t run_handler;  // 1: OpenMenu also runs the chosen entry's handler
  uint8_t hot_fg;       // hot letters
  uint8_t fg;
  uint8_t bg;
  Window* bar_window;  // set by DrawMenuBar
};

// The program's bar, in bar order.
enum MenuIndex : int {
  MENU_FILE = 0,
  MENU_REALTIME,
  MENU_MARK,
  MENU_GOTO,
  MENU_EDIT,
  MENU_TRACK,
  MENU_VIEW,
  MENU_SETTINGS,
  MENU_COUNT
};

// Entry indexes inside each menu (separators count).
enum FileItem : int {
  FILE_NEW = 0, FILE_LOAD, FILE_SAVE, FILE_SAVE_AS, FILE_MERGE, FILE_EXTRACT,
  FILE_DRIVE = 7, FILE_RENAME, FILE_ERASE, FILE_SHELL, FILE_QUIT
};
enum RealtimeItem : int {
  RT_RECORD = 0, RT_REWIND_RECORD, RT_PUNCH, RT_STEP_RECORD,
  RT_PLAY = 5, RT_REWIND_PLAY, RT_AUTO_SHUTTLE, RT_CHASE,
  RT_TEMPO_OFFSET_1 = 10, RT_TEMPO_OFFSET_2, RT_TEMPO_OFFSET_3
};
enum MarkItem : int {
  MARK_FROM_VALUE = 0, MARK_THRU_VALUE,
  MARK_FROM_NOW = 3, MARK_THRU_NOW,
  MARK_FROM_START = 6, MARK_THRU_END,
  MARK_REGION_MEMORY = 9
};
enum GotoItem : int {
  GOTO_TIME = 0, GOTO_FROM, GOTO_THRU,
  GOTO_BEGINNING = 4, GOTO_END, GOTO_PREVIOUS_MEASURE, GOTO_NEXT_MEASURE,
  GOTO_SEARCH = 9, GOTO_SEARCH_AGAIN
};
enum EditItem : int {
  EDIT_UNDO = 0,
  EDIT_COPY = 2, EDIT_CUT, EDIT_PASTE, EDIT_PASTE_ONE,
  EDIT_QUANTIZE = 7, EDIT_INTERPOLATE, EDIT_LENGTH, EDIT_SLIDE, EDIT_RETROGRADE,
  EDIT_PITCH_TRANSPOSE, EDIT_VELOCITY_SCALE, EDIT_CONTROLLER_FILL
};
enum TrackItem : int {
  TRK_NAME = 0, TRK_NAME2, TRK_ACTIVE, TRK_ARCHIVE, TRK_LOOP,
  TRK_PITCH_TRANSPOSE, TRK_VELOCITY_TRANSPOSE, TRK_PORT, TRK_FORCE_CHANNEL,
  TRK_CLONE = 10, TRK_KILL, TRK_WIPE,
  TRK_SORT = 14
};
enum ViewItem : int {
  VIEWMENU_TRACKS = 0, VIEWMENU_EVENTS, VIEWMENU_MEASURES, VIEWMENU_NOTES,
  VIEWMENU_COMMENTS = 5, VIEWMENU_SYSX, VIEWMENU_TEMPO_MAP, VIEWMENU_METER_MAP
};
enum SettingsItem : int {
  SET_TEMPO = 0, SET_CLOCK, SET_METRONOME,
  SET_MIDI_IN = 4, SET_MIDI_OUT, SET_RECORD_FILTER, SET_CHANNEL_TABLE,
  SET_KEY_SIGNATURE = 9, SET_METER, SET_TIME_FORMAT,
  SET_AUTO_SAVE = 13, SET_SWITCH_BOX
};

// The program's bar (run_handler = 1).
extern MenuBar menu_bar;

// Installs the command of one entry of menu_bar (null takes it out again);
// 0 for an index out of range or a separator, else 1. Start-up, once per
// command, from the module that owns it.
int SetMenuHandler(int menu_index, int item_index, MenuHandler handler);
// menu_bar back to how the program starts: no handlers, no check marks, only
// the Mark, View and Switch box entries enabled, the plain "Undo" label (tests).
void ResetMenuBar();

// Creates the 1 x 80 bar Window at row, draws the titles, sets
// WIN_KEEP_CURSOR; does not refresh. 0 when the Window cannot be made.
int DrawMenuBar(MenuBar& bar, int row);
// Opens the menu of letter key (either case), or the one under the mouse
// for key -1 after a left-button press, and navigates until an entry is
// chosen or the menus are left. Gives menu index x 256 + entry index, or -1.
int OpenMenu(MenuBar& bar, int key);
// One menu's box: the chosen entry index, -1 leave, -2 next menu, -3
// previous menu, -4 the menu under the pointer.
int PullDown(MenuBar& bar, int menu_index, bool by_mouse);
// Runs the handler of the first enabled entry (bar order, then entry order)
// with this accelerator and a handler. 1 if one ran, else 0.
int DispatchMenuKey(MenuBar& bar, int key);
// 0 for an index out of range, else 1.
int SetMenuCheck(MenuBar& bar, int menu_index, int item_index, bool on);
int MenuAtColumn(const MenuBar& bar, int column);

// The entry last chosen or run; none (null / -1) after a menu is left
// without a choice.
MenuBar* CurrentMenuBar();
const char* CurrentMenuTitle();
const char* CurrentItemLabel();
int CurrentMenuIndex();
int CurrentItemIndex();

// Alt-letter and Alt-digit KeyCodes to the upper-case letter or digit; any
// other KeyCode unchanged.
int AltKeyToLetter(int key);
bool IsAltKey(int key);

}  // namespace quav
