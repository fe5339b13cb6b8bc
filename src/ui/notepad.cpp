/*
 * Edits a text held in one resizable heap block, as lines that each end in a line feed, with a
 * single zero after the last. RunNotepad checks that form, opens the window and hands over to
 * Notepad::Run, which redraws and acts on one key at a time. Ordinary keys start the line editor
 * on a copy of the current line; the key that ends it is pushed back and handled as a command.
 * LoadNotepadFile builds a text of the same form from a file.
 */
#include "ui/notepad.h"

#include <algorithm>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/message.h"

namespace quav {

namespace {

constexpr int CTRL_J = 10;
constexpr int CTRL_Y = 25;
constexpr int KEY_F10 = KeyF(10);
constexpr int LAST_SHOWN_COL = 78;  // columns 1-78 show text; 0 and 79 are the frame
constexpr int TAB_WIDTH = 8;

// Picks out the key codes that Act refuses with a beep instead of passing them to the line editor.
bool IsAltKey(int key) {
  return (key >= 0x110 && key <= 0x132) || (key >= 0x168 && key <= 0x171) || (key >= 0x178 && key <= 0x183);
}

// The text being edited. Offsets stay valid across heap calls; addresses
// are taken again after each one.
class Notepad {
 public:
  Notepad(Handle h, uint32_t length, uint32_t max_length, Window* w, int rows, const char* title,
          uint32_t* live_length)
      : h_(h), length_(length), max_(max_length), w_(w), rows_(rows), title_(title), live_(live_length) {}

  uint32_t Run();

 private:
  char* Text() const { return static_cast<char*>(HandlePtr(h_)); }
  // The zero's offset: no line reaches past it.
  uint32_t End() const { return length_ - 1; }
  // Gives the offset of the line feed. In "ab\ncd\n" plus its zero, length is 7 and End is 6, so
  // offset 0 gives 2 and offset 3 gives 5.
  uint32_t LineEnd(uint32_t off) const {
    const char* t = Text();
    const void* lf = std::memchr(t + off, '\n', End() - off);
    return lf ? static_cast<uint32_t>(static_cast<const char*>(lf) - t) : End();
  }
  uint32_t LineLength(uint32_t off) const { return LineEnd(off) - off; }
  // Leaves *next untouched on failure. The last line's feed sits just before the zero, so e + 1
  // equals End there and no empty extra line is reported.
  bool NextLine(uint32_t off, uint32_t* next) const {
    const uint32_t e = LineEnd(off);
    if (e + 1 >= End()) return false;
    *next = e + 1;
    return true;
  }
  // Expects off to be the start of a line, so that the byte before it is the previous line's feed.
  bool PrevLine(uint32_t off, uint32_t* prev) const {
    if (off == 0) return false;
    const char* t = Text();
    uint32_t i = off - 1;  // the previous line's line feed
    while (i > 0 && t[i - 1] != '\n') --i;
    *prev = i;
    return true;
  }
  uint32_t LastLine() const {
    uint32_t off = current_;
    for (uint32_t n; NextLine(off, &n);) off = n;
    return off;
  }
  int TextRows() const { return rows_ - 2; }
  // One less than the text rows, so a page keeps one line of overlap: 12 rows give 10 text rows
  // and a step of 9. It is also the lowest value Down gives line_.
  int Step() const { return rows_ - 3; }
  // Run after the current line changes, because the old column may lie beyond the end of the new
  // line.
  void CutColumn() { col_ = std::min<int>(col_, static_cast<int>(LineLength(current_))); }

  void Draw();
  void Down();
  void Up();
  void PageDown();
  void PageUp();
  void ToLine(uint32_t off);
  void Enter();
  void DeleteCurrent();
  void EditCurrent();
  // false (with the key's own message) when the text could not change.
  bool Resize(uint32_t new_length, const char* refusal);
  bool InsertEmpty(uint32_t at);
  bool AppendEmpty();
  bool ReplaceLine(uint32_t off, const char* line, uint32_t n);
  // Acts on one key of the table; false for F10.
  bool Act(int key);
  // Every change of the length goes here, so that the caller's copy follows.
  void SetLength(uint32_t n) {
    length_ = n;
    if (live_) *live_ = n;
  }

  Handle h_;
  uint32_t length_;
  uint32_t max_;
  Window* w_;
  int rows_;
  const char* title_;
  uint32_t* live_;        // the caller's length, or null
  uint32_t current_ = 0;  // offset of the current line
  uint32_t first_ = 0;    // offset of the line on the first text row
  int line_ = 0;          // screen line of the cursor, 0 = first text row
  int col_ = 0;           // cursor column, shared with the line editor
};

void Notepad::Draw() {
  Window* w = w_;
  const ColorSet& c = screen_colors[COLORS_VIEW];
  SetColors(w, c.fg, c.bg);
  ClearWindow(w);
  const char* t = Text();
  int row = 1;
  uint32_t off = first_;
  bool more = true;
  for (int shown = 0; more && shown < TextRows() && row <= TextRows(); ++shown) {
    const uint32_t end = LineEnd(off);
    int col = 1;
    for (uint32_t i = off; i < end && row <= TextRows(); ++i) {
      const char ch = t[i];
      // A tab runs to the next multiple of 8: at column 4 it takes 5 cells, and the next character
      // lands in column 9.
      const int width = ch == '\t' ? TAB_WIDTH - (col - 1) % TAB_WIDTH : 1;
      for (int k = 0; k < width && row <= TextRows(); ++k) {
        if (col > LAST_SHOWN_COL) {  // a long line goes on on the next row
          ++row;
          col = 1;
          if (row > TextRows()) break;
        }
        MoveCursor(w, row, col++);
        PutRawChar(w, ch == '\t' ? ' ' : ch);
      }
    }
    ++row;
    more = NextLine(off, &off);
  }
  // The end mark appears only when the last line has been drawn and a row is left below it.
  if (!more && row <= TextRows()) {
    MoveCursor(w, row, 1);
    PutRawChar(w, static_cast<char>(NOTEPAD_END_MARK));
  }
  SwapColors(w);
  BoxWindow(w, "d", ' ');
  WindowPrintfAt(w, 0, 2, "%cNOTEPAD: %s%c", 181, title_, 198);
  WindowPrintfAt(w, rows_ - 1, 2, "%cPress F10 to exit%c", 181, 198);
  SwapColors(w);
  MoveCursor(w, line_ + 1, col_ + 1);
  RefreshWindow(w);
}

void Notepad::Down() {
  uint32_t next;
  if (!NextLine(current_, &next)) return;
  current_ = next;
  if (line_ < Step()) {
    ++line_;
  } else {
    // With the cursor on the lowest line the view scrolls instead. This cannot fail, since first_
    // is never past the line just left.
    NextLine(first_, &first_);
  }
  CutColumn();
}

void Notepad::Up() {
  uint32_t prev;
  if (!PrevLine(current_, &prev)) return;
  current_ = prev;
  if (line_ > 0) {
    --line_;
  } else {
    first_ = current_;
  }
  CutColumn();
}

// Puts the target on the first text row, whatever was shown before.
void Notepad::ToLine(uint32_t off) {
  current_ = first_ = off;
  line_ = 0;
  CutColumn();
}

void Notepad::PageDown() {
  uint32_t cur = current_;
  uint32_t top = first_;
  for (int i = 0; i < Step(); ++i) {
    // With fewer than a full step of lines left, the last line becomes current and moves to the
    // top.
    if (!NextLine(cur, &cur)) return ToLine(LastLine());
    NextLine(top, &top);
  }
  // Both offsets moved by the same number of lines, so line_ stays valid unchanged.
  current_ = cur;
  first_ = top;
  CutColumn();
}

void Notepad::PageUp() {
  uint32_t cur = current_;
  for (int i = 0; i < Step(); ++i) {
    if (!PrevLine(cur, &cur)) return ToLine(0);
  }
  // The first shown line goes back as far as it can; the cursor row
  // follows the current line.
  uint32_t top = first_;
  for (int i = 0; i < Step() && PrevLine(top, &top);) ++i;
  int distance = 0;
  for (uint32_t off = top; off < cur && NextLine(off, &off);) ++distance;
  current_ = cur;
  first_ = top;
  line_ = distance;
  CutColumn();
}

// Changes only the block's size. The caller must then fix the bytes and call SetLength; for a
// growing text this has to come first, so that there is room to move into.
bool Notepad::Resize(uint32_t new_length, const char* refusal) {
  if (new_length > max_) {
    ShowError("The text is full.", "");
    return false;
  }
  if (!ResizeHandle(h_, new_length)) {
    ShowError(refusal, "");
    return false;
  }
  return true;
}

bool Notepad::InsertEmpty(uint32_t at) {
  if (!Resize(length_ + 1, "Out of memory")) return false;
  char* t = Text();
  // The moved part includes the closing zero. Inserting at 2 in a text of length 5 shifts 3 bytes
  // up by one.
  std::memmove(t + at + 1, t + at, length_ - at);
  t[at] = '\n';
  SetLength(length_ + 1);
  return true;
}

bool Notepad::AppendEmpty() {
  if (!Resize(length_ + 1, "Out of memory")) return false;
  char* t = Text();
  // The new line feed replaces the old zero, and a fresh zero goes behind it. Enter needs this
  // case because the last line has no following offset to insert at.
  t[length_ - 1] = '\n';
  t[length_] = 0;
  SetLength(length_ + 1);
  return true;
}

bool Notepad::ReplaceLine(uint32_t off, const char* line, uint32_t n) {
  const uint32_t old = LineLength(off);
  if (n > old) {
    if (!Resize(length_ + (n - old), common_text[TXT_NOT_ENOUGH_MEMORY])) return false;
    char* t = Text();
    // The tail begins at the old line's feed and runs through the zero, so the new text needs no
    // feed of its own.
    std::memmove(t + off + n, t + off + old, length_ - off - old);
  } else if (n < old) {
    char* t = Text();
    // When shrinking, the tail moves down before the block is cut; the other order could lose its
    // last bytes.
    std::memmove(t + off + n, t + off + old, length_ - off - old);
    ResizeHandle(h_, length_ - (old - n));  // a smaller block always fits where it is
  }
  SetLength(length_ + n - old);
  std::memcpy(Text() + off, line, n);
  return true;
}

// Enter opens an empty line below the current one and moves onto it.
void Notepad::Enter() {
  uint32_t next;
  if (NextLine(current_, &next)) {
    if (InsertEmpty(next)) Down();
  } else if (AppendEmpty()) {
    Down();
  }
  col_ = 0;
}

void Notepad::DeleteCurrent() {
  uint32_t next;
  uint32_t prev;
  // Both neighbours are looked up before the bytes move, while the offsets still describe the old
  // text.
  const bool has_next = NextLine(current_, &next);
  if (!has_next && !PrevLine(current_, &prev)) {
    Beep();  // the only line stays
    return;
  }
  // Counts the line feed too, so the following line slides to current_ and the offsets need no
  // change.
  const uint32_t n = LineLength(current_) + 1;
  char* t = Text();
  std::memmove(t + current_, t + current_ + n, length_ - current_ - n);
  SetLength(length_ - n);
  ResizeHandle(h_, length_);
  if (!has_next) {  // the last line went: the one above becomes current
    current_ = prev;
    if (line_ > 0) {
      --line_;
    } else {
      first_ = prev;
    }
  }
  CutColumn();
}

void Notepad::EditCurrent() {
  static const int end_keys[] = {KEY_ENTER, KEY_UP,   KEY_DOWN, KEY_PGUP, KEY_PGDN, KEY_CTRL_HOME,
                                 KEY_CTRL_END, CTRL_Y, CTRL_J,   KEY_F10,  0};
  const uint32_t whole = LineLength(current_);
  const uint32_t n = std::min<uint32_t>(whole, NOTEPAD_LINE_WIDTH);
  char before[NOTEPAD_LINE_WIDTH + 1];
  // The unedited copy is kept to tell whether anything changed. An overlong line that is only
  // visited is therefore not shortened.
  std::memcpy(before, Text() + current_, n);
  before[n] = 0;
  if (whole > n) ShowMessage("Line longer than %d characters: a change keeps its first %d", NOTEPAD_LINE_WIDTH,
                             NOTEPAD_LINE_WIDTH);
  char buf[EDIT_MAX_WIDTH + 1];
  // NOTEPAD_LINE_WIDTH must not exceed EDIT_MAX_WIDTH, or this copy would overrun buf.
  std::memcpy(buf, before, n + 1);
  col_ = std::min<int>(col_, static_cast<int>(n));
  const int key = EditTextAt(w_, buf, line_ + 1, 1, 0, NOTEPAD_LINE_WIDTH, false, end_keys, &col_);
  if (whole > n) ShowMessage("%s", "");
  if (key == 0) return;  // Escape: the line stays as it was
  if (std::strcmp(buf, before) != 0) ReplaceLine(current_, buf, static_cast<uint32_t>(std::strlen(buf)));
  CutColumn();
  UngetKey(key);  // acted on at once by the table
}

bool Notepad::Act(int key) {
  switch (key) {
    case KEY_F10:
      return false;
    case KEY_DOWN:
      Down();
      break;
    case KEY_UP:
      Up();
      break;
    case KEY_PGDN:
      PageDown();
      break;
    case KEY_PGUP:
      PageUp();
      break;
    case KEY_CTRL_HOME:
      ToLine(0);
      break;
    case KEY_CTRL_END:
      ToLine(LastLine());
      break;
    case KEY_ENTER:
      Enter();
      break;
    case CTRL_J:
      // Opens an empty line above; current_ keeps its offset, which now belongs to the new line.
      if (InsertEmpty(current_)) col_ = 0;
      break;
    case CTRL_Y:
      DeleteCurrent();
      break;
    case INPUT_MOUSE:
      break;
    default:
      if (IsAltKey(key)) {
        Beep();
        break;
      }
      // Pushed back so that the line editor reads this key as its first input and a typed
      // character is not lost.
      UngetKey(key);
      EditCurrent();
      break;
  }
  return true;
}

uint32_t Notepad::Run() {
  PushHelpTopic("NOTEPAD");
  PushInputMask();
  SetInputMask(INPUT_KEY);
  ShowCursor();
  for (;;) {
    // Redrawing before each wait means that the actions only have to update offsets and the
    // cursor.
    Draw();
    if (!Act(WaitInput())) break;
  }
  PopInputMask();
  PopHelpTopic();
  return length_;
}

}  // namespace

uint32_t RunNotepad(Handle handle, uint32_t length, int top_row, int rows, const char* title, uint32_t max_length,
                    uint32_t* live_length) {
  // Only a well-formed text is edited: lines, each with its line feed, then the zero.
  const char* t = handle == NULL_HANDLE ? nullptr : static_cast<const char*>(HandlePtr(handle));
  // The order of the tests matters: the length is checked against the block before the last two
  // bytes are read. At least 4 rows are needed for a page step of 1 or more.
  if (!t || length < 2 || length > HandleSize(handle) || t[length - 1] != 0 || t[length - 2] != '\n' || rows < 4)
    return length;
  Window* w = NewWindow(rows, SCREEN_COLS, top_row, 0);
  if (!w) return length;
  w->flags = static_cast<uint8_t>(w->flags & ~WIN_SCROLL);
  // A text already longer than the limit can still be edited, but its limit becomes its present
  // length, so it cannot grow.
  Notepad pad(handle, length, std::max(max_length, length), w, rows, title ? title : "", live_length);
  const uint32_t result = pad.Run();
  HideCursor();
  DeleteWindow(w);
  RedrawScreen();
  return result;
}

uint32_t LoadNotepadFile(Handle handle, uint32_t size, const char* path) {
  if (size < 3 || (HandleSize(handle) < size && !ResizeHandle(handle, size))) return 0;
  char* t = static_cast<char*>(HandlePtr(handle));
  uint32_t chars = 0;
  bool cut = false;
  if (DosFile* f = DosOpen(path, DOS_READ | DOS_TEXT)) {
    char line[512];
    while (!cut && DosReadLine(f, line, sizeof line)) {
      for (const char* p = line; *p; ++p) {
        // Keeps room for an added line feed and the zero: with a size of 10, at most 7 characters
        // are read and at most 9 bytes used.
        if (chars == size - 3) {
          cut = true;
          break;
        }
        t[chars++] = *p;
      }
    }
    DosClose(f);
  }
  // A file that is empty or cannot be opened becomes one empty line of length 2, the shortest text
  // RunNotepad accepts.
  if (chars == 0 || t[chars - 1] != '\n') t[chars++] = '\n';
  t[chars++] = 0;
  if (chars < size) ResizeHandle(handle, chars);
  if (cut) ShowError("Notepad file was too big.", "It was truncated.");
  return chars;
}

}  // namespace quav
