// lineedit: the in-place line editor and its number and time variants.
//
// A field is edited where it stands in a window: the text is shown padded
// to the field width, the display cursor follows the typing, and editing
// ends on one of the caller's end keys (zero-terminated list of KeyCodes;
// -1 stands for a mouse event), an Alt-letter or Alt-digit key, or Escape.
// Results are the KeyCode that ended the field, or 0 for Escape (the value
// is then unchanged). Input comes through WaitInput under the caller's
// input mask. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

enum FieldKind : int {
  FIELD_ANY = 0,     // printable characters 32-126
  FIELD_NUMBER = 1,  // digits, "-" and "+"
  FIELD_TIME = 2,    // digits, blank, ".", ":" and "|"
  FIELD_SECRET = 3,  // as FIELD_ANY, each character shown as "*"
};

constexpr int EDIT_MAX_WIDTH = 95;

// text: zero-terminated, with room for width + 1 characters; changed only
// when the result is not 0. cursor: in, the starting position; out, the
// final one (when the result is not 0).
int EditLine(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
             const int* end_keys, FieldKind kind, bool replace_first, int* cursor);
int EditText(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
             const int* end_keys);
int EditTextAt(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
               const int* end_keys, int* cursor);

// Numbers in [low, high]; an invalid or out-of-range entry gets the ERROR
// box with the range and is edited again from the old value. An emptied
// EditInt field stores 0; an unsigned field cannot be left empty.
int EditInt(Window* w, int16_t* value, int row, int col, int low, int high, bool escape_refused,
            const int* end_keys);
int EditUnsigned(Window* w, uint16_t* value, int row, int col, unsigned low, unsigned high,
                 bool escape_refused, const int* end_keys);
// low and high are taken modulo 256.
int EditByte(Window* w, uint8_t* value, int row, int col, unsigned low, unsigned high, bool escape_refused,
             const int* end_keys);

// A song time in ticks, typed in the current time format. F5, F9 and F10
// fill in Now, From and Thru; up to 16 end keys of the caller's are used.
int EditTime(Window* w, uint32_t* time, int row, int col, const int* end_keys);

}  // namespace quav
