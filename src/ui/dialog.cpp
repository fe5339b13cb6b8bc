/*
 * Runs modal dialog boxes described by a table of items and a matching list of value pointers.
 * RunWith checks the pairing, builds the window and buttons, and hands over to Execute, which lets
 * one item at a time edit its value and uses the key that ended the edit to pick the next item or
 * to close the box. The Run structure carries the window, values and buttons through these steps
 * and tells Teardown what to release. The prompts at the end are dialogs with a single field.
 */
#include "ui/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "time/meter.h"
#include "ui/colors.h"
#include "ui/dialog_items.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/message.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

constexpr const char* MODULE = "dialog";
// At this width Okay starts at column 21 / 2 - 10 = 0. Below 20 that column would be negative and
// would wrap in the button's uint8_t.
constexpr int MIN_WIDTH = 21;
// The size of Run's value table. TakeValues refuses dialogs with more items.
constexpr int MAX_ITEMS = 96;
// No key yet: what the first editor is given, and what follows a click that
// was taken by nothing (the editor then reads a fresh key instead of being
// handed the same click again).
constexpr int NO_KEY_YET = 1;

// Keys that the field editors hand back, ended by 0. Number and pitch fields also list Left and
// Right, so these can move the focus. Time, text and secret fields use the shorter list below.
const int NUMBER_FIELD_KEYS[] = {KEY_ENTER, KEY_TAB, KEY_SHIFT_TAB, KEY_UP,        KEY_DOWN,
                                 KEY_LEFT,  KEY_RIGHT, INPUT_MOUSE,  0};
const int TEXT_FIELD_KEYS[] = {KEY_ENTER, KEY_TAB, KEY_SHIFT_TAB, KEY_UP, KEY_DOWN, INPUT_MOUSE, 0};

bool Focusable(const DialogItem& it) { return it.kind != ITEM_STATIC && it.kind != ITEM_BUTTONS; }

int LabelLength(const DialogItem& it) { return static_cast<int>(std::strlen(it.label)); }

// Where a field's value starts.
int ValueColumn(const DialogItem& it) { return it.col + LabelLength(it) + 1; }

// Columns past the label that a field's frame and its click area reach.
int FrameReach(const DialogItem& it) {
  // The reach is the value's width plus one for the right border. An int field labelled "Tempo" at
  // column 2 has its left border at 7, six value columns at 8 to 13 and its right border at 14.
  switch (it.kind) {
    case ITEM_TIME: return 13;
    case ITEM_INT: return 7;
    case ITEM_UNSIGNED: return 6;
    case ITEM_PITCH: return 4;
    case ITEM_TEXT:
    case ITEM_SECRET: return it.high + 1;
    default: return 0;
  }
}

// A time field also takes clicks in the four columns right of its frame.
int ClickReach(const DialogItem& it) { return it.kind == ITEM_TIME ? 17 : FrameReach(it); }

bool IsField(const DialogItem& it) {
  return it.kind == ITEM_TIME || it.kind == ITEM_INT || it.kind == ITEM_UNSIGNED ||
         it.kind == ITEM_PITCH || it.kind == ITEM_TEXT || it.kind == ITEM_SECRET;
}

void DrawValue(Window* w, const DialogItem& it, void* v) {
  // Static text and button rows have no value pointer, so callers can pass whole item tables
  // through here.
  if (!v) return;
  const int vc = ValueColumn(it);
  switch (it.kind) {
    case ITEM_OPTIONS:
      DrawOptionMarks(w, it.row, it.col, it.label, *static_cast<int16_t*>(v));
      break;
    case ITEM_CHECK:
      MoveCursor(w, it.row, it.col + 1);
      PutRawChar(w, *static_cast<int16_t*>(v) ? 'X' : ' ');
      break;
    case ITEM_TIME:
      // The values are padded to the full field so that a shorter one wipes out what a longer one
      // left behind. Six columns hold -32768 and five hold 65535.
      WindowPrintfAt(w, it.row, vc, "%-12s", FormatTime(*static_cast<uint32_t*>(v)));
      break;
    case ITEM_INT:
      WindowPrintfAt(w, it.row, vc, "%-6d", *static_cast<int16_t*>(v));
      break;
    case ITEM_UNSIGNED:
      WindowPrintfAt(w, it.row, vc, "%-5u", *static_cast<uint16_t*>(v));
      break;
    case ITEM_PITCH:
      DrawPitch(w, it.row, vc, *static_cast<int16_t*>(v));
      break;
    case ITEM_TEXT:
      WindowPrintfAt(w, it.row, vc, "%-*.*s", it.high, it.high, static_cast<char*>(v));
      break;
    case ITEM_SECRET:
      // Shows one star per character and blanks for the rest: three characters in a field of eight
      // give three stars and five blanks. strnlen stops at the field width.
      WindowPrintfAt(w, it.row, vc, "%-*s", it.high,
                     std::string(strnlen(static_cast<char*>(v), static_cast<size_t>(it.high)), '*').c_str());
      break;
    default:
      break;
  }
}

// The state of one dialog while it runs. values runs parallel to d->items, with null for items
// that take no value. standard_made and extra are set only once those buttons exist, which is how
// Teardown knows what to delete.
struct Run {
  const Dialog* d;
  DialogCallback callback;
  Window* w = nullptr;
  void* values[MAX_ITEMS] = {};
  Button standard[2] = {
      {"Okay", BUTTON_OKAY, 0, 0, BUTTON_DOUBLE, nullptr, 0, 0},
      {"Cancel", BUTTON_CANCEL, 0, 0, BUTTON_SINGLE, nullptr, 0, 0},
  };
  bool standard_made = false;
  Button* extra = nullptr;
  int extra_count = 0;
};

// Also used when opening fails halfway, so each part is released only if it was set up. The
// buttons' subwindows go before the window that owns them.
void Teardown(Run& r, bool topic_pushed) {
  if (r.extra) DeleteButtons(r.extra, r.extra_count);
  if (r.standard_made) DeleteButtons(r.standard, 2);
  if (topic_pushed) PopHelpTopic();
  DeleteWindow(r.w);
  r.w = nullptr;
  RedrawScreen();
  ShowMessage("%s", "");
}

// Pairs the caller's pointers with the value items; false if they do not
// match or there is no value item.
bool TakeValues(Run& r, std::initializer_list<void*> values) {
  const Dialog& d = *r.d;
  if (d.item_count <= 0 || d.item_count > MAX_ITEMS || !d.items) return false;
  auto v = values.begin();
  for (int i = 0; i < d.item_count; ++i) {
    if (!Focusable(d.items[i])) continue;
    // The list must follow the order of the focusable items, one pointer each. Too few pointers or
    // a null one fail here, and a surplus fails in the final check.
    if (v == values.end() || !*v) return false;
    r.values[i] = *v++;
  }
  // Without an item to take the focus nothing could end the dialog.
  return v == values.end() && values.size() > 0;
}

// Draws everything; false after an internal error (the caller tears down).
bool Open(Run& r) {
  const Dialog& d = *r.d;
  const uint8_t hot = DialogHotColor();
  const uint8_t fg = DialogTextColor();
  Window* w = r.w;
  for (int i = 0; i < d.item_count; ++i) {
    const DialogItem& it = d.items[i];
    switch (it.kind) {
      case ITEM_OPTIONS:
        DrawOptionGroup(w, it.row, it.col, it.label, *static_cast<int16_t*>(r.values[i]), hot, fg);
        break;
      case ITEM_CHECK:
        DrawCheckBox(w, *static_cast<int16_t*>(r.values[i]) != 0, it.label, it.row, it.col, hot, fg);
        break;
      case ITEM_STATIC:
        MoveCursor(w, it.row, it.col);
        PutRawString(w, it.label);
        break;
      case ITEM_BUTTONS:
        // Run has room for one button list, so a second button row is refused.
        if (r.extra) {
          InternalError(MODULE, __LINE__, "Multiple button list");
          return false;
        }
        if (!it.buttons || it.low <= 0 || !CreateButtons(w, it.buttons, it.low, hot, fg)) {
          InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
          return false;
        }
        // Recorded only after CreateButtons succeeded. When it fails it has already deleted its
        // own windows, and Teardown must find nothing here.
        r.extra = it.buttons;
        r.extra_count = it.low;
        break;
      default:
        if (!IsField(it)) break;
        PutHotText(w, it.row, it.col, it.label);
        DrawValue(w, it, r.values[i]);
        DrawBox(w, it.row - 1, it.row + 1, it.col + LabelLength(it), it.col + LabelLength(it) + FrameReach(it),
                "s", ' ');
        break;
    }
  }
  return true;
}

// Lets the user edit item i and returns the key or code that ended the edit, which Execute acts
// on. first_key reaches only the option and check box editors; the field editors start by reading
// a new key.
int EditItem(Run& r, int i, int first_key) {
  const DialogItem& it = r.d->items[i];
  Window* w = r.w;
  void* v = r.values[i];
  const int vc = ValueColumn(it);
  int key = KEY_TAB;
  switch (it.kind) {
    case ITEM_OPTIONS:
      return EditOptionGroup(w, static_cast<int16_t*>(v), it.label, it.row, it.col, first_key);
    case ITEM_CHECK:
      return EditCheckBox(w, static_cast<int16_t*>(v), it.label, it.row, it.col, first_key,
                          static_cast<unsigned char>(it.label[0]));
    case ITEM_TIME:
      key = EditTime(w, static_cast<uint32_t*>(v), it.row, vc, TEXT_FIELD_KEYS);
      break;
    case ITEM_INT:
      key = EditInt(w, static_cast<int16_t*>(v), it.row, vc, it.low, it.high, false, NUMBER_FIELD_KEYS);
      break;
    // The casts read the limits as unsigned, so a stored high of -1 allows values up to 65535.
    case ITEM_UNSIGNED:
      key = EditUnsigned(w, static_cast<uint16_t*>(v), it.row, vc, static_cast<uint16_t>(it.low),
                         static_cast<uint16_t>(it.high), false, NUMBER_FIELD_KEYS);
      break;
    case ITEM_PITCH:
      key = EditPitch(w, static_cast<int16_t*>(v), it.row, vc, it.high >= 128, NUMBER_FIELD_KEYS);
      break;
    case ITEM_TEXT:
      key = EditText(w, static_cast<char*>(v), it.row, vc, it.low, it.high, false, TEXT_FIELD_KEYS);
      break;
    case ITEM_SECRET: {
      int cursor = 0;
      key = EditLine(w, static_cast<char*>(v), it.row, vc, it.low, it.high, false, TEXT_FIELD_KEYS, FIELD_SECRET,
                     false, &cursor);
      break;
    }
    default:
      return KEY_TAB;
  }
  // Puts the value back in its resting form after the editor has used the field.
  DrawValue(w, it, v);
  RefreshWindow(w);
  return key;
}

// Steps round the items, past those that take no focus. Adding item_count keeps the remainder from
// going negative: from item 0 of 5, a step of -1 gives 4. With a single focusable item the search
// comes back to it.
int NextItem(const Dialog& d, int cur, int step) {
  for (int n = 0; n < d.item_count; ++n) {
    cur = (cur + step + d.item_count) % d.item_count;
    if (Focusable(d.items[cur])) return cur;
  }
  return cur;
}

// Picks the item an arrow key leads to. With two focusable items any arrow goes to the other one,
// wherever it lies. If nothing lies in the direction asked for, the focus stays.
int SpatialMove(const Dialog& d, int cur, int key) {
  int count = 0;
  for (int i = 0; i < d.item_count; ++i) count += Focusable(d.items[i]) ? 1 : 0;
  if (count <= 1) return cur;
  if (count == 2) return NextItem(d, cur, 1);
  const DialogItem& c = d.items[cur];
  int best = cur;
  long best_score = 0;
  for (int i = 0; i < d.item_count; ++i) {
    const DialogItem& it = d.items[i];
    if (i == cur || !Focusable(it)) continue;
    const long dr = std::labs(static_cast<long>(it.row) - c.row);
    const long dc = std::labs(static_cast<long>(it.col) - c.col);
    long score = 0;
    // Being out of line costs a hundred times more than distance. Going up from row 10, column 5,
    // an item at row 8, column 5 scores 2 and one at row 9, column 8 scores 301, so the one
    // straight above wins although it is further away.
    if (key == KEY_UP && it.row < c.row) score = dc * 100 + dr;
    else if (key == KEY_DOWN && it.row > c.row) score = dc * 100 + dr;
    else if (key == KEY_LEFT && it.col < c.col) score = dr * 100 + dc;
    else if (key == KEY_RIGHT && it.col > c.col) score = dr * 100 + dc;
    else continue;
    // best == cur means that no candidate has been found yet. On a tie the earlier item stays.
    if (best == cur || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

// The item under the pointer (last reported position), or -1.
int ItemUnderMouse(const Run& r) {
  const int row = MouseRowIn(r.w, 0);
  const int col = MouseColumnIn(r.w, 0);
  if (row < 0 || col < 0) return -1;
  const Dialog& d = *r.d;
  for (int i = 0; i < d.item_count; ++i) {
    const DialogItem& it = d.items[i];
    if (it.kind == ITEM_OPTIONS) {
      const int n = OptionCount(it.label);
      // The options are listed from the row below the group's own. A group of three at row 4 takes
      // clicks on rows 5 to 7.
      if (row > it.row && row <= it.row + n && col >= it.col && col <= it.col + OptionGroupWidth(it.label))
        return i;
    } else if (it.kind == ITEM_CHECK) {
      if (row == it.row && col >= it.col && col <= it.col + LabelLength(it) + 3) return i;
    } else if (IsField(it)) {
      if (row == it.row && col >= it.col && col <= it.col + LabelLength(it) + ClickReach(it)) return i;
    }
  }
  return -1;
}

// Asked before ButtonClick, whose 0 could mean either a press on no button or a release elsewhere.
// Only the first should go on to the items.
bool PointerOn(Button* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (buttons[i].window && MouseInWindow(buttons[i].window, 0)) return true;
  }
  return false;
}

// What the runner does with a callback's answer: a result to act on, or
// NO_KEY_YET to go on editing.
int AfterCallback(Run& r, int answer) {
  // Translates into the runner's own results, where 0 stands for cancel.
  if (answer == DIALOG_CLOSE_CANCEL) return 0;
  if (answer == DIALOG_CLOSE_OKAY) return DIALOG_OKAY;
  // The callback may have changed values behind the fields, so they are drawn again before editing
  // goes on.
  if (answer == DIALOG_REDRAW) {
    RedrawDialogItems(*r.d, r.w, r.values);
    RefreshWindow(r.w);
  }
  return NO_KEY_YET;
}

// Runs the box until it is closed and returns DIALOG_OKAY or 0 for cancel. result holds what ended
// the last edit, and it is passed to the next editor as its first key.
int Execute(Run& r) {
  const Dialog& d = *r.d;
  int cur = 0;
  int result = NO_KEY_YET;
  for (;;) {
    result = EditItem(r, cur, result);
    if (result == INPUT_MOUSE) {
      if (PointerOn(r.standard, 2)) {
        const int code = ButtonClick(r.standard, 2);
        // A press released off the button gives code 0, and the dialog carries on.
        result = code == BUTTON_OKAY ? DIALOG_OKAY : code == BUTTON_CANCEL ? 0 : NO_KEY_YET;
      } else if (r.extra && r.callback && PointerOn(r.extra, r.extra_count)) {
        const int code = ButtonClick(r.extra, r.extra_count);
        result = code ? AfterCallback(r, r.callback(code, cur)) : NO_KEY_YET;
      } else {
        const int hit = ItemUnderMouse(r);
        if (hit >= 0) cur = hit;
        // result is still INPUT_MOUSE at this point, so the option or check box editor gets the
        // click as its first key.
        if (hit >= 0 && !IsField(d.items[hit])) continue;  // its editor takes the click
        // A press is a held state: it would end every wait again at once.
        // Fields are entered once it is let go.
        while (MouseButtonDown(0)) PumpInput(10);
        result = NO_KEY_YET;
      }
    }
    if (result == 0) {
      // Called for the flash alone. The result is already settled.
      ButtonKey(BUTTON_CANCEL, r.standard, 2);
      return 0;
    }
    if (result == DIALOG_OKAY) {
      ButtonKey(BUTTON_OKAY, r.standard, 2);
      return DIALOG_OKAY;
    }
    if (result == KEY_TAB) {
      cur = NextItem(d, cur, 1);
    } else if (result == KEY_SHIFT_TAB) {
      cur = NextItem(d, cur, -1);
    } else if (result == KEY_UP || result == KEY_DOWN || result == KEY_LEFT || result == KEY_RIGHT) {
      cur = SpatialMove(d, cur, result);
    } else if (IsAltKey(result)) {
      const int letter = AltKeyToLetter(result);
      for (int i = 0; i < d.item_count; ++i) {
        const DialogItem& it = d.items[i];
        // The first item whose label starts with the letter gets the focus, so labels sharing an
        // initial hide the later ones from Alt.
        if (Focusable(it) && std::toupper(static_cast<unsigned char>(it.label[0])) == letter) {
          cur = i;
          break;
        }
      }
      // The next editor gets the plain letter instead of the Alt key.
      result = letter;
      // The same letter may also press an extra button. The focus has moved by then, so the
      // callback is told the new item.
      if (r.extra && r.callback && ButtonKey(letter, r.extra, r.extra_count)) {
        const int after = AfterCallback(r, r.callback(letter, cur));
        if (after != NO_KEY_YET) {
          // This path returns directly, so it flashes the matching standard button itself.
          ButtonKey(after == DIALOG_OKAY ? BUTTON_OKAY : BUTTON_CANCEL, r.standard, 2);
          return after;
        }
      }
    }
  }
}

// Builds, runs and removes one dialog. Internal errors return 0 just as cancel does, so callers
// see both as "not accepted".
int RunWith(const Dialog& d, DialogCallback callback, std::initializer_list<void*> values) {
  Run r;
  r.d = &d;
  r.callback = callback;
  // Checked before anything is created, so there is nothing to tear down on failure.
  if (!TakeValues(r, values)) {
    InternalError(MODULE, __LINE__, "Dialog values do not match its items");
    return 0;
  }
  const int width = d.width < MIN_WIDTH ? MIN_WIDTH : d.width;
  const int height = d.height;
  // Centres the box on a screen of 25 by 80: a height of 10 and a width of 30 give row 12 - 5 - 1
  // = 6 and column 40 - 15 - 1 = 24.
  r.w = NewWindow(height, width, 25 / 2 - height / 2 - 1, 80 / 2 - width / 2 - 1);
  if (!r.w) {
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return 0;
  }
  ShowMessage("DIALOG BOX: Press <Return> only when done with entire dialog box.");
  SetColors(r.w, DialogTextColor(), DialogBackColor());
  r.w->flags = static_cast<uint8_t>((r.w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
  // Framed buttons are three rows high. In a box of 10 rows they fill rows 6 to 8 and leave row 9
  // to the border. At width 40, Okay spans columns 10 to 17 and Cancel 19 to 28.
  r.standard[0].row = r.standard[1].row = static_cast<uint8_t>(height - 4);
  r.standard[0].col = static_cast<uint8_t>(width / 2 - 10);
  r.standard[1].col = static_cast<uint8_t>(width / 2 - 1);
  if (!CreateButtons(r.w, r.standard, 2, DialogHotColor(), DialogTextColor())) {
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    Teardown(r, false);
    return 0;
  }
  r.standard_made = true;
  PushHelpTopic("DIALOG BOXES");
  ClearWindow(r.w);
  BoxWindow(r.w, "d", ' ');
  if (d.title && *d.title) {
    const int len = static_cast<int>(std::strlen(d.title));
    // Leaves one cell for the character on each side of the title. With 8 letters at width 40,
    // that character goes to column 15 and the title to 16 to 23.
    MoveCursor(r.w, 0, width / 2 - len / 2 - 1);
    PutRawChar(r.w, static_cast<char>(181));
    SwapColors(r.w);
    PutRawString(r.w, d.title);
    SwapColors(r.w);
    PutRawChar(r.w, static_cast<char>(198));
  }
  if (!Open(r)) {
    Teardown(r, true);
    return 0;
  }
  // Pushed and popped around Execute so that the caller gets its own input mask back. The failures
  // above return before this point and need no pop.
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
  // The cursor stays as it is (hidden): each field editor shows it while it
  // edits and hides it again after.
  RefreshWindow(r.w);
  const int result = Execute(r);
  PopInputMask();
  Teardown(r, true);
  return result;
}

}  // namespace

uint8_t DialogHotColor() { return screen_colors[COLORS_DIALOG].hot; }
uint8_t DialogTextColor() { return screen_colors[COLORS_DIALOG].fg; }
uint8_t DialogBackColor() { return screen_colors[COLORS_DIALOG].bg; }

void PutHotText(Window* w, int row, int col, const char* text) {
  MoveCursor(w, row, col);
  PutRawString(w, text);
  // An empty label has no first letter to colour.
  if (*text) SetAreaColors(w, row, col, row, col, DialogHotColor(), w->bg);
}

int RunDialog(const Dialog& d, std::initializer_list<void*> values) { return RunWith(d, nullptr, values); }

int RunDialogWithButtons(const Dialog& d, DialogCallback callback, std::initializer_list<void*> values) {
  return RunWith(d, callback, values);
}

// values must have an entry for each item in table order, null where an item has no value.
void RedrawDialogItems(const Dialog& d, Window* w, void* const* values) {
  for (int i = 0; i < d.item_count && i < MAX_ITEMS; ++i) DrawValue(w, d.items[i], values[i]);
}

namespace {

// A one-field text prompt around item, its label the prompt.
int RunTextPrompt(char* text, const DialogItem& item) {
  const int len = static_cast<int>(std::strlen(item.label));
  // The 8 extra columns leave room for the margins and the field's frame. A five-letter prompt
  // with a field of 20 gives a width of 33, and the frame ends at column 28.
  const Dialog d{nullptr, 10, static_cast<uint8_t>(item.high + len + 8), 1, &item};
  // The field works on the caller's own buffer. PromptInt and PromptTime edit a copy instead.
  return RunDialog(d, {text});
}

}  // namespace

int PromptText(char* text, const char* prompt, int min_len, int width) {
  return RunTextPrompt(text, TextItem(2, 2, prompt, static_cast<int16_t>(min_len), static_cast<int16_t>(width)));
}

int PromptSecret(char* text, const char* prompt, int width) {
  return RunTextPrompt(text, SecretItem(2, 2, prompt, static_cast<int16_t>(width)));
}

LongFieldText::LongFieldText(const std::string& whole, int width, bool keep_end) : whole_(whole) {
  // At least 4, so that one character remains beside the three dots.
  const size_t fits = static_cast<size_t>(std::clamp(width, 4, LONG_FIELD_MAX));
  std::string shown = whole;
  if (shown.size() > fits) {
    // With room for 10, "abcdefghijklmno" becomes "...ijklmno" when the end is kept and
    // "abcdefg..." otherwise.
    shown = keep_end ? "..." + shown.substr(shown.size() - (fits - 3)) : shown.substr(0, fits - 3) + "...";
  }
  std::snprintf(text, sizeof text, "%s", shown.c_str());
  // Taken from the buffer, not from shown, so that Taken compares with exactly what the field was
  // given.
  shown_ = text;
}

// An unchanged field stands for the whole text. After an edit the field's text counts as it is,
// including any dots left in it.
std::string LongFieldText::Taken() const { return shown_ == text ? whole_ : std::string(text); }

int PromptInt(int16_t* value, const char* prompt, int low, int high) {
  const int len = static_cast<int>(std::strlen(prompt));
  const DialogItem item = IntItem(2, 2, prompt, static_cast<int16_t>(low), static_cast<int16_t>(high));
  const Dialog d{nullptr, 10, static_cast<uint8_t>(len + 13), 1, &item};
  // The editor writes straight into v, so the caller's value changes only on Okay.
  int16_t v = *value;
  const int result = RunDialog(d, {&v});
  if (result == DIALOG_OKAY) *value = v;
  return result;
}

int PromptTime(uint32_t* time, const char* prompt) {
  const int len = static_cast<int>(std::strlen(prompt));
  const DialogItem item = TimeItem(2, 2, prompt);
  const Dialog d{nullptr, 10, static_cast<uint8_t>(len + 21), 1, &item};
  // A copy again, so that cancelling leaves the caller's time as it was.
  uint32_t t = *time;
  const int result = RunDialog(d, {&t});
  if (result == DIALOG_OKAY) *time = t;
  return result;
}

}  // namespace quav
