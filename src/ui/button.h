// button: rows of push buttons in a window (question boxes, dialogs, the
// arrows of scroll bars).
//
// Each Button gets its own subwindow of the owner, drawn raised or pressed.
// A button stands for its hot letter (the character at `hot` in its text)
// or, when `hot` is negative, for that code itself. Positions are cells of
// the owner. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

constexpr int16_t BUTTON_OKAY = -100;
constexpr int16_t BUTTON_CANCEL = -101;

constexpr uint8_t BUTTON_NO_FRAME = 0;
constexpr uint8_t BUTTON_SINGLE = 1;
constexpr uint8_t BUTTON_DOUBLE = 2;  // the default button

struct Button {
  const char* text;
  int16_t hot;     // index of the hot letter, or a negative code
  uint8_t row;     // in the owner
  uint8_t col;
  uint8_t frame;   // BUTTON_NO_FRAME, BUTTON_SINGLE, BUTTON_DOUBLE
  Window* window;  // set by CreateButtons
  uint8_t hot_fg;
  uint8_t fg;
};

// 1, or 0 (no window kept) when a subwindow cannot be made.
int CreateButtons(Window* owner, Button* buttons, int count, uint8_t hot_fg, uint8_t fg);
void DeleteButtons(Button* buttons, int count);
void DrawButton(Button* b, bool pressed);
// After a left press: follows the button under the pointer until release;
// gives the released button's letter or code, 0 when released elsewhere or
// when the press was on no button.
int ButtonClick(Button* buttons, int count);
// Flashes the button that stands for key (letters ignoring case); 1 if one
// did, else 0.
int ButtonKey(int key, Button* buttons, int count);
// What button b stands for: its hot letter or its code.
int ButtonCode(const Button& b);

}  // namespace quav
