#include "screen/diffwriter.h"

#include <cstdio>
#include <cstring>

#include "platform/term/cp437.h"

namespace quav {

namespace {

// PC colour order (blue = 1) to SGR colour order (red = 1).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void AppendNum(std::string& out, int n) {
  char b[12];
  int len = snprintf(b, sizeof b, "%d", n);
  out.append(b, static_cast<size_t>(len));
}

int FgCode(uint8_t attr) { return ((attr & 8) ? 90 : 30) + kPcToAnsi[attr & 7]; }
int BgCode(uint8_t attr) { return 40 + kPcToAnsi[(attr >> 4) & 7]; }

bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

}  // namespace

bool DiffWriter::Same(int r, int c) const {
  const Shown& m = model_[r][c];
  const Cell& t = target_[r][c];
  if (m.attr == UNKNOWN) return false;
  if (m.ch == t.ch && m.attr == t.attr) return true;
  return IsBlank(m.ch) && IsBlank(t.ch) && (m.attr & 0x70) == (t.attr & 0x70);
}

std::string SgrParams(uint8_t attr) {
  std::string s;
  AppendNum(s, FgCode(attr));
  s += ';';
  AppendNum(s, BgCode(attr));
  if (attr & 0x80) s += ";5";
  return s;
}

DiffWriter::DiffWriter(bool utf8) : utf8_(utf8) {
  for (auto& row : target_) {
    for (Cell& c : row) c = Cell{' ', 0x07};
  }
  Forget();
}

void DiffWriter::Forget() {
  for (auto& row : model_) {
    for (Shown& s : row) s = Shown{0, UNKNOWN};
  }
  dirty_rows_ = (1u << SCREEN_ROWS) - 1;
  cur_row_ = cur_col_ = -1;
  attr_ = -1;
  cursor_pending_ = want_row_ >= 0;
}

void DiffWriter::Clear(std::string& out) {
  out += "\x1b[0;37;40m\x1b[2J";
  attr_ = 0x07;
  for (auto& row : model_) {
    for (Shown& s : row) s = Shown{' ', 0x07};
  }
  dirty_rows_ = 0;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLS; ++c) {
      if (!Same(r, c)) dirty_rows_ |= 1u << r;
    }
  }
}

void DiffWriter::PutCells(const Cell* cells, int row, int col, int count) {
  if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return;
  if (count > SCREEN_COLS - col) count = SCREEN_COLS - col;
  if (count <= 0) return;
  if (memcmp(&target_[row][col], cells, static_cast<size_t>(count) * sizeof(Cell)) == 0) return;
  memcpy(&target_[row][col], cells, static_cast<size_t>(count) * sizeof(Cell));
  dirty_rows_ |= 1u << row;
}

void DiffWriter::SetCursorVisible(bool visible) {
  if (visible && !cursor_visible_) cursor_pending_ = true;  // it shows where it was placed
  cursor_visible_ = visible;
}

void DiffWriter::PlaceCursor(int row, int col) {
  want_row_ = row;
  want_col_ = col < SCREEN_COLS ? col : SCREEN_COLS - 1;
  cursor_pending_ = true;
}

int DiffWriter::CharBytes(uint8_t ch) const {
  if (!utf8_) return 1;
  uint32_t u = Cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

void DiffWriter::PutChar(uint8_t ch, std::string& out) {
  if (!utf8_) {
    out += static_cast<char>(Cp437RawByte(ch));
    return;
  }
  char u[4];
  int n = Cp437ToUtf8(ch, u);
  out.append(u, static_cast<size_t>(n));
}

void DiffWriter::SetAttr(uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  std::string params;
  if (attr_ >= 0) {
    uint8_t old = static_cast<uint8_t>(attr_);
    auto add = [&params](int code) {
      if (!params.empty()) params += ';';
      AppendNum(params, code);
    };
    if ((old & 0x0F) != (attr & 0x0F)) add(FgCode(attr));
    if ((old & 0x70) != (attr & 0x70)) add(BgCode(attr));
    if ((old & 0x80) != (attr & 0x80)) add((attr & 0x80) ? 5 : 25);
  } else {
    params = "0;" + SgrParams(attr);
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  attr_ = attr;
}

void DiffWriter::MoveTo(int r, int c, std::string& out) {
  if (r == cur_row_ && c == cur_col_) return;
  // Candidates, cheapest wins: absolute position, column only, relative
  // forward, carriage return, and re-sending the unchanged cells in between.
  int best = r == 0 && c == 0 ? 3 : 4 + Digits(r + 1) + (c > 0 ? 1 + Digits(c + 1) : 0);  // ESC [ r ; c H
  enum { CUP, CHA, CUF, CR, RESEND, CRLF } how = CUP;
  if (r == cur_row_) {
    int cha = 3 + Digits(c + 1);
    if (cha < best) { best = cha; how = CHA; }
    if (c == 0 && 1 < best) { best = 1; how = CR; }
    if (c > cur_col_) {
      int n = c - cur_col_;
      int cuf = 3 + Digits(n);
      if (cuf < best) { best = cuf; how = CUF; }
      int resend = 0;
      for (int k = cur_col_; k < c && resend < best; ++k) {
        const Shown& s = model_[r][k];
        if (s.attr != attr_ || s.attr == UNKNOWN) { resend = best; break; }
        resend += CharBytes(s.ch);
      }
      if (resend < best) { best = resend; how = RESEND; }
    }
  } else if (cur_row_ >= 0 && r == cur_row_ + 1 && c == 0 && cur_row_ < SCREEN_ROWS - 1 && 2 < best) {
    best = 2;
    how = CRLF;
  }
  switch (how) {
    case CUP:
      out += "\x1b[";
      if (r > 0 || c > 0) AppendNum(out, r + 1);
      if (c > 0) {
        out += ';';
        AppendNum(out, c + 1);
      }
      out += 'H';
      break;
    case CHA:
      out += "\x1b[";
      AppendNum(out, c + 1);
      out += 'G';
      break;
    case CUF:
      out += "\x1b[";
      AppendNum(out, c - cur_col_);
      out += 'C';
      break;
    case CR: out += '\r'; break;
    case CRLF: out += "\r\n"; break;
    case RESEND:
      for (int k = cur_col_; k < c; ++k) PutChar(model_[r][k].ch, out);
      break;
  }
  cur_row_ = r;
  cur_col_ = c;
}

bool DiffWriter::RowEqualsShown(int tr, int sr) const {
  for (int c = 0; c < SCREEN_COLS; ++c) {
    if (model_[sr][c].attr != target_[tr][c].attr || model_[sr][c].ch != target_[tr][c].ch) return false;
  }
  return true;
}

// Rows that moved by one (a list scrolled, text inserted) are moved by the
// terminal inside a scroll region instead of being sent again.
void DiffWriter::TryScroll(std::string& out) {
  constexpr int kMinRun = 3;
  for (int dir : {1, -1}) {
    int best_a = -1, best_len = 0;
    int r = 0;
    while (r < SCREEN_ROWS) {
      int src = r + dir;
      if (!(dirty_rows_ & (1u << r)) || src < 0 || src >= SCREEN_ROWS || RowEqualsShown(r, r) ||
          !RowEqualsShown(r, src)) {
        ++r;
        continue;
      }
      int a = r;
      while (r < SCREEN_ROWS && r + dir >= 0 && r + dir < SCREEN_ROWS && !RowEqualsShown(r, r) &&
             RowEqualsShown(r, r + dir)) {
        ++r;
      }
      if (r - a > best_len) {
        best_len = r - a;
        best_a = a;
      }
    }
    if (best_len < kMinRun) continue;
    int top, bottom;  // region rows, 0-based
    if (dir == 1) {
      top = best_a;
      bottom = best_a + best_len;
    } else {
      top = best_a - 1;
      bottom = best_a + best_len - 1;
    }
    out += "\x1b[";
    AppendNum(out, top + 1);
    out += ';';
    AppendNum(out, bottom + 1);
    out += 'r';
    out += "\x1b[";
    AppendNum(out, (dir == 1 ? bottom : top) + 1);
    out += 'H';
    out += dir == 1 ? "\n" : "\x1bM";
    out += "\x1b[r";
    // The line scrolled in is blank in the current background (terminals
    // erase with the background colour); unknown if the colours are.
    Shown fresh = attr_ >= 0 ? Shown{' ', static_cast<uint16_t>((attr_ & 0x70) | 0x07)} : Shown{0, UNKNOWN};
    if (dir == 1) {
      memmove(&model_[top], &model_[top + 1], sizeof(model_[0]) * static_cast<size_t>(bottom - top));
      for (Shown& s : model_[bottom]) s = fresh;
    } else {
      memmove(&model_[top + 1], &model_[top], sizeof(model_[0]) * static_cast<size_t>(bottom - top));
      for (Shown& s : model_[top]) s = fresh;
    }
    for (int k = top; k <= bottom; ++k) dirty_rows_ |= 1u << k;
    cur_row_ = cur_col_ = -1;  // margins reset homes the cursor on some terminals only
    return;
  }
}

void DiffWriter::FlushRow(int r, std::string& out) {
  // Where the row ends in blanks of one background, and how many of those
  // cells must change.
  int tail = SCREEN_COLS;
  while (tail > 0 && IsBlank(target_[r][tail - 1].ch) &&
         (target_[r][tail - 1].attr & 0x70) == (target_[r][SCREEN_COLS - 1].attr & 0x70)) {
    --tail;
  }
  int tail_changes = 0;
  for (int c = tail; c < SCREEN_COLS; ++c) tail_changes += Same(r, c) ? 0 : 1;
  for (int c = 0; c < SCREEN_COLS; ++c) {
    if (c == tail && tail_changes > 4) {
      // Erase to the end of the line in the tail's background.
      int first = c;
      while (Same(r, first)) ++first;
      MoveTo(r, first, out);
      uint8_t want = target_[r][first].attr;
      if (attr_ < 0 || (attr_ & 0x70) != (want & 0x70)) SetAttr(want, out);
      out += "\x1b[K";
      for (int k = first; k < SCREEN_COLS; ++k) model_[r][k] = Shown{' ', static_cast<uint16_t>((attr_ & 0x70) | 0x07)};
      return;
    }
    if (Same(r, c)) continue;
    const Cell& t = target_[r][c];
    if (IsBlank(t.ch)) {
      // A run of blanks of one background inside the row: erase it when
      // that and the move past it cost less than writing the blanks.
      int run = 1;
      while (c + run < tail && IsBlank(target_[r][c + run].ch) && (target_[r][c + run].attr & 0x70) == (t.attr & 0x70)) {
        ++run;
      }
      if (6 + 2 * Digits(run) < run) {
        MoveTo(r, c, out);
        if (attr_ < 0 || (attr_ & 0x70) != (t.attr & 0x70)) SetAttr(t.attr, out);
        out += "\x1b[";
        AppendNum(out, run);
        out += 'X';
        for (int k = c; k < c + run; ++k) model_[r][k] = Shown{' ', static_cast<uint16_t>((attr_ & 0x70) | 0x07)};
        c += run - 1;
        continue;
      }
    }
    MoveTo(r, c, out);
    SetAttr(t.attr, out);
    PutChar(t.ch, out);
    model_[r][c] = Shown{t.ch, t.attr};
    cur_col_ = c + 1 < SCREEN_COLS ? c + 1 : -1;  // the last column does not advance: position unknown
    if (cur_col_ < 0) cur_row_ = -1;
  }
}

void DiffWriter::Flush(std::string& out) {
  if (dirty_rows_ != 0) {
    TryScroll(out);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      if (dirty_rows_ & (1u << r)) FlushRow(r, out);
    }
    dirty_rows_ = 0;
    // Writing moved the terminal's cursor; a visible one goes back to where
    // it was placed (a field being typed in, while Now is redrawn).
    if (cursor_visible_ && (cur_row_ != want_row_ || cur_col_ != want_col_)) cursor_pending_ = true;
  }
  if (cursor_pending_ && want_row_ >= 0) {
    MoveTo(want_row_, want_col_, out);
    cursor_pending_ = false;
  }
}

}  // namespace quav
