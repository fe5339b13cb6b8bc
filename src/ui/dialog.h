// dialog: dialog boxes described by constant tables, the runner that shows
// and edits any of them, and the one-field prompt dialogs.
//
// A Dialog is a centred framed Window with a title, items at fixed cells
// (rows and columns of the dialog Window), an "Okay" and a "Cancel" button
// and at most one row of extra buttons answered by a callback. The values
// the items edit live with the caller: RunDialog takes one pointer per item
// that is not a static text or button list, in item order, of the type the
// item's kind names below. Values are written as each field is left (also
// when the dialog ends in Cancel), so callers keep settings in their own
// variables and act only on DIALOG_OKAY. Foreground only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "screen/window.h"
#include "ui/button.h"

namespace quav {

// DialogItem::kind, and the value each kind edits.
enum DialogItemKind : int16_t {
  ITEM_OPTIONS = 0,   // int16_t: index of the chosen option
  ITEM_CHECK = 1,     // int16_t: 0 or 1
  ITEM_TIME = 2,      // uint32_t: song time in ticks
  ITEM_INT = 3,       // int16_t, low..high
  ITEM_PITCH = 4,     // int16_t: key 0-127, or KEY_ANY_OCTAVE + pitch class
  ITEM_UNSIGNED = 5,  // uint16_t, low..high
  ITEM_STATIC = 6,    // no value; never focused
  ITEM_BUTTONS = 7,   // no value; its Buttons in `buttons`; never focused
  ITEM_TEXT = 8,      // char[high + 1], at least low characters
  ITEM_SECRET = 9,    // as ITEM_TEXT, each character shown as "*"
};

struct DialogItem {
  uint8_t row;
  uint8_t col;  // column of the label
  // First letter is the hot letter. An option group's label is a run of
  // zero-terminated texts ended by an empty one: the title, then the options.
  const char* label;
  int16_t kind;
  // Numbers: lowest and highest value. Texts: minimum length and width.
  // Button list: number of buttons. Pitch: high 128 or more admits a pitch
  // in any octave ("?" as octave).
  int16_t low;
  int16_t high;
  Button* buttons;  // button list only
};

// Table entries by kind; the members a kind does not use are left zero.
constexpr DialogItem OptionsItem(uint8_t row, uint8_t col, const char* texts) {
  return {row, col, texts, ITEM_OPTIONS, 0, 0, nullptr};
}
constexpr DialogItem CheckItem(uint8_t row, uint8_t col, const char* label) {
  return {row, col, label, ITEM_CHECK, 0, 0, nullptr};
}
constexpr DialogItem TimeItem(uint8_t row, uint8_t col, const char* label) {
  return {row, col, label, ITEM_TIME, 0, 0, nullptr};
}
constexpr DialogItem IntItem(uint8_t row, uint8_t col, const char* label, int16_t low, int16_t high) {
  return {row, col, label, ITEM_INT, low, high, nullptr};
}
constexpr DialogItem UnsignedItem(uint8_t row, uint8_t col, const char* label, int16_t low, int16_t high) {
  return {row, col, label, ITEM_UNSIGNED, low, high, nullptr};
}
constexpr DialogItem PitchItem(uint8_t row, uint8_t col, const char* label, int16_t low, int16_t high) {
  return {row, col, label, ITEM_PITCH, low, high, nullptr};
}
constexpr DialogItem StaticItem(uint8_t row, uint8_t col, const char* text) {
  return {row, col, text, ITEM_STATIC, 0, 0, nullptr};
}
constexpr DialogItem TextItem(uint8_t row, uint8_t col, const char* label, int16_t min_len, int16_t width) {
  return {row, col, label, ITEM_TEXT, min_len, width, nullptr};
}
constexpr DialogItem SecretItem(uint8_t row, uint8_t col, const char* label, int16_t width) {
  return {row, col, label, ITEM_SECRET, 0, width, nullptr};
}
constexpr DialogItem ButtonsItem(uint8_t row, uint8_t col, Button* buttons, int16_t count) {
  return {row, col, "", ITEM_BUTTONS, count, 0, buttons};
}

struct Dialog {
  const char* title;  // null or "" for none
  uint8_t height;
  uint8_t width;  // less than 21 is shown 21 wide
  int16_t item_count;
  const DialogItem* items;
};

constexpr int DIALOG_OKAY = 13;
constexpr int DIALOG_CANCEL = 0;

// Answers of a button-list callback.
constexpr int DIALOG_CLOSE_CANCEL = 0;
constexpr int DIALOG_CLOSE_OKAY = 1;
constexpr int DIALOG_CONTINUE = 2;
constexpr int DIALOG_REDRAW = 3;  // the callback changed values: show them again

// button: the chosen extra button's hot letter (upper case) or code;
// item: index of the current item.
using DialogCallback = int (*)(int button, int item);

// DIALOG_OKAY after Enter or "Okay", DIALOG_CANCEL after Escape or "Cancel",
// and DIALOG_CANCEL (after an internal error) when the dialog cannot be shown
// or its pointers do not match its items.
int RunDialog(const Dialog& d, std::initializer_list<void*> values);
int RunDialogWithButtons(const Dialog& d, DialogCallback callback, std::initializer_list<void*> values);

// Redraws every item's value (marks, numbers, times, pitches, texts) without
// the frames. values[i] belongs to item i (null for static texts and button
// lists).
void RedrawDialogItems(const Dialog& d, Window* w, void* const* values);

// One-field dialogs with the prompt as the field's label. PromptInt and
// PromptTime store the value only on DIALOG_OKAY; PromptText edits text
// (room for width + 1 characters) in place.
int PromptText(char* text, const char* prompt, int min_len, int width);
// PromptText for a password: what is typed shows as "*".
int PromptSecret(char* text, const char* prompt, int width);
int PromptInt(int16_t* value, const char* prompt, int low, int high);
int PromptTime(uint32_t* time, const char* prompt);

// The starting text of a text field of `width` characters (at most
// LONG_FIELD_MAX). One that does not fit shows its start (keep_end false) or
// its end (keep_end true) with "..." for the rest; a field left as shown
// stands for the whole text.
constexpr int LONG_FIELD_MAX = 95;
class LongFieldText {
 public:
  LongFieldText(const std::string& whole, int width, bool keep_end);
  // What the user chose: the whole text when the field was left as shown.
  std::string Taken() const;

  char text[LONG_FIELD_MAX + 1] = "";  // the field's value for RunDialog / PromptText

 private:
  std::string whole_;
  std::string shown_;
};

// The dialog colours of the installation: hot letters, text, background.
uint8_t DialogHotColor();
uint8_t DialogTextColor();
uint8_t DialogBackColor();

// Writes text at (row, col) with its first letter in the hot colour and the
// rest in the window's colours; leaves the cursor after it.
void PutHotText(Window* w, int row, int col, const char* text);

}  // namespace quav
