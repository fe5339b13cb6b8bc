// tempo_window: Settings / Tempo (Ctrl-F5), the "Tempo/Offsets" window that
// changes the tempo at Now and the three relative tempo offsets while the
// song is heard.
//
// TempoWindowKey is the window's model: one key in, what to apply out; the
// command draws it and applies the changes at once (the tempo with
// SetTempoAt at Now, the picked offset made current with SelectTempoOffset).
// Enter keeps everything, Escape puts the tempo, the offsets and the current
// offset back. Tempo in quarter notes per minute (8-240), offsets as the
// relative tempo bytes (64 = 1.00, 0-255). Foreground only.
#pragma once

#include <cstdint>

namespace quav {

constexpr int TEMPO_WINDOW_MIN = 8;
constexpr int TEMPO_WINDOW_MAX = 240;

struct TempoWindowState {
  int tempo = 100;
  uint8_t offsets[3] = {32, 64, 128};
  int picked = 0;           // the offset the focus is on when on_offsets, 0-2
  bool on_offsets = false;  // focus: the offsets, else the tempo
};

// Answer bits of TempoWindowKey.
constexpr int TW_TEMPO = 0x01;    // the tempo changed: apply it
constexpr int TW_SELECT = 0x02;   // make `picked` the current offset (its value may have changed)
constexpr int TW_KEEP = 0x04;     // close, keeping everything
constexpr int TW_RESTORE = 0x08;  // close, putting everything back
constexpr int TW_REDRAW = 0x10;   // the window shows something else now

// Tab, Shift-Tab, Left and Right move the focus between the tempo and the
// offsets; Up and Down pick the previous or next offset (wrapping); + and -
// change the focused value by 1, ] and [ by 10, stopping silently at the
// limits. While the focus is on the offsets every key answers TW_SELECT.
int TempoWindowKey(TempoWindowState& s, int key);

// The command: the window, the metronome while nothing plays or records,
// RedrawMarkers and RefreshViewForNow when it closes.
void TempoCommand();

}  // namespace quav
