/*
 * Shows the stored regions in a list window where they can be memorized, named and recalled.
 * RegionMemoryWindow opens the frame, acts on keys until one ends the loop, then closes it and
 * carries out a recall. The frame calls back DrawRows for the lines, while EditName edits a name
 * in place on its own line. The frame, the heading and the last selected line are shared by these
 * functions, so only one such window can be open at a time.
 */
#include "ui/regionwin.h"

#include <cstdio>

#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/mapwin.h"
#include "ui/message.h"

namespace quav {
namespace {

// Follows from the format in DrawRows: 4 lead-in cells, 12 for From, a blank, 12 for Thru and a
// blank make 30.
constexpr int NAME_COLUMN = 30;  // of a list line

MapFrame frame;
int selected = 0;  // kept between openings

Button buttons[] = {
    {"Memorize", 0, 14, 4, BUTTON_SINGLE, nullptr, 0, 0},
    {"Name", 0, 14, 20, BUTTON_SINGLE, nullptr, 0, 0},
    {"Recall", 0, 14, 36, BUTTON_SINGLE, nullptr, 0, 0},
    {"Exit", 1, 14, 52, BUTTON_SINGLE, nullptr, 0, 0},
};
constexpr int BUTTON_COUNT = sizeof buttons / sizeof buttons[0];

void DrawRows(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    const int i = first + r;
    if (i >= REGION_COUNT) break;
    const Region& g = regions[static_cast<size_t>(i)];
    char from[16], thru[16];
    // Each time is copied out before FormatTime is called again, so the first text need not
    // outlive the second call.
    std::snprintf(from, sizeof from, "%s", FormatTime(g.from));
    std::snprintf(thru, sizeof thru, "%s", FormatTime(g.thru));
    if (i == current) SwapColors(w);
    WindowPrintfAt(w, r, 0, "  \x10 %12s %12s %-*s", from, thru, REGION_NAME_MAX,
                   g.name ? g.name : "-----------------------------------");
    // Written last, over the blanks that start the line.
    WindowPrintfAt(w, r, 1, "%d", i);
    if (i == current) SwapColors(w);
  }
}

char heading[72];
const MapFrameLayout LAYOUT{18, 70, 2, nullptr, heading, 3, 10, 66, DrawRows};

constexpr int END_KEYS[] = {KEY_ENTER, 0};

void EditName() {
  const int i = frame.list.current;
  const int row = MapListRow(frame, i);
  // No row means the current line is not on display, so there is nowhere to edit.
  if (row < 0) return;
  char text[REGION_NAME_MAX + 1];
  const char* old = regions[static_cast<size_t>(i)].name;
  std::snprintf(text, sizeof text, "%s", old ? old : "");
  Window* w = frame.list.window;
  SwapColors(w);
  if (EditText(w, text, row, NAME_COLUMN, 0, REGION_NAME_MAX, false, END_KEYS) && !SetRegionName(i, text))
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
  SwapColors(w);
  RedrawListItem(&frame.list, i);
}

}  // namespace

void ResetRegionMemoryWindow() { selected = 0; }

void RegionMemoryWindow() {
  // Must be filled before OpenMapFrame, because LAYOUT points to this buffer.
  std::snprintf(heading, sizeof heading, "%3s %-12s %-12s %-*s", "Num", "From", "Thru", REGION_NAME_MAX, "Name");
  if (!OpenMapFrame(&frame, LAYOUT, buttons, BUTTON_COUNT, REGION_COUNT, selected)) {
    InternalError("regionwin", __LINE__, common_text[TXT_NOT_ENOUGH_MEMORY]);
    return;
  }
  PushHelpTopic("REGION MEMORY WINDOW");
  int recall = -1;
  bool done = false;
  while (!done) {
    const int key = MapFrameInput(&frame);
    switch (key) {
      case 'M':
        MemorizeRegion(frame.list.current);
        RedrawListItem(&frame.list, frame.list.current);
        break;
      case 'N': EditName(); break;
      case 'R':
      case KEY_ENTER:
        recall = frame.list.current;
        done = true;
        break;
      case 'X':
      case KEY_ESCAPE: done = true; break;
      default:
        // A digit selects and recalls in one step: '7' recalls region 7.
        if (key >= '0' && key <= '9') {
          SetListCurrent(&frame.list, key - '0');
          recall = key - '0';
          done = true;
        }
        break;
    }
  }
  selected = frame.list.current;
  PopHelpTopic();
  CloseMapFrame(&frame);
  // The recall waits until the frame is closed; the view and markers are then redrawn with its
  // result.
  if (recall >= 0) RecallRegion(recall);
  MapRefreshView();
  RedrawMarkers();
}

}  // namespace quav
