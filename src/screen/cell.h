// cell: one character cell of the text screen, and the screen size.
//
// Two bytes: the PC character code, then the PC text attribute (bits 0-2
// foreground, bit 3 bright, bits 4-6 background, bit 7 blink).
#pragma once

#include <cstdint>

namespace quav {

struct Cell {
  uint8_t ch;
  uint8_t attr;
};
static_assert(sizeof(Cell) == 2, "a cell is two bytes");

inline bool operator==(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

}  // namespace quav
