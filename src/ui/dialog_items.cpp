/*
 * Draws and runs the check box, option group and pitch fields of a dialog, working straight on the
 * Window cells. An editing call holds the cursor and a narrowed input mask through a CursorFollows
 * object, takes keys and clicks until one ends the field, and returns that key, with Escape turned
 * into 0. Option groups are walked afresh from their packed texts on each use, so no count is
 * stored. Pitch fields depend on two file-wide hook sets, one for naming and parsing notes and one
 * for hearing them played, so those are installed before a field needs them.
 */
#include "ui/dialog_items.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/timer.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/dialog.h"
#include "ui/lineedit.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

constexpr int POLL_MS = 10;

const char* NumberName(int key) {
  static char text[8];
  std::snprintf(text, sizeof text, "%3d", key & 0xFF);
  return text;
}

int NumberParse(const char* text, bool) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && *end == ' ') ++end;
  // Leading blanks are skipped by strtol and trailing ones by the loop, so " 60" and "60 " both
  // read as 60, while "6x" and "128" give -1.
  if (end == text || (end && *end) || v < 0 || v > 127) return -1;
  return static_cast<int>(v);
}

PitchNaming naming{NumberName, NumberParse};
PitchInput pitch_input{nullptr, nullptr, nullptr};

// Editors take the cursor where they edit and give the window's flag back.
class CursorFollows {
 public:
  // Saves only the one flag bit, so the destructor can OR it back without undoing changes made to
  // other flags meanwhile. The mask push is paired with the pop there, which covers every return
  // from an editor.
  explicit CursorFollows(Window* w) : w_(w), keep_(w->flags & WIN_KEEP_CURSOR) {
    w_->flags = static_cast<uint8_t>(w_->flags & ~WIN_KEEP_CURSOR);
    PushInputMask();
    SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
    ShowCursor();
  }
  ~CursorFollows() {
    HideCursor();
    PopInputMask();
    w_->flags = static_cast<uint8_t>(w_->flags | keep_);
  }
  // A copy would pop the input mask a second time.
  CursorFollows(const CursorFollows&) = delete;
  CursorFollows& operator=(const CursorFollows&) = delete;

 private:
  Window* w_;
  uint8_t keep_;
};

bool MouseOn(Window* w, int row, int first_col, int last_col) {
  const int r = MouseRowIn(w, 0);
  const int c = MouseColumnIn(w, 0);
  return r == row && c >= first_col && c <= last_col;
}

bool EndsCheckBox(int key) {
  switch (key) {
    case KEY_TAB: case KEY_ENTER: case KEY_ESCAPE: case KEY_SHIFT_TAB:
    case KEY_UP: case KEY_DOWN: case KEY_LEFT: case KEY_RIGHT:
      return true;
    default:
      return IsAltKey(key);
  }
}

bool IsHotKey(int key, int hot_letter) {
  if (IsAltKey(key)) key = AltKeyToLetter(key);
  // The range test drops mouse and other special codes before toupper, which is defined only for
  // unsigned char values and EOF.
  return key > 0 && key < 128 && hot_letter > 0 &&
         std::toupper(key) == std::toupper(hot_letter);
}

void PutCharAt(Window* w, int row, int col, char ch) {
  MoveCursor(w, row, col);
  PutRawChar(w, ch);
  // Moves back onto the character just written, so the visible cursor rests on the mark and not
  // beside it.
  MoveCursor(w, row, col);
}

bool InList(int key, const int* keys) {
  for (const int* k = keys; *k; ++k) {
    if (*k == key) return true;
  }
  return false;
}

}  // namespace

void DrawCheckBox(Window* w, bool on, const char* label, int row, int col, uint8_t hot_fg, uint8_t fg) {
  const uint8_t bg = w->bg;
  SetColors(w, fg, bg);
  WindowPrintfAt(w, row, col, "[%c] ", on ? 'X' : ' ');
  MoveCursor(w, row, col + 4);
  PutRawString(w, label);
  // An empty label has no first letter to colour.
  if (*label) SetAreaColors(w, row, col + 4, row, col + 4, hot_fg, bg);
}

int EditCheckBox(Window* w, int16_t* value, const char* label, int row, int col, int first_key,
                 int hot_letter) {
  CursorFollows follow(w);
  bool on = *value != 0;
  // Last cell of the label, counting the four cells of "[X] ": a four-letter label at column 10
  // ends at 10 + 4 + 3 = 17.
  const int last_col = col + static_cast<int>(std::strlen(label)) + 3;
  auto show = [&](bool state) {
    PutCharAt(w, row, col + 1, state ? 'X' : ' ');
    RefreshWindow(w);
  };
  show(on);
  // A click or the hot letter that brought the focus here is handled as the first input and
  // toggles at once; any other first_key is dropped and a new input awaited.
  int key = (first_key == INPUT_MOUSE || IsHotKey(first_key, hot_letter)) ? first_key : WaitInput();
  int result = 0;
  for (;;) {
    if (IsHotKey(key, hot_letter)) key = ' ';
    if (key == ' ') {
      on = !on;
    } else if (key == '+') {
      on = true;
    } else if (key == '-') {
      on = false;
    } else if (key == INPUT_MOUSE) {
      if (!MouseOn(w, row, col, last_col)) {
        result = INPUT_MOUSE;
        break;
      }
      // Shows the new state while the button is still held; the state itself changes after the
      // release.
      show(!on);
      WaitRelease();
      on = !on;
    } else if (EndsCheckBox(key)) {
      result = key == KEY_ESCAPE ? 0 : key;
      break;
    }
    show(on);
    key = WaitInput();
  }
  *value = on ? 1 : 0;
  return result;
}

int OptionCount(const char* texts) {
  int n = 0;
  // Starts behind the title and stops at the empty text: "Mode\0One\0Two\0\0" counts 2.
  for (const char* p = texts + std::strlen(texts) + 1; *p; p += std::strlen(p) + 1) ++n;
  return n;
}

const char* OptionText(const char* texts, int i) {
  const char* p = texts + std::strlen(texts) + 1;
  // An index past the last option stops at the closing empty text, so the result is "" and not a
  // pointer beyond the run.
  for (; i > 0 && *p; --i) p += std::strlen(p) + 1;
  return p;
}

int OptionGroupWidth(const char* texts) {
  int w = static_cast<int>(std::strlen(texts));
  const int n = OptionCount(texts);
  for (int i = 0; i < n; ++i) {
    // The 4 is the "(*) " before each option: title "Mode" with options "One" and "Three" gives 5
    // + 4 = 9.
    const int len = static_cast<int>(std::strlen(OptionText(texts, i))) + 4;
    if (len > w) w = len;
  }
  return w;
}

void DrawOptionMarks(Window* w, int row, int col, const char* texts, int chosen) {
  const int n = OptionCount(texts);
  // A choice outside 0..n-1 leaves all marks blank.
  for (int i = 0; i < n; ++i) PutCharAt(w, row + i + 1, col + 1, i == chosen ? '*' : ' ');
}

void DrawOptionGroup(Window* w, int row, int col, const char* texts, int chosen, uint8_t hot_fg, uint8_t fg) {
  const uint8_t bg = w->bg;
  SetColors(w, fg, bg);
  const int n = OptionCount(texts);
  DrawBox(w, row, row + n + 1, col - 1, col + OptionGroupWidth(texts) + 2, "s", ' ');
  for (int i = 0; i < n; ++i) {
    const char* text = OptionText(texts, i);
    WindowPrintfAt(w, row + i + 1, col, "(%c) %s", i == chosen ? '*' : ' ', text);
    if (*text) SetAreaColors(w, row + i + 1, col + 4, row + i + 1, col + 4, hot_fg, bg);
  }
  // The title shares its row with the top of the frame, so it has to be written after the box.
  MoveCursor(w, row, col + 1);
  PutRawString(w, texts);
  if (*texts) SetAreaColors(w, row, col + 1, row, col + 1, hot_fg, bg);
}

namespace {

int OptionByLetter(const char* texts, int key) {
  if (key <= 0 || key >= 128) return -1;
  const int n = OptionCount(texts);
  for (int i = 0; i < n; ++i) {
    const char first = OptionText(texts, i)[0];
    // The first match wins, so a later option with the same initial is not reachable by letter.
    if (std::toupper(static_cast<unsigned char>(first)) == std::toupper(key)) return i;
  }
  return -1;
}

// The option under the pointer, or -1.
int OptionUnderMouse(Window* w, int row, int col, const char* texts) {
  const int r = MouseRowIn(w, 0);
  const int c = MouseColumnIn(w, 0);
  const int n = OptionCount(texts);
  // Row `row` holds the title, so options occupy row + 1 to row + n.
  if (r <= row || r > row + n || c < col || c > col + OptionGroupWidth(texts)) return -1;
  return r - row - 1;
}

}  // namespace

// Moves a single mark and stores the choice after every input, so Escape keeps the last choice
// too. Up on the first option and Down on the last leave the group, unlike the wrap-around in
// MoveOptionMark.
int EditOptionGroup(Window* w, int16_t* value, const char* texts, int row, int col, int first_key) {
  CursorFollows follow(w);
  const int n = OptionCount(texts);
  // A stored value outside the options falls back to the first one.
  int chosen = *value < 0 || *value >= n ? 0 : *value;
  PutCharAt(w, row + chosen + 1, col + 1, '*');
  RefreshWindow(w);
  int key = first_key == INPUT_MOUSE ? first_key : WaitInput();
  int result = 0;
  for (;;) {
    // Erased before the choice can change; the mark is put back at the new place below, also when
    // the key ends the field.
    PutCharAt(w, row + chosen + 1, col + 1, ' ');
    bool done = false;
    if (key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_ENTER || key == KEY_ESCAPE ||
        key == KEY_LEFT || key == KEY_RIGHT || IsAltKey(key)) {
      done = true;
    } else if (key == KEY_HOME) {
      chosen = 0;
    } else if (key == KEY_END) {
      chosen = n - 1;
    } else if (key == KEY_UP) {
      if (chosen == 0) done = true;
      else --chosen;
    } else if (key == KEY_DOWN) {
      if (chosen == n - 1) done = true;
      else ++chosen;
    } else if (key == INPUT_MOUSE) {
      const int hit = OptionUnderMouse(w, row, col, texts);
      if (hit >= 0) {
        chosen = hit;
        // Drawn here already because WaitRelease holds up the redraw at the end of the loop.
        PutCharAt(w, row + chosen + 1, col + 1, '*');
        RefreshWindow(w);
        WaitRelease();
      } else if (MouseOn(w, row, col - 1, col + OptionGroupWidth(texts) + 2)) {
        WaitRelease();  // the title row: the held button must not count again
      } else {
        done = true;
      }
    } else {
      const int hit = OptionByLetter(texts, key);
      if (hit >= 0) chosen = hit;
    }
    *value = static_cast<int16_t>(chosen);
    PutCharAt(w, row + chosen + 1, col + 1, '*');
    RefreshWindow(w);
    if (done) {
      result = key == KEY_ESCAPE ? 0 : key;
      break;
    }
    key = WaitInput();
  }
  return result;
}

int MoveOptionMark(Window* w, int chosen, const char* texts, int row, int col, int key) {
  const int n = OptionCount(texts);
  if (n == 0) return chosen;
  int next = chosen;
  if (key == KEY_UP) {
    // The comparison also covers a choice of -1 (none): Up then goes to the last option, and Down
    // to the first.
    next = chosen <= 0 ? n - 1 : chosen - 1;
  } else if (key == KEY_DOWN) {
    next = chosen >= n - 1 ? 0 : chosen + 1;
  } else if (key == KEY_HOME) {
    next = 0;
  } else if (key == KEY_END) {
    next = n - 1;
  } else if (key == INPUT_MOUSE) {
    const int hit = OptionUnderMouse(w, row, col, texts);
    if (hit >= 0) next = hit;
  } else if (key > 0 && key < 128 && std::isalnum(key)) {
    const int hit = OptionByLetter(texts, key);
    if (hit < 0) Beep();
    else next = hit;
  }
  DrawOptionMarks(w, row, col, texts, next);
  RefreshWindow(w);
  return next;
}

void WaitRelease() {
  while (MouseButtonDown(0)) PumpInput(POLL_MS);
}

void SetPitchNaming(const PitchNaming& n) {
  // Each null member falls back separately, so the hooks can be called without a check.
  naming.name = n.name ? n.name : NumberName;
  naming.parse = n.parse ? n.parse : NumberParse;
}

void SetPitchInput(const PitchInput& input) { pitch_input = input; }
PitchInput InstalledPitchInput() { return pitch_input; }
PitchNaming InstalledPitchNaming() { return naming; }

void DrawPitch(Window* w, int row, int col, int value) {
  MoveCursor(w, row, col);
  PutRawString(w, naming.name(value));
}

// Works in two phases: listening, if all three hooks are set and begin succeeds, then typing
// through EditLine. The first ordinary key before any note switches from one to the other.
int EditPitch(Window* w, int16_t* value, int row, int col, bool any_octave, const int* end_keys) {
  const int16_t old = *value;
  const bool can_listen = pitch_input.begin && pitch_input.poll && pitch_input.end;
  if (can_listen && pitch_input.begin()) {
    // Notes played before any key set the value; once one was heard, keys
    // other than the field's end keys are ignored.
    CursorFollows follow(w);
    DrawPitch(w, row, col, *value);
    MoveCursor(w, row, col);
    RefreshWindow(w);
    bool heard = false;
    // 1 means still listening; it survives the loop only when a key was handed on to typing.
    int result = 1;
    while (result == 1) {
      if (InputReady()) {
        const int key = WaitInput();
        if (key == KEY_ESCAPE) {
          result = 0;
        } else if (key == INPUT_MOUSE || InList(key, end_keys) || IsAltKey(key)) {
          result = key;
        } else if (!heard) {
          // Pushed back so that EditLine receives it as the first typed character.
          UngetKey(key);
          break;
        }
        // Waiting keys are all handled before the next poll for a note.
        continue;
      }
      const int note = pitch_input.poll();
      if (note >= 0 && note < 128) {
        *value = static_cast<int16_t>(note);
        heard = true;
        DrawPitch(w, row, col, note);
        MoveCursor(w, row, col);
        RefreshWindow(w);
      }
      RunPeriodicJobs();
      PumpInput(POLL_MS);
    }
    // Runs on both ways out, so listening has stopped before typing begins.
    pitch_input.end();
    if (result != 1) {
      // Played notes were written to *value as they came, so Escape has to put the old pitch back.
      // The typed phase stores only a parsed result and needs no such step.
      if (result == 0) *value = old;
      DrawPitch(w, row, col, *value);
      RefreshWindow(w);
      return result;
    }
  }
  char text[8];
  std::snprintf(text, sizeof text, "%s", naming.name(*value));
  const int width = 3;
  for (;;) {
    int cursor = 0;
    // After a rejected entry the loop comes back with the same buffer, so the typed text can be
    // corrected.
    const int key = EditLine(w, text, row, col, 0, width, false, end_keys, FIELD_ANY, true, &cursor);
    if (key == 0) break;
    const int parsed = naming.parse(text, any_octave);
    if (parsed < 0) {
      Beep();
      continue;
    }
    *value = static_cast<int16_t>(parsed);
    DrawPitch(w, row, col, *value);
    RefreshWindow(w);
    return key;
  }
  // Replaces whatever was typed with the unchanged pitch after Escape.
  DrawPitch(w, row, col, *value);
  RefreshWindow(w);
  return 0;
}

}  // namespace quav
