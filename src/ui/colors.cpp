#include "ui/colors.h"

namespace quav {
namespace {

constexpr ColorSet DEFAULT_COLORS[COLOR_SET_COUNT] = {
    {9, 7, 0},   // menus
    {9, 7, 0},   // dialogs
    {15, 7, 0},  // views
    {0, 0, 7},   // position (marker) window
    {0, 0, 3},   // main frame
    {9, 7, 0},   // status line
    {0, 0, 4},   // error box
    {9, 7, 0},   // help window
};

}  // namespace

ColorSet screen_colors[COLOR_SET_COUNT] = {
    DEFAULT_COLORS[0], DEFAULT_COLORS[1], DEFAULT_COLORS[2], DEFAULT_COLORS[3],
    DEFAULT_COLORS[4], DEFAULT_COLORS[5], DEFAULT_COLORS[6], DEFAULT_COLORS[7],
};

void ResetScreenColors() {
  for (int i = 0; i < COLOR_SET_COUNT; ++i) screen_colors[i] = DEFAULT_COLORS[i];
}

}  // namespace quav
