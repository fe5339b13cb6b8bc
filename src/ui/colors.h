// colors: the eight colour sets of the installation, as the toolkit uses them.
//
// Each set is a highlighted foreground (0-15), a normal foreground (0-15) and
// a background (0-7), PC text-attribute colour numbers. The configuration
// file is read into this table at start-up and the setup screen edits it;
// every window that takes its colours from the installation reads it when it
// is drawn. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

struct ColorSet {
  uint8_t hot;  // highlighted foreground
  uint8_t fg;   // normal foreground
  uint8_t bg;   // background
};

enum ColorSetIndex : int {
  COLORS_MENU = 0,
  COLORS_DIALOG = 1,
  COLORS_VIEW = 2,
  COLORS_POSITION = 3,
  COLORS_FRAME = 4,
  COLORS_STATUS = 5,
  COLORS_ERROR = 6,
  COLORS_HELP = 7,
  COLOR_SET_COUNT = 8
};

extern ColorSet screen_colors[COLOR_SET_COUNT];

// The built-in sets.
void ResetScreenColors();

}  // namespace quav
