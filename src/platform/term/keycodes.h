// keycodes: the 16-bit key values the whole program reads.
//
// A key that produces a character gives its PC character code (1-255); any
// other key gives 0x100 + the PC keyboard scan code. Shift-state bits are the
// PC keyboard's. Plain constants, usable from any layer.
#pragma once

#include <cstdint>

namespace quav {

using KeyCode = uint16_t;

constexpr KeyCode KEY_BACKSPACE = 8;
constexpr KeyCode KEY_TAB = 9;
constexpr KeyCode KEY_CTRL_C = 3;
constexpr KeyCode KEY_ENTER = 13;
constexpr KeyCode KEY_ESCAPE = 27;
constexpr KeyCode KEY_SHIFT_TAB = 0x10F;
constexpr KeyCode KEY_F1 = 0x13B;   // F1..F10: KEY_F1 + 0..9
constexpr KeyCode KEY_SHIFT_F1 = 0x154;
constexpr KeyCode KEY_CTRL_F1 = 0x15E;
constexpr KeyCode KEY_ALT_F1 = 0x168;
constexpr KeyCode KEY_F11 = 0x185;
constexpr KeyCode KEY_F12 = 0x186;
constexpr KeyCode KEY_HOME = 0x147;
constexpr KeyCode KEY_UP = 0x148;
constexpr KeyCode KEY_PGUP = 0x149;
constexpr KeyCode KEY_LEFT = 0x14B;
constexpr KeyCode KEY_RIGHT = 0x14D;
constexpr KeyCode KEY_END = 0x14F;
constexpr KeyCode KEY_DOWN = 0x150;
constexpr KeyCode KEY_PGDN = 0x151;
constexpr KeyCode KEY_INS = 0x152;
constexpr KeyCode KEY_DEL = 0x153;
constexpr KeyCode KEY_CTRL_LEFT = 0x173;
constexpr KeyCode KEY_CTRL_RIGHT = 0x174;
constexpr KeyCode KEY_CTRL_END = 0x175;
constexpr KeyCode KEY_CTRL_PGDN = 0x176;
constexpr KeyCode KEY_CTRL_HOME = 0x177;
constexpr KeyCode KEY_CTRL_PGUP = 0x184;
constexpr KeyCode KEY_CTRL_UP = 0x18D;
constexpr KeyCode KEY_CTRL_DOWN = 0x191;

constexpr KeyCode KeyF(int n) { return static_cast<KeyCode>(KEY_F1 + n - 1); }
constexpr KeyCode KeyShiftF(int n) { return static_cast<KeyCode>(KEY_SHIFT_F1 + n - 1); }
constexpr KeyCode KeyCtrlF(int n) { return static_cast<KeyCode>(KEY_CTRL_F1 + n - 1); }
constexpr KeyCode KeyAltF(int n) { return static_cast<KeyCode>(KEY_ALT_F1 + n - 1); }
// Ctrl plus a letter: its control character (Ctrl-W is 0x17).
constexpr KeyCode KeyCtrl(char letter) { return static_cast<KeyCode>(letter & 0x1F); }

// The Alt form of a letter, digit or punctuation key; 0 when the PC keyboard
// has none (the character is then taken without Alt).
KeyCode AltKeyFor(uint8_t ch);

// Shift-state byte bits.
constexpr uint8_t SHIFT_RIGHT = 0x01;
constexpr uint8_t SHIFT_LEFT = 0x02;
constexpr uint8_t SHIFT_CTRL = 0x04;
constexpr uint8_t SHIFT_ALT = 0x08;
constexpr uint8_t SHIFT_SCROLL_LOCK = 0x10;

}  // namespace quav
