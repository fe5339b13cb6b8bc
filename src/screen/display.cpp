/*
 * Turns rows of character cells into terminal bytes by one of two routes. With METHOD_ANSI,
 * AnsiWriteRow compares cells with the shadow and appends bytes at once; the other methods store
 * cells in g_writer, which works out its bytes only during DisplayFlush. Both routes collect in
 * g.out, and DisplayFlush hands that to the device. DisplayInit must succeed before rows are
 * written with METHOD_ANSI, because it allocates the shadow they are compared with.
 */
#include "screen/display.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/term/cp437.h"
#include "screen/diffwriter.h"
#include "song/heapmem.h"

namespace quav {

namespace {

struct DisplayState {
  TermOptions opts{true, false, METHOD_SNOW, 6, 7};
  TermDevice* dev = nullptr;
  bool raw = false;
  Cell** shadow = nullptr;  // ansi: what the terminal shows
  int last_attr = -1;       // ansi: attribute last sent
  std::string out;
};

DisplayState g;
DiffWriter g_writer;

// ANSI colour codes by PC colour number.
const char* const kAnsiFg[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
const char* const kAnsiBg[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

void AnsiChar(uint8_t ch) {
  if (g.raw) {
    g.out += static_cast<char>(Cp437RawByte(ch));
    return;
  }
  char u[4];
  int n = Cp437ToUtf8(ch, u);
  g.out.append(u, static_cast<size_t>(n));
}

void AnsiCursor(int row, int col) {
  char b[24];
  int n = snprintf(b, sizeof b, "\x1b[%d;%dH", row + 1, col + 1);
  g.out.append(b, static_cast<size_t>(n));
}

void AnsiWriteRow(const Cell* cells, int row, int col, int count) {
  if (row == SCREEN_ROWS - 1 && col + count + 1 >= SCREEN_COLS) --count;  // never the bottom-right cell
  // Starting at -2 forces a cursor move before the first changed cell; -1 would skip it at column
  // 0.
  int last = -2;
  for (int i = 0; i < count; ++i) {
    int c = col + i;
    Cell cell = cells[i];
    if (g.shadow[row][c] == cell) continue;
    // Consecutive changed cells share one move: changes at columns 5, 6 and 8 send moves for 5 and
    // 8 only.
    if (c != last + 1) AnsiCursor(row, c);
    if (cell.attr != g.last_attr) {
      // Bold and blink are only ever switched on below, so the reset is what turns them off, and
      // both colours must follow it. Attribute 0x1E sends 0, 1, 33, 44.
      g.out += "\x1b[0m";
      if (cell.attr & 0x08) g.out += "\x1b[1m";
      if (cell.attr & 0x80) g.out += "\x1b[5m";
      g.out += "\x1b[";
      g.out += kAnsiFg[cell.attr & 7];
      g.out += "m\x1b[";
      g.out += kAnsiBg[(cell.attr >> 4) & 7];
      g.out += 'm';
      g.last_attr = cell.attr;
    }
    AnsiChar(cell.ch);
    g.shadow[row][c] = cell;
    last = c;
  }
}

void FreeShadow() {
  if (!g.shadow) return;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    if (g.shadow[r]) HeapFree(g.shadow[r]);
  }
  HeapFree(g.shadow);
  g.shadow = nullptr;
}

}  // namespace

TermOptions ParseTermOptions(const char* term, bool machine_colour) {
  TermOptions o{};
  const char* words[3] = {"", "", ""};
  char buf[3][16] = {};
  if (term) {
    int w = 0;
    const char* p = term;
    while (*p && w < 3) {
      while (*p && strchr(" ,/", *p)) ++p;
      if (!*p) break;
      int n = 0;
      while (*p && !strchr(" ,/", *p)) {
        // A sixteenth character pins n at 16, and the word is then marked '#' so its truncated
        // text cannot match an option.
        if (n < 15) buf[w][n++] = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        else n = 16;  // too long to be any word we know
        ++p;
      }
      buf[w][n < 16 ? n : 15] = 0;
      if (n == 16) buf[w][0] = '#';
      words[w] = buf[w];
      ++w;
    }
  }
  o.colour = strcmp(words[0], "color") == 0 ? true : strcmp(words[0], "mono") == 0 ? false : machine_colour;
  o.big_cursor = strcmp(words[1], "big") == 0 ? true : strcmp(words[1], "small") == 0 ? false : !o.colour;
  if (strcmp(words[2], "dump") == 0) o.method = METHOD_DUMP;
  else if (strcmp(words[2], "snow") == 0) o.method = METHOD_SNOW;
  else if (strcmp(words[2], "bios") == 0) o.method = METHOD_BIOS;
  else if (strcmp(words[2], "ansi") == 0) o.method = METHOD_ANSI;
  else o.method = o.colour ? METHOD_SNOW : METHOD_DUMP;
  o.cursor_end = o.big_cursor ? 13 : 7;
  o.cursor_start = static_cast<uint8_t>(o.cursor_end - 1);
  return o;
}

uint8_t MakeColorAttribute(uint8_t fg, uint8_t bg) {
  return static_cast<uint8_t>((fg & 0x8F) | ((bg & 7) << 4));
}

// Any nonzero background becomes 7 and forces foreground 0, while foregrounds other than 0 and 1
// become 7. So fg 2 on bg 4 gives 0x70, and fg 12 on bg 0 gives 0x0F.
uint8_t MakeMonoAttribute(uint8_t fg, uint8_t bg) {
  int f = fg & 7;
  if (f != 0 && f != 1) f = 7;
  int b = bg & 7;
  if (b != 0) b = 7;
  return static_cast<uint8_t>((fg & 0x80) | (b << 4) | (fg & 8) | (b == 7 ? 0 : f));
}

uint8_t MakeAttribute(uint8_t fg, uint8_t bg) {
  return g.opts.colour ? MakeColorAttribute(fg, bg) : MakeMonoAttribute(fg, bg);
}

int DisplayInit(const TermOptions& opts, TermDevice* dev, bool raw_cp437) {
  DisplayEnd();
  g.opts = opts;
  g.dev = dev;
  g.raw = raw_cp437;
  g.last_attr = -1;
  g.out.clear();
  g_writer = DiffWriter(!raw_cp437);
  if (opts.method == METHOD_ANSI) {
    g.shadow = static_cast<Cell**>(HeapAlloc(SCREEN_ROWS * sizeof(Cell*)));
    if (!g.shadow) return 0;
    // Null every row first, so that FreeShadow can clean up after an allocation fails partway.
    for (int r = 0; r < SCREEN_ROWS; ++r) g.shadow[r] = nullptr;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      g.shadow[r] = static_cast<Cell*>(HeapAlloc(SCREEN_COLS * sizeof(Cell)));
      if (!g.shadow[r]) {
        FreeShadow();
        return 0;
      }
    }
  }
  return 1;
}

void DisplayEnd() {
  // Collected bytes are dropped, not sent; call DisplayFlush first if they matter.
  g.out.clear();
  FreeShadow();
  g.dev = nullptr;
}

const TermOptions& DisplayOptions() { return g.opts; }

void DisplayStartupClear() {
  if (g.opts.method == METHOD_ANSI) {
    Cell blank{' ', MakeAttribute(7, 0)};
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      for (int c = 0; c < SCREEN_COLS; ++c) g.shadow[r][c] = blank;
    }
    g.out += "\x1b[2J";
  } else {
    g_writer.Clear(g.out);
  }
  DisplayFlush();
}

void DisplayWriteRow(const Cell* cells, int row, int col, int count) {
  if (g.opts.method == METHOD_ANSI) {
    AnsiWriteRow(cells, row, col, count);
  } else {
    g_writer.PutCells(cells, row, col, count);
  }
}

// With METHOD_ANSI the move is sent in call order, so place the cursor after writing rows; the
// writer applies it at the end of its flush.
void DisplayPlaceCursor(int row, int col) {
  if (g.opts.method == METHOD_ANSI) {
    AnsiCursor(row, col);
  } else {
    g_writer.PlaceCursor(row, col);
  }
}

void DisplayCursorShape(int start, int end) {
  (void)end;
  g.out += start == 0 ? "\x1b[2 q" : "\x1b[4 q";
}

void DisplayCursorVisible(bool visible) {
  g.out += visible ? "\x1b[?25h" : "\x1b[?25l";
  if (g.opts.method != METHOD_ANSI) g_writer.SetCursorVisible(visible);
}

void DisplayFlush() {
  // The writer must run before the empty test, since its pending changes are not yet in g.out.
  if (g.opts.method != METHOD_ANSI) g_writer.Flush(g.out);
  if (g.out.empty()) return;
  if (g.dev) g.dev->Write(g.out.data(), g.out.size());
  g.out.clear();
}

void DisplayRepaint() {
  if (g.opts.method == METHOD_ANSI) {
    if (!g.shadow) return;
    Cell row[SCREEN_COLS];
    g.out += "\x1b[0m\x1b[2J";
    g.last_attr = -1;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      memcpy(row, g.shadow[r], sizeof row);
      // The row was copied first because this overwrites the shadow with a value that ordinary
      // cells differ from, making AnsiWriteRow send them again.
      for (int c = 0; c < SCREEN_COLS; ++c) g.shadow[r][c] = Cell{0, 0xFF};
      AnsiWriteRow(row, r, 0, SCREEN_COLS);
    }
  } else {
    // Forget drops the known cursor position and requests its placement again; Clear then models a
    // blank screen, so the flush sends only what differs from blanks.
    g_writer.Forget();
    g_writer.Clear(g.out);
  }
  DisplayFlush();
}

}  // namespace quav
