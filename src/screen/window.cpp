/*
 * Keeps text windows as cell arrays in memory and sends them to the display on request. Text,
 * editing and colour calls change only a window's cells and cursor; RefreshWindow then sends one
 * window, and RedrawScreen composes all of them into the shared screen image and sends that.
 * InitScreen must succeed before composing, because it allocates the image and makes the root
 * window, which lies at the bottom of the list. The display cursor has its own position, shape and
 * visibility count, separate from each window's cursor.
 */
#include "screen/window.h"

#include <optional>
#include <string>

#include "platform/environment.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/timer.h"
#include "platform/term/termdev.h"
#include "screen/display.h"
#include "screen/mouse.h"
#include "song/heapmem.h"

namespace quav {

namespace {

struct ScreenState {
  Window* list = nullptr;  // top-level Windows, newest first
  Window* root = nullptr;
  Cell** image = nullptr;  // the composition buffer
  uint8_t cursor_start = 6;
  uint8_t cursor_end = 7;
  // The cursor is visible while this is 0 or more.
  int cursor_count = 0;
  int cursor_row = 0;  // where the display cursor was last placed
  int cursor_col = 0;
  int stack_depth = 0;
  uint8_t stack_row[8] = {};
  uint8_t stack_col[8] = {};
  // Shared by the printf functions, which cut their text to 127 characters.
  char format[128] = {};
};

ScreenState s;

void BlankRow(Window* w, int r) {
  Cell blank{' ', w->attr};
  for (int c = 0; c <= w->last_col; ++c) w->row_cells[r][c] = blank;
}

// The two rows must differ, since memcpy does not allow overlap.
void CopyRow(Window* w, int to, int from) {
  memcpy(w->row_cells[to], w->row_cells[from], (w->last_col + 1u) * sizeof(Cell));
}

// On the last row without WIN_SCROLL the cursor returns to column 0 of that same row, so later
// text overwrites it.
void NewLine(Window* w) {
  w->cur_col = 0;
  if (w->cur_row < w->last_row) {
    ++w->cur_row;
  } else if (w->flags & WIN_SCROLL) {
    ScrollWindow(w, 1);
    // ScrollWindow moved the cursor up with the text; this puts it back on the freed bottom row.
    w->cur_row = w->last_row;
  }
}

void ComposeChain(const Window* w) {
  for (const Window* x = w; x; x = x->child) {
    // Hiding skips this window alone; the rest of its chain is still composed.
    if (x->flags & WIN_HIDDEN) continue;
    for (int r = 0; r <= x->last_row; ++r) {
      // No bounds check is needed here because NewWindow refuses rectangles that leave the screen.
      memcpy(&s.image[x->top + r][x->left], x->row_cells[r], (x->last_col + 1u) * sizeof(Cell));
    }
  }
}

// The recursion reaches the end of the list before it copies anything, so newer windows overwrite
// older ones.
void ComposeFrom(const Window* w) {  // older Windows first
  if (!w) return;
  ComposeFrom(w->next);
  ComposeChain(w);
}

// The link is a member pointer, so one walk serves both the top-level list (next) and a subwindow
// chain (child). A window that is not found leaves the list unchanged.
bool Unlink(Window** head, Window* w, Window* Window::*link) {
  for (Window** p = head; *p; p = &((*p)->*link)) {
    if (*p == w) {
      *p = w->*link;
      return true;
    }
  }
  return false;
}

void ApplyCursorShape() {
  DisplayCursorShape(s.cursor_start, s.cursor_end);
  DisplayFlush();
}

}  // namespace

// A size of 0 means up to the screen edge: rows 0 with top 5 gives SCREEN_ROWS - 5. The cells are
// not initialised, so clear the window before showing it.
Window* NewWindow(int rows, int cols, int top, int left) {
  if (rows < 0 || cols < 0 || top < 0 || left < 0) return nullptr;
  if (rows == 0) rows = SCREEN_ROWS - top;
  if (cols == 0) cols = SCREEN_COLS - left;
  if (rows <= 0 || cols <= 0 || top + rows > SCREEN_ROWS || left + cols > SCREEN_COLS) return nullptr;
  size_t bytes = sizeof(Window) + static_cast<size_t>(rows) * sizeof(Cell*) +
                 static_cast<size_t>(rows) * static_cast<size_t>(cols) * sizeof(Cell);
  // HeapAlloc returns a locked block, so compaction cannot move it and the row pointers into it
  // stay valid.
  void* block = HeapAlloc(static_cast<uint32_t>(bytes));
  if (!block) return nullptr;
  Window* w = static_cast<Window*>(block);
  w->row_cells = reinterpret_cast<Cell**>(w + 1);
  Cell* cells = reinterpret_cast<Cell*>(w->row_cells + rows);
  for (int r = 0; r < rows; ++r) w->row_cells[r] = cells + r * cols;
  w->cur_row = w->cur_col = 0;
  w->last_row = static_cast<uint8_t>(rows - 1);
  w->last_col = static_cast<uint8_t>(cols - 1);
  w->top = static_cast<uint8_t>(top);
  w->left = static_cast<uint8_t>(left);
  w->fg = 7;
  w->bg = 0;
  w->attr = MakeAttribute(7, 0);
  w->flags = WIN_SCROLL;
  w->child = nullptr;
  w->parent = nullptr;
  w->next = s.list;
  s.list = w;
  return w;
}

// Position is relative to the parent, but the limits checked are those of the screen, and a size
// of 0 also reaches to the screen edge.
Window* NewSubWindow(Window* parent, int rows, int cols, int row, int col) {
  if (!parent) return nullptr;
  Window* w = NewWindow(rows, cols, parent->top + row, parent->left + col);
  if (!w) return nullptr;
  // NewWindow has just put w at the head of the top-level list; take it off again before linking
  // it to the parent.
  s.list = w->next;
  w->next = nullptr;
  w->parent = parent;
  w->child = parent->child;
  parent->child = w;
  w->attr = parent->attr;
  w->fg = parent->fg;
  w->bg = parent->bg;
  return w;
}

// The display keeps the old picture until something is refreshed or redrawn over it.
int DeleteWindow(Window* w) {
  if (!w || w == s.root) return 0;
  bool found = w->parent ? Unlink(&w->parent->child, w, &Window::child) : Unlink(&s.list, w, &Window::next);
  if (!found) return 0;
  HeapFree(w);
  return 1;
}

int RaiseWindow(Window* w) {
  if (!w || w == s.root || w->parent || !Unlink(&s.list, w, &Window::next)) return 0;
  w->next = s.list;
  s.list = w;
  return 1;
}

// A position outside the window leaves the cursor where it was.
int MoveCursor(Window* w, int row, int col) {
  if (row < 0 || row > w->last_row || col < 0 || col > w->last_col) return 0;
  w->cur_row = static_cast<uint8_t>(row);
  w->cur_col = static_cast<uint8_t>(col);
  return 1;
}

// Interprets control codes, unlike PutRawString, which stores every byte as a cell.
int PutString(Window* w, const char* text) {
  for (const char* p = text; *p; ++p) {
    uint8_t ch = static_cast<uint8_t>(*p);
    switch (ch) {
      case 7:
        Beep();
        break;
      case 8:
        // Backspace moves without erasing, and from column 0 it goes to the end of the row above.
        if (w->cur_col > 0) {
          --w->cur_col;
        } else if (w->cur_row > 0) {
          --w->cur_row;
          w->cur_col = w->last_col;
        } else {
          if (w->flags & WIN_SCROLL) ScrollWindow(w, -1);
          // Scrolling down carried the cursor to row 1 where there is one, so set it to the top
          // row again.
          w->cur_row = 0;
          w->cur_col = w->last_col;
        }
        break;
      case 9: {
        // Tab stops are 8 columns apart: column 3 goes to 8, and column 8 to 16. A stop beyond the
        // last column starts a new line.
        int next = (w->cur_col / 8 + 1) * 8;
        if (next > w->last_col) {
          NewLine(w);
        } else {
          w->cur_col = static_cast<uint8_t>(next);
        }
        break;
      }
      case 10:
        NewLine(w);
        break;
      case 11:
        ScrollWindow(w, 1);
        break;
      case 12:
        break;
      case 13:
        w->cur_col = 0;
        break;
      default:
        w->row_cells[w->cur_row][w->cur_col] = Cell{ch, w->attr};
        // Wrapping happens as soon as the last column is written, so filling the bottom right cell
        // of a WIN_SCROLL window scrolls it.
        if (w->cur_col < w->last_col) {
          ++w->cur_col;
        } else {
          NewLine(w);
        }
        break;
    }
  }
  return 1;
}

int PutChar(Window* w, char ch) {
  char text[2] = {ch, 0};
  return PutString(w, text);
}

// Never wraps or scrolls. Text that fills the row leaves the cursor one past the last column,
// where further raw text stores nothing.
int PutRawString(Window* w, const char* text) {
  for (const char* p = text; *p; ++p) {
    // The caller keeps raw text inside the row; a longer text stops at its end.
    if (w->cur_col > w->last_col) break;
    w->row_cells[w->cur_row][w->cur_col] = Cell{static_cast<uint8_t>(*p), w->attr};
    ++w->cur_col;
  }
  return 1;
}

int PutRawChar(Window* w, char ch) {
  char text[2] = {ch, 0};
  return PutRawString(w, text);
}

int WindowPrintf(Window* w, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(s.format, sizeof s.format, format, ap);
  va_end(ap);
  return PutRawString(w, s.format);
}

int WindowPrintfAt(Window* w, int row, int col, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(s.format, sizeof s.format, format, ap);
  va_end(ap);
  // A bad position writes no text and returns 0.
  if (!MoveCursor(w, row, col)) return 0;
  return PutRawString(w, s.format);
}

int ScreenPrintf(const char* format, ...) {
  if (!s.root) return 0;
  va_list ap;
  va_start(ap, format);
  vsnprintf(s.format, sizeof s.format, format, ap);
  va_end(ap);
  return PutRawString(s.root, s.format);
}

int ScreenPrintfAt(int row, int col, const char* format, ...) {
  if (!s.root) return 0;
  va_list ap;
  va_start(ap, format);
  vsnprintf(s.format, sizeof s.format, format, ap);
  va_end(ap);
  if (!MoveCursor(s.root, row, col)) return 0;
  return PutRawString(s.root, s.format);
}

int ClearWindow(Window* w) {
  for (int r = 0; r <= w->last_row; ++r) BlankRow(w, r);
  w->cur_row = w->cur_col = 0;
  return 1;
}

// Starts at the cursor's own cell and does not move the cursor.
int ClearToEndOfLine(Window* w) {
  for (int c = w->cur_col; c <= w->last_col; ++c) w->row_cells[w->cur_row][c] = Cell{' ', w->attr};
  return 1;
}

int InsertLine(Window* w) {
  // Works from the bottom up, so each row is copied before it is overwritten; the last row's text
  // is lost.
  for (int r = w->last_row; r > w->cur_row; --r) CopyRow(w, r, r - 1);
  BlankRow(w, w->cur_row);
  return 1;
}

int DeleteLine(Window* w) {
  for (int r = w->cur_row; r < w->last_row; ++r) CopyRow(w, r, r + 1);
  BlankRow(w, w->last_row);
  return 1;
}

int InsertChar(Window* w, char ch) {
  Cell* row = w->row_cells[w->cur_row];
  // Shifts from the right end for the same reason; the last cell of the row drops out.
  for (int c = w->last_col; c > w->cur_col; --c) row[c] = row[c - 1];
  row[w->cur_col] = Cell{static_cast<uint8_t>(ch), w->attr};
  return 1;
}

int DeleteChar(Window* w) {
  Cell* row = w->row_cells[w->cur_row];
  for (int c = w->cur_col; c < w->last_col; ++c) row[c] = row[c + 1];
  row[w->last_col] = Cell{' ', w->attr};
  return 1;
}

// Positive n moves the text up, negative n down, one row at a time. The cursor follows its text
// until it meets the window's edge: after a scroll by 1, row 5 becomes row 4.
int ScrollWindow(Window* w, int n) {
  for (; n > 0; --n) {
    for (int r = 0; r < w->last_row; ++r) CopyRow(w, r, r + 1);
    BlankRow(w, w->last_row);
    if (w->cur_row > 0) --w->cur_row;
  }
  for (; n < 0; ++n) {
    for (int r = w->last_row; r > 0; --r) CopyRow(w, r, r - 1);
    BlankRow(w, 0);
    if (w->cur_row < w->last_row) ++w->cur_row;
  }
  return 1;
}

// Draws the frame only and leaves the inside as it was. Any corner outside the window returns 0
// before a cell is changed.
int DrawBox(Window* w, int top_row, int bottom_row, int left_col, int right_col, const char* style, char fill) {
  if (top_row < 0 || bottom_row < 0 || left_col < 0 || right_col < 0) return 0;
  if (top_row > w->last_row || bottom_row > w->last_row || left_col > w->last_col || right_col > w->last_col) return 0;
  char kind = style ? style[0] : 0;
  uint8_t h, v, tl, tr, bl, br;
  if (kind == 'D' || kind == 'd') {
    h = 205, v = 186, tl = 201, tr = 187, bl = 200, br = 188;
  } else if (kind == 'S' || kind == 's') {
    h = 196, v = 179, tl = 218, tr = 191, bl = 192, br = 217;
  } else {
    // For other styles the first style character makes the sides, and fill makes the top, bottom
    // and corners.
    h = static_cast<uint8_t>(fill);
    v = static_cast<uint8_t>(kind);
    tl = tr = bl = br = h;
  }
  Cell** rows = w->row_cells;
  for (int c = left_col; c <= right_col; ++c) {
    rows[top_row][c] = Cell{h, w->attr};
    rows[bottom_row][c] = Cell{h, w->attr};
  }
  for (int r = top_row; r <= bottom_row; ++r) {
    rows[r][left_col] = Cell{v, w->attr};
    rows[r][right_col] = Cell{v, w->attr};
  }
  // The corners come last because the side loop has just written over them.
  rows[top_row][left_col] = Cell{tl, w->attr};
  rows[top_row][right_col] = Cell{tr, w->attr};
  rows[bottom_row][left_col] = Cell{bl, w->attr};
  rows[bottom_row][right_col] = Cell{br, w->attr};
  return 1;
}

int BoxWindow(Window* w, const char* style, char fill) {
  return DrawBox(w, 0, w->last_row, 0, w->last_col, style, fill);
}

// Converts the inner window's edges to w's coordinates and steps one cell outward. With w at top 2
// and a four-row inner window at top 5, the frame uses rows 2 and 7. Without room for the frame,
// DrawBox returns 0.
int BoxAround(Window* w, const Window* inner, const char* style, char fill) {
  int top = inner->top - w->top - 1;
  int bottom = inner->top + inner->last_row - w->top + 1;
  int left = inner->left - w->left - 1;
  int right = inner->left + inner->last_col - w->left + 1;
  return DrawBox(w, top, bottom, left, right, style, fill);
}

// Affects text written from now on; cells already stored keep their colours.
uint8_t SetColors(Window* w, uint8_t fg, uint8_t bg) {
  w->fg = fg;
  w->bg = bg;
  w->attr = MakeAttribute(fg, bg);
  return w->attr;
}

uint8_t SwapColors(Window* w) { return SetColors(w, w->bg, w->fg); }

// Recolours stored cells and keeps their characters, without changing the window's current
// colours.
int SetAreaColors(Window* w, int row1, int col1, int row2, int col2, uint8_t fg, uint8_t bg) {
  if (row1 < 0 || col1 < 0 || row2 < 0 || col2 < 0) return 0;
  if (row1 > w->last_row || row2 > w->last_row || col1 > w->last_col || col2 > w->last_col) return 0;
  uint8_t attr = MakeAttribute(fg, bg);
  for (int r = row1; r <= row2; ++r) {
    for (int c = col1; c <= col2; ++c) w->row_cells[r][c].attr = attr;
  }
  return 1;
}

int ResetAreaColors(Window* w, int row1, int col1, int row2, int col2) {
  return SetAreaColors(w, row1, col1, row2, col2, w->fg, w->bg);
}

int RefreshWindow(Window* w) {
  // With nothing in the chain after it, the window's own cells go straight to the display and the
  // screen image is not updated. Otherwise the chain is composed first and w's rectangle is sent
  // from the image. For a subwindow, child is the next in the parent's chain, so those windows are
  // composed too.
  if (!w->child) {
    HideMouse();
    for (int r = 0; r <= w->last_row; ++r) DisplayWriteRow(w->row_cells[r], w->top + r, w->left, w->last_col + 1);
    ShowMouse();
  } else {
    ComposeChain(w);
    HideMouse();
    for (int r = 0; r <= w->last_row; ++r) {
      DisplayWriteRow(&s.image[w->top + r][w->left], w->top + r, w->left, w->last_col + 1);
    }
    ShowMouse();
  }
  if (!(w->flags & WIN_KEEP_CURSOR)) {
    PlaceDisplayCursor(w->top + w->cur_row, w->left + w->cur_col);
  }
  DisplayFlush();
  return 1;
}

int RedrawScreen() {
  if (!s.list) return 0;
  ComposeFrom(s.list);
  HideMouse();
  for (int r = 0; r < SCREEN_ROWS; ++r) DisplayWriteRow(s.image[r], r, 0, SCREEN_COLS);
  ShowMouse();
  DisplayFlush();
  return 1;
}

void BlockCursor() {
  s.cursor_start = 0;
  s.cursor_end = DisplayOptions().colour ? 7 : 13;
  ApplyCursorShape();
}

void LineCursor() {
  bool colour = DisplayOptions().colour;
  s.cursor_start = colour ? 6 : 12;
  s.cursor_end = colour ? 7 : 13;
  ApplyCursorShape();
}

// Calls nest: after two hides, two shows are needed.
void HideCursor() {
  if (--s.cursor_count < 0) {
    DisplayCursorVisible(false);
    DisplayFlush();
  }
}

void ShowCursor() {
  // The count is not capped, so a show too many takes an extra hide to undo.
  if (++s.cursor_count >= 0) {
    DisplayCursorShape(s.cursor_start, s.cursor_end);
    DisplayCursorVisible(true);
    DisplayFlush();
  }
}

void PushCursorPosition() {
  // Eight positions fit; a further push is dropped.
  if (s.stack_depth < 8) {
    s.stack_row[s.stack_depth] = static_cast<uint8_t>(s.cursor_row);
    s.stack_col[s.stack_depth] = static_cast<uint8_t>(s.cursor_col);
    ++s.stack_depth;
  }
}

void PopCursorPosition() {
  if (s.stack_depth == 0) return;
  --s.stack_depth;
  PlaceDisplayCursor(s.stack_row[s.stack_depth], s.stack_col[s.stack_depth]);
  DisplayFlush();
}

int PlaceDisplayCursor(int row, int col) {
  // Column SCREEN_COLS is accepted, since raw text filling a full-width row leaves the cursor
  // there.
  if (row < 0 || row >= SCREEN_ROWS || col < 0 || col > SCREEN_COLS) return 0;
  s.cursor_row = row;
  s.cursor_col = col;
  DisplayPlaceCursor(row, col);
  DisplayFlush();  // a field's cursor keys move nothing else on the screen
  return 1;
}

Window* InitScreen() {
  const std::optional<std::string> term = EnvGet("TERM");
  return InitScreenWith(term ? term->c_str() : nullptr);
}

Window* InitScreenWith(const char* term) {
  TermDevice* dev = ActiveTerminal();
  if (!dev) return nullptr;
  // Frees any earlier screen first, so initialising again starts from an empty window list.
  ShutdownScreen();
  TermOptions opts = ParseTermOptions(term, true);
  const std::optional<std::string> raw_setting = EnvGet("QUAV_TERM_CP437");
  const char* raw = raw_setting ? raw_setting->c_str() : nullptr;
  // The last argument is false when the variable is unset, empty or "0", and true for other
  // values.
  if (!DisplayInit(opts, dev, raw && *raw && strcmp(raw, "0") != 0)) return nullptr;
  s.cursor_start = opts.cursor_start;
  s.cursor_end = opts.cursor_end;
  s.cursor_count = 0;
  s.stack_depth = 0;
  s.image = static_cast<Cell**>(
      HeapAlloc(SCREEN_ROWS * sizeof(Cell*) + SCREEN_ROWS * SCREEN_COLS * sizeof(Cell)));
  if (!s.image) {
    DisplayEnd();
    return nullptr;
  }
  Cell* cells = reinterpret_cast<Cell*>(s.image + SCREEN_ROWS);
  for (int r = 0; r < SCREEN_ROWS; ++r) s.image[r] = cells + r * SCREEN_COLS;
  // Being the first window created, the root stays last in the list and is composed beneath the
  // others; RaiseWindow and DeleteWindow refuse it.
  Window* root = NewWindow(SCREEN_ROWS, SCREEN_COLS, 0, 0);
  if (!root) {
    HeapFree(s.image);
    s.image = nullptr;
    DisplayEnd();
    return nullptr;
  }
  s.root = root;
  SetColors(root, 7, 0);
  ClearWindow(root);
  // Gives the image defined contents before any composition.
  for (int r = 0; r < SCREEN_ROWS; ++r) memcpy(s.image[r], root->row_cells[r], SCREEN_COLS * sizeof(Cell));
  DisplayStartupClear();
  if (opts.method != METHOD_ANSI) RefreshWindow(root);
  MouseStartup();
  return root;
}

// Leaves the root on display with its bottom row blank and the cursor one row above. Frees
// nothing; that is left to ShutdownScreen.
void EndScreen() {
  if (!s.root) return;
  MoveCursor(s.root, SCREEN_ROWS - 1, 0);
  ClearToEndOfLine(s.root);
  RefreshWindow(s.root);
  PlaceDisplayCursor(SCREEN_ROWS - 2, 0);
  ShowCursor();
  HideMouse();
  DisplayFlush();
}

// Frees each window's subwindows before the window itself, reading every link before its block
// goes. The root is in the list and is freed with the others. It also works when no screen was set
// up.
void ShutdownScreen() {
  while (s.list) {
    Window* w = s.list;
    while (w->child) {
      Window* c = w->child;
      w->child = c->child;
      HeapFree(c);
    }
    s.list = w->next;
    HeapFree(w);
  }
  s.root = nullptr;
  if (s.image) HeapFree(s.image);
  s.image = nullptr;
  DisplayEnd();
}

Window* RootWindow() { return s.root; }
Window* WindowListHead() { return s.list; }
const Cell* ScreenImageRow(int row) { return s.image ? s.image[row] : nullptr; }

}  // namespace quav
