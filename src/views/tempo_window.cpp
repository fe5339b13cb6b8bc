/*
 * Shows the window and applies each change while it is open, so that it can be heard at once.
 * TempoCommand saves the tempo and offsets, then repeats Draw, WaitInput and TempoWindowKey, which
 * edits a TempoWindowState and answers with bits naming what to apply. The state is a working
 * copy: the song changes only when the loop acts on those bits. Escape works by writing the saved
 * values back.
 */
#include "views/tempo_window.h"

#include <algorithm>
#include <cstring>

#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/mpu401/mpu_commands.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "time/markers.h"
#include "time/mpu_send.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/help_topic.h"
#include "views/cmd_loop.h"

namespace quav {
namespace {

constexpr int ROWS = 10;
constexpr int COLS = 40;
constexpr int TEMPO_ROW = 4;
constexpr int TEMPO_COL = 2;
constexpr int TEMPO_VALUE_COL = TEMPO_COL + 7;  // after "Tempo: "
constexpr int OFFSET_COL = 20;
constexpr int OFFSET_VALUE_COL = OFFSET_COL + 10;  // after "Offset n: "
constexpr int OFFSET_ROWS[3] = {2, 4, 6};
constexpr const char* TITLE = "Tempo/Offsets";

void Draw(Window* w, const TempoWindowState& s) {
  const uint8_t fg = DialogTextColor(), bg = DialogBackColor();
  SetColors(w, fg, bg);
  WindowPrintfAt(w, TEMPO_ROW, TEMPO_COL, "Tempo: %3d", s.tempo);
  for (int i = 0; i < 3; ++i) WindowPrintfAt(w, OFFSET_ROWS[i], OFFSET_COL, "Offset %d: %s", i + 1, FormatTempoOffset(s.offsets[i]));
  // Clears the previous highlight inside the frame before the new one is set; without it, a value
  // that lost the focus would stay in reverse video.
  ResetAreaColors(w, 1, 1, ROWS - 2, COLS - 2);
  // The focused value in reverse video.
  if (s.on_offsets) {
    const int row = OFFSET_ROWS[s.picked];
    SetAreaColors(w, row, OFFSET_VALUE_COL, row, OFFSET_VALUE_COL + 3, bg, fg);
  } else {
    SetAreaColors(w, TEMPO_ROW, TEMPO_VALUE_COL, TEMPO_ROW, TEMPO_VALUE_COL + 2, bg, fg);
  }
  RefreshWindow(w);
}

Window* OpenWindow() {
  Window* w = NewWindow(ROWS, COLS, (SCREEN_ROWS - ROWS) / 2, (SCREEN_COLS - COLS) / 2);
  if (!w) return nullptr;
  w->flags = static_cast<uint8_t>(w->flags & ~WIN_SCROLL);
  SetColors(w, DialogTextColor(), DialogBackColor());
  ClearWindow(w);
  BoxWindow(w, "d", ' ');
  const int len = static_cast<int>(std::strlen(TITLE));
  MoveCursor(w, 0, COLS / 2 - len / 2 - 1);
  PutRawChar(w, static_cast<char>(0xB4));
  PutRawString(w, TITLE);
  PutRawChar(w, static_cast<char>(0xC3));
  return w;
}

}  // namespace

int TempoWindowKey(TempoWindowState& s, int key) {
  int step = 0;
  int answer = 0;
  switch (key) {
    case KEY_ENTER: return TW_KEEP;
    case KEY_ESCAPE: return TW_RESTORE;
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_LEFT:
    case KEY_RIGHT:
      s.on_offsets = !s.on_offsets;
      answer = TW_REDRAW;
      break;
    case KEY_UP:
    case KEY_DOWN:
      if (s.on_offsets) {
        // Adding 2 modulo 3 steps back by one without going negative: Up on offset 0 gives 2.
        s.picked = (s.picked + (key == KEY_UP ? 2 : 1)) % 3;
        answer = TW_REDRAW;
      }
      break;
    case '+': step = 1; break;
    case '-': step = -1; break;
    case ']': step = 10; break;
    case '[': step = -10; break;
    default: break;
  }
  if (step != 0) {
    if (s.on_offsets) {
      // Worked out as an int before narrowing: 250 + 10 is held at 255, where a byte would wrap to
      // 4.
      const int v = std::clamp(s.offsets[s.picked] + step, 0, 255);
      if (v != s.offsets[s.picked]) answer = TW_REDRAW;
      s.offsets[s.picked] = static_cast<uint8_t>(v);
    } else {
      const int t = std::clamp(s.tempo + step, TEMPO_WINDOW_MIN, TEMPO_WINDOW_MAX);
      if (t != s.tempo) answer = TW_TEMPO | TW_REDRAW;
      s.tempo = t;
    }
  }
  // Tested after the focus may have moved, so Tab onto the offsets selects the picked one and Tab
  // away from them does not. Enter and Escape have already returned and never carry this bit.
  if (s.on_offsets) answer |= TW_SELECT;
  return answer;
}

void TempoCommand() {
  const TempoOffsets before = tempo_offsets;
  const int tempo_before = TempoAt(now);
  TempoWindowState s;
  // Only the shown value is clamped. A tempo of 300 shows as 240, but the song keeps 300 until a
  // key changes the shown value, and tempo_before still holds 300 for Escape.
  s.tempo = std::clamp(tempo_before, TEMPO_WINDOW_MIN, TEMPO_WINDOW_MAX);
  std::memcpy(s.offsets, before.value, sizeof s.offsets);
  s.picked = before.current % 3;

  Window* w = OpenWindow();
  if (!w) return;
  // Decided once, so the metronome is switched off at the end exactly when it was switched on
  // here, even if playing or recording has changed meanwhile.
  const bool metronome = !playing && !recording;
  if (metronome) MpuSend(mpucmd::METRONOME_ON);
  PushHelpTopic("TEMPO/OFFSETS");
  PushInputMask();
  SetInputMask(INPUT_KEY);
  HideCursor();
  int answer = 0;
  while (!(answer & (TW_KEEP | TW_RESTORE))) {
    Draw(w, s);
    const int key = WaitInput();
    if (key == INPUT_MOUSE) continue;
    answer = TempoWindowKey(s, key);
    if (answer & TW_TEMPO) SetTempoAt(now, s.tempo, true);
    if (answer & TW_SELECT) {
      // The value is stored first, so that selecting the offset finds the new one.
      tempo_offsets.value[s.picked] = s.offsets[s.picked];
      SelectTempoOffset(s.picked, true);
    }
  }
  // Compares the current offset as well as the values, so merely picking another offset counts as
  // a change.
  const bool offsets_changed = std::memcmp(&before, &tempo_offsets, sizeof before) != 0;
  if (answer & TW_RESTORE) {
    if (TempoAt(now) != tempo_before) SetTempoAt(now, tempo_before, true);
    if (offsets_changed) {
      std::memcpy(tempo_offsets.value, before.value, sizeof before.value);
      SelectTempoOffset(before.current, true);
    }
  } else if (offsets_changed || TempoAt(now) != tempo_before) {
    MarkSettingsChanged();
  }
  PopInputMask();
  PopHelpTopic();
  ShowCursor();  // as hidden before: the next text field still shows it
  if (metronome) MpuSend(mpucmd::METRONOME_OFF);
  DeleteWindow(w);
  RedrawScreen();
  RedrawMarkers();
  RefreshViewForNow();
}

}  // namespace quav
