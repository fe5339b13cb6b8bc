/*
 * Shows the song's state in a three-row window and runs its Play, Record and Rewind buttons. Each
 * field has one bit: a caller names the bits that changed, RefreshStatusFields walks them, and
 * DrawField reads the present values from the globals, so no copy of the values is kept here. The
 * window must be installed before the buttons are created. Mouse presses and letter keys meet in
 * HandleStatusButton, where Play and Record call the handlers of the Realtime menu, so that button
 * and menu do the same thing.
 */
#include "views/status.h"

#include <cctype>
#include <cstdio>

#include "midi/transport.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "song/clipboard.h"
#include "song/keysig.h"
#include "song/status_hook.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/button.h"
#include "ui/colors.h"
#include "ui/pulldown.h"
#include "views/cmd_loop.h"
#include "views/notename.h"

namespace quav {
namespace {

constexpr char FIELD_MARK = 0x10;  // the right-pointing triangle after a label
constexpr uint8_t BLINK = 0x80;
constexpr int FILE_NAME_MAX = 8;

// The number after each label is the index of its key letter. Rewind uses index 2, the "w",
// because Record already has the R. CreateStatusButtons tests the window field to tell whether the
// buttons exist.
Button buttons[] = {
    {"Play", 0, 0, 17, BUTTON_SINGLE, nullptr, 0, 0},
    {"Record", 0, 0, 25, BUTTON_SINGLE, nullptr, 0, 0},
    {"Rewind", 2, 0, 35, BUTTON_SINGLE, nullptr, 0, 0},
};
constexpr int BUTTON_COUNT = 3;

Window* status_win = nullptr;
// Null until a query is installed, and the file field shows "<NoName>" meanwhile.
WorkFileNameQuery file_name_query = nullptr;

const ColorSet& Colors() { return screen_colors[COLORS_STATUS]; }

void Label(int row, int col, const char* label) {
  MoveCursor(status_win, row, col);
  PutRawString(status_win, label);
  PutRawChar(status_win, FIELD_MARK);
}

void Text(const char* text) { PutRawString(status_win, text); }

// Added up in 16 bits, whose largest value, 65535, just fills the five-digit field.
uint16_t TrackEventTotal() {
  uint16_t sum = 0;
  for (const Track& t : tracks) sum = static_cast<uint16_t>(sum + t.stream.count);
  return sum;
}

uint16_t ClipboardEventTotal() {
  uint16_t sum = 0;
  for (const Stream& s : clipboard) sum = static_cast<uint16_t>(sum + s.count);
  return sum;
}

// Base name without directory and extension, upper case, at most 8
// characters; "<NoName>" when there is no name.
void FileBaseName(char* out, size_t size) {
  const char* name = file_name_query ? file_name_query() : nullptr;
  if (!name || !*name) {
    std::snprintf(out, size, "<NoName>");
    return;
  }
  const char* base = name;
  for (const char* p = name; *p; ++p) {
    // The colon counts as a separator for names such as "C:SONG.MID", where no slash follows the
    // drive letter.
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  }
  size_t n = 0;
  // Stops at the first dot, so "C:\SONGS\my.old.mid" comes out as "MY". The test of n + 1 keeps a
  // byte for the closing zero.
  for (const char* p = base; *p && *p != '.' && n + 1 < size && n < FILE_NAME_MAX; ++p) {
    out[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  out[n] = '\0';
  // A name that ends in a separator or starts with a dot leaves nothing to show.
  if (n == 0) std::snprintf(out, size, "<NoName>");
}

bool Playing() { return playing; }
bool Recording() { return recording; }

// Draws one field at its fixed place without refreshing the screen. Texts have a fixed width or
// are padded, so that a shorter value wipes out the one before it.
void DrawField(uint8_t bit) {
  char text[24];
  switch (bit) {
    case STATUS_COUNTS:
      Label(0, 66, " Main");
      std::snprintf(text, sizeof text, "%5u", unsigned{TrackEventTotal()});
      Text(text);
      Label(1, 66, "Scrap");
      std::snprintf(text, sizeof text, "%5u", unsigned{ClipboardEventTotal()});
      Text(text);
      Label(2, 66, " Free");
      // No compaction here: a status refresh must not move anybody's blocks.
      std::snprintf(text, sizeof text, "%5u", unsigned{StreamFreeEvents(false)});
      Text(text);
      break;
    case STATUS_KEY: {
      Label(2, 3, "Key");
      const char* name = NoteName(key_signature);
      std::snprintf(text, sizeof text, "%.2s", name);
      Text(text);
      break;
    }
    case STATUS_METER: {
      Label(1, 1, "Meter");
      char meter[16];
      // The denominator is kept as a power of two: 3 gives 1 << 3 = 8, as in "6/8". Padding to six
      // characters clears what a longer "12/16" would leave behind.
      std::snprintf(meter, sizeof meter, "%d/%d", NumeratorAt(now), 1 << DenominatorLog2At(now));
      std::snprintf(text, sizeof text, "%-6s", meter);
      Text(text);
      break;
    }
    case STATUS_TEMPO: {
      Label(0, 1, "Tempo");
      // An index outside the three offsets falls back to the first, so the array is not read past
      // its end.
      const int slot = tempo_offsets.current < 3 ? tempo_offsets.current : 0;
      std::snprintf(text, sizeof text, "%03u x%s", static_cast<unsigned>(TempoAt(now)),
                    FormatTempoOffset(tempo_offsets.value[slot]));
      Text(text);
      break;
    }
    case STATUS_RUN: {
      MoveCursor(status_win, 2, 46);
      const uint8_t attr = status_win->attr;
      // The blink bit is set for this one character, and the saved attribute is put back so that
      // fields drawn later do not blink.
      status_win->attr = static_cast<uint8_t>(attr | BLINK);
      PutRawChar(status_win, Playing() ? 'P' : Recording() ? 'R' : ' ');
      status_win->attr = attr;
      break;
    }
    case STATUS_FILE: {
      char base[FILE_NAME_MAX + 1];
      FileBaseName(base, sizeof base);
      MoveCursor(status_win, 2, 48);
      std::snprintf(text, sizeof text, "%c%-8s", work_changed ? '*' : ' ', base);
      Text(text);
      break;
    }
    case STATUS_SHUTTLE: {
      const bool rewind = shuttle_flags & SHUTTLE_REWIND;
      char first = ' ';
      // Rewind and restart share one cell, so the two together have a character of their own.
      if (shuttle_flags & SHUTTLE_RESTART) {
        first = rewind ? 0x1D : 0x1A;
      } else if (rewind) {
        first = 0x1B;
      }
      MoveCursor(status_win, 2, 58);
      PutRawChar(status_win, first);
      PutRawChar(status_win, (shuttle_flags & SHUTTLE_STOP) ? '|' : ' ');
      break;
    }
    case STATUS_PUNCH: {
      MoveCursor(status_win, 2, 61);
      // Two blanks erase the mark when punching is off.
      Text(punch_enabled ? "\x19\x18" : "  ");
      break;
    }
    default:
      break;
  }
}

void RunMenuCommand(int item) {
  const MenuItem& it = menu_bar.menus[MENU_REALTIME].items[item];
  if (it.handler) {
    it.handler();
  } else {
    Beep();
  }
}

}  // namespace

// Returns 1 when the window exists, whether made now or earlier, and 0 when it cannot be made.
int InstallStatusWindow() {
  if (status_win) return 1;
  status_win = NewWindow(3, 78, 19, 1);
  if (!status_win) return 0;
  status_win->flags = static_cast<uint8_t>((status_win->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
  SetColors(status_win, Colors().fg, Colors().bg);
  ClearWindow(status_win);
  return 1;
}

Window* StatusWindow() { return status_win; }

// The buttons belong to the window, so they go first. Clearing the pointer makes later refreshes
// do nothing and lets the window be installed again.
void RemoveStatusWindow() {
  DeleteButtons(buttons, BUTTON_COUNT);
  if (status_win) DeleteWindow(status_win);
  status_win = nullptr;
}

void RefreshStatusFields(uint8_t bits, bool update_screen) {
  if (!status_win) return;
  SetColors(status_win, Colors().fg, Colors().bg);
  // Shifting 0x80 gives 0x100, which the cast cuts to 0, and that ends the loop after the eighth
  // bit.
  for (uint8_t bit = 0x01; bit; bit = static_cast<uint8_t>(bit << 1)) {
    if (bits & bit) DrawField(bit);
  }
  if (update_screen) RefreshWindow(status_win);
}

void CreateStatusButtons() {
  if (!status_win) FatalError("INTERNAL ERROR", "No status window for its buttons");
  // Already created, so a repeated call changes nothing.
  if (buttons[0].window) return;
  if (!CreateButtons(status_win, buttons, BUTTON_COUNT, Colors().hot, Colors().fg)) {
    FatalError("Out of window memory", "");
  }
}

// True means the input was a button's and is used up. False leaves it to the caller.
bool HandleStatusButton(int key) {
  const bool by_mouse = key == INPUT_MOUSE;
  if (by_mouse) {
    key = ButtonClick(buttons, BUTTON_COUNT);  // 0: not pressed on a button, or released off it
    if (!key) return false;
  } else {
    // Keys outside 1 to 255 cannot be button letters, and they must not reach toupper, which is
    // defined for unsigned char values and EOF.
    if (key <= 0 || key >= 0x100) return false;
    ButtonKey(key, buttons, BUTTON_COUNT);
  }
  key = std::toupper(key);
  switch (key) {
    case 'P':
      // Play is refused during recording and Record during playback, and both need the interface.
      // Rewind has no such condition here.
      if (!mpu_present || Recording()) {
        Beep();
      } else {
        RunMenuCommand(RT_PLAY);
      }
      break;
    case 'R':
      if (!mpu_present || Playing()) {
        Beep();
      } else {
        RunMenuCommand(RT_RECORD);
      }
      break;
    case 'W':
      RewindButton();
      break;
    default:
      return false;
  }
  if (by_mouse) MouseDoubleClick(0);  // a second click of a double click is not a second press
  return true;
}

void SetWorkFileNameQuery(WorkFileNameQuery query) { file_name_query = query; }
WorkFileNameQuery InstalledWorkFileNameQuery() { return file_name_query; }

void StatusPeriodicJob() {
  // Does nothing unless a redraw was requested, so it is cheap enough to run periodically.
  if (TakeRedrawAllRequest()) RefreshStatusFields(STATUS_ALL, true);
}

}  // namespace quav
