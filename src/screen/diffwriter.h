// diffwriter: sends screen cells to an xterm-like terminal with few bytes.
//
// Keeps a model of what the terminal shows (characters, attributes, cursor
// position, current colours). PutCells records what a screen area should
// show; Flush sends the difference: only changed cells, the cheapest cursor
// move (or re-sending a few unchanged cells instead of a move), the shortest
// colour change, and a terminal scroll when rows moved up or down by one.
// A run of blanks to the end of a row is erased instead of written. Blanks
// count as equal when their backgrounds are. Writing into a byte string, it is pure and used by the display methods
// (and the screen benchmark). Foreground only.
#pragma once

#include <cstdint>
#include <string>

#include "screen/cell.h"

namespace quav {

class DiffWriter {
 public:
  explicit DiffWriter(bool utf8 = true);

  // Clears the terminal to blanks in attribute 7 and knows it is so.
  void Clear(std::string& out);
  // Forget everything the terminal shows: the next Flush sends every cell
  // (what the screen should show is kept).
  void Forget();
  void PutCells(const Cell* cells, int row, int col, int count);
  // Where the visible cursor should be after the next Flush.
  void PlaceCursor(int row, int col);
  // Whether the terminal shows its cursor: a shown cursor is put back where
  // it was placed after cells are written elsewhere.
  void SetCursorVisible(bool visible);
  void Flush(std::string& out);

 private:
  struct Shown {
    uint8_t ch;
    uint16_t attr;  // UNKNOWN when the terminal's cell is not known
  };
  static constexpr uint16_t UNKNOWN = 0xFFFF;

  // Cells look the same: equal, or both blank on the same background (the
  // foreground of a blank cannot be seen).
  bool Same(int r, int c) const;
  bool RowEqualsShown(int target_row, int shown_row) const;
  void TryScroll(std::string& out);
  void FlushRow(int r, std::string& out);
  void MoveTo(int r, int c, std::string& out);
  void SetAttr(uint8_t attr, std::string& out);
  int CharBytes(uint8_t ch) const;
  void PutChar(uint8_t ch, std::string& out);

  bool utf8_;
  Cell target_[SCREEN_ROWS][SCREEN_COLS];
  Shown model_[SCREEN_ROWS][SCREEN_COLS];
  uint32_t dirty_rows_ = 0;  // bit r: row r of target_ may differ from model_
  int cur_row_ = -1;         // terminal cursor; -1 when not known
  int cur_col_ = -1;
  int attr_ = -1;            // terminal colours; -1 when not known
  int want_row_ = -1;        // where the visible cursor should end up
  int want_col_ = -1;
  bool cursor_pending_ = false;
  bool cursor_visible_ = false;
};

// The SGR parameters for a PC attribute ("0;94;41;5" style without the
// reset) as this writer sends them; exposed for tests.
std::string SgrParams(uint8_t attr);

}  // namespace quav
