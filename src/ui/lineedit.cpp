/*
 * Edits one line of text in place in a window, and builds number and time entry on top of that.
 * EditLine runs the key loop over a Field, a private copy of the caller's text, and copies it back
 * when an ending key is accepted, so Escape leaves the caller's text alone. EditNumber and
 * EditTime turn their value into text, call EditLine and parse what comes back; a failed parse
 * shows an error box and starts another round, and the value is stored once it parses.
 */
#include "ui/lineedit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/timer.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"

namespace quav {
namespace {

constexpr int CTRL_A = 1;
constexpr int CTRL_F = 6;
constexpr int CTRL_T = 20;
constexpr int CTRL_U = 21;
constexpr int TIME_FIELD_WIDTH = 12;
constexpr int MAX_CALLER_END_KEYS = 16;

// The codes follow the keyboard's rows, so the 26 letters fall into runs of 10, 9 and 7 codes,
// with the digits as a fourth run. These keys end a field even when the caller's list lacks them.
bool IsAltLetterOrDigit(int key) {
  return (key >= 0x110 && key <= 0x119) || (key >= 0x11E && key <= 0x126) || (key >= 0x12C && key <= 0x132) ||
         (key >= 0x178 && key <= 0x181);  // Alt-1 .. Alt-0
}

// A null list counts as empty. Zero terminates the list, so 0 cannot itself be an end key.
bool InList(int key, const int* keys) {
  for (const int* k = keys; k && *k; ++k) {
    if (*k == key) return true;
  }
  return false;
}

bool Allowed(int ch, FieldKind kind) {
  // Turns away control codes, extended key codes and the mouse event's -1, which also keeps the
  // argument of isdigit in its valid range.
  if (ch < 32 || ch > 126) return false;
  switch (kind) {
    case FIELD_NUMBER:
      return std::isdigit(ch) || ch == '-' || ch == '+';
    case FIELD_TIME:
      return std::isdigit(ch) || ch == ' ' || ch == '.' || ch == ':' || ch == '|';
    case FIELD_ANY:
    case FIELD_SECRET:
      break;
  }
  return true;
}

// The cast keeps a negative char from reaching isalnum, where it would be undefined. The
// terminating zero is not a word character, which Ctrl-A relies on when it starts at the end of
// the text.
bool Word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// One editing session over a working copy of the text.
class Field {
 public:
  Field(Window* w, int row, int col, int width, bool secret)
      : w_(w), row_(row), col_(col), width_(width), secret_(secret) {}

  // Between keys, 0 <= pos <= len <= width holds and buf[len] is the terminating zero, for which
  // the extra byte is there.
  char buf[EDIT_MAX_WIDTH + 1] = {};
  int len = 0;
  int pos = 0;

  void ShowPadded() {
    WindowPrintfAt(w_, row_, col_, "%-*s", width_, Shown(0).c_str());
    Refresh();
  }
  // Redraws the text from `from` on, plus `blanks` freed cells after it.
  void ShowFrom(int from, int blanks) {
    if (MoveCursor(w_, row_, col_ + from)) {
      PutRawString(w_, Shown(from).c_str());
      // len is already the shortened length here, so the freed cells start at len; the width test
      // stops the blanks at the field's edge.
      for (int i = 0; i < blanks && len + i < width_; ++i) PutRawChar(w_, ' ');
    }
    Refresh();
  }
  void Place() {
    MoveCursor(w_, row_, col_ + pos);
    // The display cursor takes screen coordinates, hence the window's top and left are added.
    PlaceDisplayCursor(w_->top + row_, w_->left + col_ + pos);
  }
  void Refresh() {
    MoveCursor(w_, row_, col_ + pos);
    RefreshWindow(w_);
    PlaceDisplayCursor(w_->top + row_, w_->left + col_ + pos);
  }
  void Erase(int at, int n) {
    // The + 1 carries the terminator along: erasing 1 character at position 1 of "abc" moves 2
    // bytes, "c" and the zero. The caller keeps at + n within len.
    std::memmove(buf + at, buf + at + n, static_cast<size_t>(len - at - n + 1));
    len -= n;
  }

 private:
  // The text from `from` on as the field shows it.
  std::string Shown(int from) const {
    return secret_ ? std::string(static_cast<size_t>(len - from), '*') : std::string(buf + from);
  }

  Window* w_;
  int row_, col_, width_;
  bool secret_;
};

}  // namespace

int EditLine(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
             const int* end_keys, FieldKind kind, bool replace_first, int* cursor) {
  // Clamped before buf is filled, since all later bounds tests compare with width and not with the
  // size of buf.
  if (width > EDIT_MAX_WIDTH) width = EDIT_MAX_WIDTH;
  if (width < 1) width = 1;
  const uint8_t keep = w->flags & WIN_KEEP_CURSOR;
  w->flags &= static_cast<uint8_t>(~WIN_KEEP_CURSOR);

  Field f(w, row, col, width, kind == FIELD_SECRET);
  // A text longer than width is cut in the working copy; the caller's string keeps its tail unless
  // an ending key is accepted.
  std::snprintf(f.buf, sizeof f.buf, "%.*s", width, text);
  f.len = static_cast<int>(std::strlen(f.buf));
  f.pos = cursor ? *cursor : 0;
  if (f.pos > f.len) f.pos = f.len;
  if (f.pos > width) f.pos = width;
  if (f.pos < 0) f.pos = 0;

  f.ShowPadded();
  ShowCursor();
  f.Refresh();

  int result = 0;
  bool opening = true;
  // opening holds for the first input only, whatever it is: after an arrow or a refused key,
  // typing no longer replaces the whole text.
  for (;; opening = false) {
    const int key = WaitInput();
    // Tested before the editing keys, so a key in end_keys ends the field even if it would
    // otherwise edit, and a listed Escape returns its own code.
    if (key == INPUT_MOUSE || InList(key, end_keys) || IsAltLetterOrDigit(key)) {
      if (f.len >= min_len) {
        std::memcpy(text, f.buf, static_cast<size_t>(f.len) + 1);
        result = key;
        break;
      }
      Beep();
    } else if (key == KEY_ESCAPE) {
      if (!escape_refused) {
        result = 0;
        break;
      }
      Beep();
    } else if (key == CTRL_A || key == KEY_CTRL_LEFT) {
      // Leaves the current word first, so that repeated presses advance. In "ab cd", position 5
      // goes to 3 (the "c"), and 3 goes to 0.
      if (f.pos > 0 && Word(f.buf[f.pos])) --f.pos;
      while (f.pos > 0 && !Word(f.buf[f.pos])) --f.pos;
      while (f.pos > 0 && Word(f.buf[f.pos - 1])) --f.pos;
      f.Place();
    } else if (key == CTRL_F || key == KEY_CTRL_RIGHT) {
      while (f.pos < f.len && !Word(f.buf[f.pos])) ++f.pos;
      while (f.pos < f.len && Word(f.buf[f.pos])) ++f.pos;
      // The cursor lands just past a word, not on the start of the next: in "ab cd", 0 goes to 2,
      // then to 5.
      f.Place();
    } else if (key == KEY_HOME) {
      f.pos = 0;
      f.Place();
    } else if (key == KEY_END) {
      f.pos = f.len < width ? f.len : width;
      f.Place();
    } else if (key == KEY_LEFT) {
      if (f.pos > 0) --f.pos;
      f.Place();
    } else if (key == KEY_RIGHT) {
      if (f.pos < f.len && f.pos < width) ++f.pos;
      f.Place();
    } else if (key == KEY_BACKSPACE) {
      if (f.pos > 0) {
        --f.pos;
        f.Erase(f.pos, 1);
        f.ShowFrom(f.pos, 1);
      }
    } else if (key == KEY_DEL) {
      if (f.pos < f.len) {
        f.Erase(f.pos, 1);
        f.ShowFrom(f.pos, 1);
      }
    } else if (key == CTRL_T) {
      int end = f.pos;
      while (end < f.len && Word(f.buf[end])) ++end;
      // Takes one character after the word as well, so "ab cd" at 0 becomes "cd". On a blank, that
      // blank alone goes.
      if (end < f.len) ++end;
      const int n = end - f.pos;
      f.Erase(f.pos, n);
      f.ShowFrom(f.pos, n);
    } else if (key == CTRL_U) {
      f.buf[0] = 0;
      f.len = f.pos = 0;
      f.ShowPadded();
    } else if (Allowed(key, kind) && f.pos < width) {
      // The first typed character replaces a preset value: "120" followed by 9 gives "9". The
      // continue still runs the loop's step, which clears opening.
      if (opening && replace_first) {
        f.buf[0] = static_cast<char>(key);
        f.buf[1] = 0;
        f.len = f.pos = 1;
        f.ShowPadded();
        continue;
      }
      // Inserts while there is room. A full field is overwritten instead: "123" in width 3 with
      // the cursor at 1 becomes "193" on typing 9.
      if (f.len < width) {
        std::memmove(f.buf + f.pos + 1, f.buf + f.pos, static_cast<size_t>(f.len - f.pos + 1));
        ++f.len;
      }
      f.buf[f.pos] = static_cast<char>(key);
      const int from = f.pos++;
      f.ShowFrom(from, 0);
    } else {
      Beep();
    }
  }

  if (result != 0 && cursor) *cursor = f.pos;
  w->flags |= keep;
  HideCursor();
  return result;
}

int EditText(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
             const int* end_keys) {
  int cursor = 0;
  return EditLine(w, text, row, col, min_len, width, escape_refused, end_keys, FIELD_ANY, false, &cursor);
}

int EditTextAt(Window* w, char* text, int row, int col, int min_len, int width, bool escape_refused,
               const int* end_keys, int* cursor) {
  return EditLine(w, text, row, col, min_len, width, escape_refused, end_keys, FIELD_ANY, false, cursor);
}

namespace {

// Expects a magnitude: 0 and negative values both give 1.
int Digits(long long v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// A sign or digit first, digits after, at least one digit; the value in *out.
bool ParseNumber(const char* s, long long* out) {
  const char* p = s;
  if (*p == '-' || *p == '+') ++p;
  if (!*p) return false;
  for (const char* q = p; *q; ++q) {
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  }
  // Also keeps strtoll from overflowing. Leading zeros count toward the 12.
  if (std::strlen(p) > 12) return false;  // beyond any 16-bit range anyway
  *out = std::strtoll(s, nullptr, 10);
  return true;
}

// Trims blanks at both ends in place.
void Trim(char* s) {
  char* start = s;
  while (*start == ' ') ++start;
  size_t n = std::strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  std::memmove(s, start, n);
  s[n] = 0;
}

// The number editor behind EditInt and EditUnsigned.
int EditNumber(Window* w, long long* value, int row, int col, long long low, long long high, bool is_signed,
               bool escape_refused, const int* end_keys) {
  char range[64];
  std::snprintf(range, sizeof range, "Acceptable range is %lld thru %lld", low, high);
  // The bound with the larger magnitude sets the width, plus a column for the minus sign: -100
  // thru 50 gives 3 + 1 = 4.
  const int width = Digits(std::max(std::llabs(low), std::llabs(high))) + (low < 0 ? 1 : 0);
  char text[EDIT_MAX_WIDTH + 1];
  for (;;) {
    // *value is written on success alone, so each new round starts from the old number.
    std::snprintf(text, sizeof text, "%lld", *value);
    int cursor = 0;
    const int key = EditLine(w, text, row, col, is_signed ? 0 : 1, width, escape_refused, end_keys,
                             FIELD_NUMBER, true, &cursor);
    if (key == 0) return 0;
    Trim(text);
    long long v = 0;
    if (is_signed && text[0] == 0) {
      *value = 0;
      return key;
    }
    if (ParseNumber(text, &v) && v >= low && v <= high) {
      *value = v;
      return key;
    }
    ShowError("Invalid number", range);
    // Blanks the field's cells, removing the rejected entry before the next round draws the old
    // value.
    WindowPrintfAt(w, row, col, "%*s", width, "");
    RefreshWindow(w);
  }
}

}  // namespace

int EditInt(Window* w, int16_t* value, int row, int col, int low, int high, bool escape_refused,
            const int* end_keys) {
  long long v = *value;
  const int key = EditNumber(w, &v, row, col, low, high, true, escape_refused, end_keys);
  // The cast preserves the number as long as low and high themselves fit in 16 signed bits.
  if (key) *value = static_cast<int16_t>(v);
  return key;
}

int EditUnsigned(Window* w, uint16_t* value, int row, int col, unsigned low, unsigned high,
                 bool escape_refused, const int* end_keys) {
  long long v = *value;
  const int key = EditNumber(w, &v, row, col, low, high, false, escape_refused, end_keys);
  if (key) *value = static_cast<uint16_t>(v);
  return key;
}

int EditByte(Window* w, uint8_t* value, int row, int col, unsigned low, unsigned high, bool escape_refused,
             const int* end_keys) {
  long long v = *value;
  // A limit of 255 stays 255, but 256 becomes 0.
  const int key = EditNumber(w, &v, row, col, low % 256, high % 256, false, escape_refused, end_keys);
  if (key) *value = static_cast<uint8_t>(v);
  return key;
}

int EditTime(Window* w, uint32_t* time, int row, int col, const int* end_keys) {
  // Room for 16 caller keys, the three fill keys and the terminating zero that the initializer
  // supplies.
  int keys[MAX_CALLER_END_KEYS + 4] = {};
  int n = 0;
  for (const int* k = end_keys; k && *k && n < MAX_CALLER_END_KEYS; ++k) keys[n++] = *k;
  keys[n++] = KeyF(5);
  keys[n++] = KeyF(9);
  keys[n++] = KeyF(10);
  // Each way out of the loop below reaches the matching PopHelpTopic.
  PushHelpTopic("TIME STRINGS");

  char text[EDIT_MAX_WIDTH + 1];
  std::snprintf(text, sizeof text, "%s", FormatTime(*time));
  int key;
  for (;;) {
    int cursor = 0;
    key = EditLine(w, text, row, col, 0, TIME_FIELD_WIDTH, false, keys, FIELD_TIME, true, &cursor);
    if (key == 0) break;
    const uint32_t fill = key == KeyF(5) ? now : key == KeyF(9) ? from_time : thru_time;
    if (key == KeyF(5) || key == KeyF(9) || key == KeyF(10)) {
      // Changes the text alone; *time waits for an ending key. The fill keys are consumed here and
      // not returned, even if the caller listed them.
      std::snprintf(text, sizeof text, "%s", FormatTime(fill));
      continue;
    }
    MusicalTime m{};
    if (ParseTime(text, &m)) {
      *time = MusicalToTick(m.measure, m.beat, m.tick);
      break;
    }
    ShowError("Invalid time string format", "Please re-enter");
    std::snprintf(text, sizeof text, "%s", FormatTime(*time));
  }

  PopHelpTopic();
  // Escape arrives here too, so the stored time replaces whatever was typed.
  WindowPrintfAt(w, row, col, "%s", FormatTime(*time));
  RefreshWindow(w);
  return key;
}

}  // namespace quav
