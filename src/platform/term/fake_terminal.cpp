/*
 * Plays both ends of a terminal in memory. Output goes through Write to Byte, a state machine that
 * keeps its state between calls, so a sequence may be split over several writes; Text, Control and
 * Sequence then change the cell grid, cursor and colours. Input is a queue of chunks filled by
 * Type and Mouse and emptied by Read, which moves a fake clock instead of sleeping. The drawing
 * code indexes the grid unchecked and relies on the cursor staying inside it.
 */
#include "platform/term/fake_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/term/cp437.h"

namespace quav {

namespace {

// SGR colour order (red = 1) to PC colour order (blue = 1).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An omitted number becomes -1, so \"1;;3\" gives 1, -1, 3, and an empty string gives a single -1.
// The result therefore has at least one entry.
std::vector<int> SplitParams(const std::string& s) {
  std::vector<int> out;
  int cur = -1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
    } else if (c == ';') {
      out.push_back(cur);
      cur = -1;
    }
  }
  out.push_back(cur);
  return out;
}

// Zero counts as omitted, as terminals treat it for moves and positions: both CSI A and CSI 0 A go
// up one row.
int Param(const std::vector<int>& p, size_t i, int def) {
  return i < p.size() && p[i] > 0 ? p[i] : def;
}

}  // namespace

FakeTerminal::FakeTerminal() = default;

void FakeTerminal::Write(const char* bytes, size_t n) {
  output_.append(bytes, n);
  for (size_t i = 0; i < n; ++i) Byte(static_cast<uint8_t>(bytes[i]));
}

// Returns 0 when nothing arrives within wait_ms. With the last read at 1000, a gap of 50 and waits
// of 20, two calls return 0 and leave the clock at 1020 and 1040; the third sets it to 1050 and
// delivers. wait_ms must not be negative, because it is added to the clock as an unsigned number.
int FakeTerminal::Read(uint8_t* buf, int max, int wait_ms) {
  if (input_.empty()) {
    now_ms_ += static_cast<uint64_t>(wait_ms);
    return 0;
  }
  Chunk& c = input_.front();
  uint64_t ready = last_read_ms_ + c.gap_ms;
  if (ready > now_ms_) {
    uint64_t step = ready - now_ms_;
    if (step > static_cast<uint64_t>(wait_ms)) {
      now_ms_ += static_cast<uint64_t>(wait_ms);
      return 0;
    }
    now_ms_ = ready;
  }
  int n = static_cast<int>(c.bytes.size() < static_cast<size_t>(max) ? c.bytes.size() : static_cast<size_t>(max));
  memcpy(buf, c.bytes.data(), static_cast<size_t>(n));
  c.bytes.erase(0, static_cast<size_t>(n));
  if (c.bytes.empty()) input_.pop_front();
  last_read_ms_ = now_ms_;
  return n;
}

bool FakeTerminal::TakeRepaintRequest() {
  bool r = repaint_;
  repaint_ = false;
  return r;
}

void FakeTerminal::Type(const std::string& bytes, uint32_t gap_ms) {
  // With an empty queue the gap counts from now; otherwise it counts from the moment the chunk
  // before it is read.
  if (input_.empty()) last_read_ms_ = now_ms_;
  input_.push_back({bytes, gap_ms});
}

void FakeTerminal::Mouse(int button, int col, int row, bool press, bool motion) {
  char s[40];
  // SGR reports count from 1 and mark motion by adding 32: a left press at column 4, row 2 is sent
  // as ESC [ < 0 ; 5 ; 3 M.
  snprintf(s, sizeof s, "\x1b[<%d;%d;%d%c", button + (motion ? 32 : 0), col + 1, row + 1, press ? 'M' : 'm');
  Type(s);
}

void FakeTerminal::Scramble(uint8_t ch) {
  for (auto& row : cells_) {
    for (Cell& c : row) c = Cell{ch, 0x07};
  }
}

std::string FakeTerminal::Row(int r) const {
  std::string s;
  for (int c = 0; c < COLS; ++c) {
    char u[4];
    int n = Cp437ToUtf8(cells_[r][c].ch, u);
    s.append(u, static_cast<size_t>(n));
  }
  return s;
}

std::string FakeTerminal::RowCodes(int r) const {
  std::string s;
  for (int c = 0; c < COLS; ++c) s.push_back(static_cast<char>(cells_[r][c].ch));
  return s;
}

void FakeTerminal::Byte(uint8_t b) {
  switch (state_) {
    case GROUND:
      if (b == 0x1B) {
        state_ = ESC;
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
      } else if (b < 0x80 || raw_cp437_) {
        // In raw mode the byte goes to Unicode and Text turns it back into a PC code, so both
        // modes share one drawing path.
        Text(b < 0x80 ? b : Cp437ToUnicode(b));
      } else if (b >= 0xC2 && b <= 0xF4) {
        state_ = UTF8;
        utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // The mask keeps the payload bits of the lead byte. For C3 A9 one byte is left, the mask
        // is 1F and the value 3; the next byte makes it (3 << 6) | 29 hex = E9 hex.
        utf8_cp_ = b & (0x3F >> utf8_left_);
      } else {
        Text('?');
      }
      break;
    case UTF8:
      if ((b & 0xC0) != 0x80) {
        state_ = GROUND;
        Text('?');
        // The byte that broke the character is not part of it and is handled afresh; the state is
        // already GROUND, so this recurses only once.
        Byte(b);
        break;
      }
      utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) {
        state_ = GROUND;
        Text(utf8_cp_);
      }
      break;
    case ESC:
      state_ = GROUND;
      if (b == '[') {
        state_ = CSI;
        params_.clear();
        intermediate_ = 0;
      } else if (b == 'D') {
        LineFeed();
      } else if (b == 'M') {
        if (cur_row_ == top_margin_) {
          // Reverse index: at the top margin the region moves down instead of the cursor moving
          // up.
          ScrollDown(top_margin_, bottom_margin_);
        } else if (cur_row_ > 0) {
          --cur_row_;
        }
      } else if (b == 'c') {
        Scramble(' ');
      }
      break;
    case CSI:
      if (b >= 0x40 && b <= 0x7E) {
        state_ = GROUND;
        Sequence(b);
      } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = b;
      } else {
        params_.push_back(static_cast<char>(b));
      }
      break;
  }
}

void FakeTerminal::Text(uint32_t u) {
  int c = UnicodeToCp437(u, false);
  // Code 0 also shows as a blank, so the space is set explicitly to be stored as 32 whatever the
  // lookup finds.
  if (u == ' ') c = ' ';
  Cell& cell = cells_[cur_row_][cur_col_];
  cell.ch = static_cast<uint8_t>(c < 0 ? '?' : c);
  uint8_t fg = static_cast<uint8_t>(fg_ | ((bold_ || bright_fg_) ? 8 : 0));
  // PC attribute: foreground in bits 0-2, brightness in bit 3, background from bit 4, blink in bit
  // 7. SGR 1;33;44 gives 6 | 8 and background 1, so 1E hex.
  cell.attr = static_cast<uint8_t>(fg | (bg_ << 4) | (blink_ ? 0x80 : 0));
  if (cur_col_ < COLS - 1) ++cur_col_;  // auto-wrap is off
}

void FakeTerminal::Control(uint8_t b) {
  switch (b) {
    case 0x07: ++bells_; break;
    case 0x08: if (cur_col_ > 0) --cur_col_; break;
    case 0x0A: LineFeed(); break;
    case 0x0D: cur_col_ = 0; break;
    default: break;
  }
}

void FakeTerminal::LineFeed() {
  // Only the bottom margin scrolls. A cursor below the region moves down to the last row and then
  // stays there. The column does not change.
  if (cur_row_ == bottom_margin_) {
    ScrollUp(top_margin_, bottom_margin_);
  } else if (cur_row_ < ROWS - 1) {
    ++cur_row_;
  }
}

void FakeTerminal::ScrollUp(int top, int bottom) {
  for (int r = top; r < bottom; ++r) memcpy(cells_[r], cells_[r + 1], sizeof cells_[r]);
  // The freed row takes the current background with the default grey foreground, as the erase
  // sequences below do.
  for (Cell& c : cells_[bottom]) c = Cell{' ', static_cast<uint8_t>(bg_ << 4 | 7)};
}

void FakeTerminal::ScrollDown(int top, int bottom) {
  // Copies from the bottom up, so that each row is read before it is overwritten; ScrollUp goes
  // the other way for the same reason.
  for (int r = bottom; r > top; --r) memcpy(cells_[r], cells_[r - 1], sizeof cells_[r]);
  for (Cell& c : cells_[top]) c = Cell{' ', static_cast<uint8_t>(bg_ << 4 | 7)};
}

void FakeTerminal::Sequence(uint8_t f) {
  bool priv = !params_.empty() && params_[0] == '?';
  std::vector<int> p = SplitParams(priv ? params_.substr(1) : params_);
  if (intermediate_ == ' ' && f == 'q') {
    cursor_shape_ = Param(p, 0, 0);
    return;
  }
  if (intermediate_ != 0) return;
  if (priv) {
    if (f == 'h' || f == 'l') {
      for (int m : p) {
        if (m == 25) cursor_visible_ = f == 'h';
      }
    }
    return;
  }
  switch (f) {
    case 'H': case 'f':
      cur_row_ = Param(p, 0, 1) - 1;
      cur_col_ = Param(p, 1, 1) - 1;
      break;
    case 'A': cur_row_ -= Param(p, 0, 1); break;
    case 'B': cur_row_ += Param(p, 0, 1); break;
    case 'C': cur_col_ += Param(p, 0, 1); break;
    case 'D': cur_col_ -= Param(p, 0, 1); break;
    case 'G': cur_col_ = Param(p, 0, 1) - 1; break;
    case 'd': cur_row_ = Param(p, 0, 1) - 1; break;
    case 'J':
      if (Param(p, 0, 0) == 2) {
        for (auto& row : cells_) {
          for (Cell& c : row) c = Cell{' ', static_cast<uint8_t>(bg_ << 4 | 7)};
        }
      }
      break;
    case 'K':
      for (int c = cur_col_; c < COLS; ++c) cells_[cur_row_][c] = Cell{' ', static_cast<uint8_t>(bg_ << 4 | 7)};
      break;
    case 'X':
      for (int c = cur_col_, n = Param(p, 0, 1); c < COLS && n > 0; ++c, --n) {
        cells_[cur_row_][c] = Cell{' ', static_cast<uint8_t>(bg_ << 4 | 7)};
      }
      break;
    case 'm': Sgr(); break;
    case 'r':
      // Margins arrive 1-based and are kept 0-based and inclusive: CSI 5;20 r makes the region
      // rows 4 to 19. An empty or too tall region falls back to the whole screen, which keeps the
      // scroll loops inside the grid.
      top_margin_ = Param(p, 0, 1) - 1;
      bottom_margin_ = Param(p, 1, ROWS) - 1;
      if (top_margin_ >= bottom_margin_ || bottom_margin_ >= ROWS) {
        top_margin_ = 0;
        bottom_margin_ = ROWS - 1;
      }
      cur_row_ = 0;
      cur_col_ = 0;
      break;
    case 'S':
      for (int i = Param(p, 0, 1); i > 0; --i) ScrollUp(top_margin_, bottom_margin_);
      break;
    case 'T':
      for (int i = Param(p, 0, 1); i > 0; --i) ScrollDown(top_margin_, bottom_margin_);
      break;
    default: break;
  }
  // The moves above can overshoot, for example CSI 99 A from row 3, and Text and the erase cases
  // use the position as an index, so it is clamped before returning.
  if (cur_row_ < 0) cur_row_ = 0;
  if (cur_row_ >= ROWS) cur_row_ = ROWS - 1;
  if (cur_col_ < 0) cur_col_ = 0;
  if (cur_col_ >= COLS) cur_col_ = COLS - 1;
}

void FakeTerminal::Sgr() {
  std::vector<int> p = SplitParams(params_);
  for (int v : p) {
    // An omitted parameter is -1, so a bare CSI m resets the colours just as CSI 0 m does.
    if (v <= 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = bright_fg_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 25) {
      blink_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = kAnsiToPc[v - 30];
      bright_fg_ = false;
    } else if (v >= 90 && v <= 97) {
      fg_ = kAnsiToPc[v - 90];
      bright_fg_ = true;
    } else if (v == 39) {
      fg_ = 7;
      bright_fg_ = false;
    } else if (v >= 40 && v <= 47) {
      bg_ = kAnsiToPc[v - 40];
    } else if (v == 49) {
      bg_ = 0;
    }
  }
}

}  // namespace quav
