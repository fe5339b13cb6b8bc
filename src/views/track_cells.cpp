/*
 * Keeps the track table's cursor and cell values in step with what the view shows, and reports the
 * outcome as redraw bits or a CellResult for the view to act on. All of it works on track_view,
 * current_track and tracks. Movement keeps current_track equal to top_track + cursor_row;
 * SyncTrackCursor restores that after other code has moved current_track. Cell keys go through
 * StepTrackCell, while typed entries are stored by StoreTrackValue and StoreTrackName; both routes
 * call MarkWorkChanged when they store something.
 */
#include "views/track_cells.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "song/ownstring.h"
#include "song/status_hook.h"
#include "song/values.h"

namespace quav {

TrackViewState track_view;

namespace {

// Indexed by TrackColumn, so the order must follow that enum. TrackColumnAtX also needs the starts
// to ascend.
constexpr TrackCellPlace PLACES[TRACK_VIEW_COLUMNS] = {
    {1, 3}, {5, 15}, {21, 15}, {37, 4}, {42, 4}, {47, 4}, {52, 4}, {57, 6}, {65, 2}, {67, 2},
};

constexpr int PORT_LAST = 3;      // the view offers ports 1-4
constexpr int CHANNEL_LAST = 15;  // channels 1-16

// A null name and an empty one look the same; the 15 hyphens fill the whole field.
const char* NameOrHyphens(const char* name) { return name && *name ? name : "---------------"; }

// Moves the view so that track t is current, keeping the cursor's window
// row where the window allows it.
void PlaceOn(int t) {
  TrackViewState& v = track_view;
  current_track = t;
  // Keeping the cursor row would put the top above track 0. With the cursor on row 5, going to
  // track 3 sets the top to 0 and the row to 3.
  if (t < v.cursor_row) {
    v.cursor_row = t;
    v.top_track = 0;
  } else if (t <= TRACK_VIEW_LAST_TOP) {
    v.top_track = t - v.cursor_row;
  } else {
    // The last window starts at 240, a multiple of 16, so the remainder is the row: track 250
    // lands on row 10.
    v.top_track = TRACK_VIEW_LAST_TOP;
    v.cursor_row = t % TRACK_VIEW_ROWS;
  }
}

// Scroll by one line; the cursor keeps its window row.
unsigned ScrollBack() {
  if (track_view.top_track <= 0) return 0;
  // Top and current track move together, which leaves cursor_row correct as it stands.
  --track_view.top_track;
  --current_track;
  return TV_SCROLL_DOWN | TV_SET_BAR;
}
unsigned ScrollForward() {
  if (track_view.top_track >= TRACK_VIEW_LAST_TOP) return 0;
  ++track_view.top_track;
  ++current_track;
  return TV_SCROLL_UP | TV_SET_BAR;
}

unsigned Home() {
  if (current_track <= 0) return 0;
  current_track = track_view.top_track = track_view.cursor_row = 0;
  return TV_DRAW_ALL | TV_SET_BAR;
}
unsigned End() {
  if (current_track >= TRACK_COUNT - 1) return 0;
  current_track = TRACK_COUNT - 1;
  track_view.top_track = TRACK_VIEW_LAST_TOP;
  track_view.cursor_row = TRACK_VIEW_ROWS - 1;
  return TV_DRAW_ALL | TV_SET_BAR;
}

// A signed value stepped within [low, high]; CELL_NOTHING at the limit.
CellResult StepValue(int value, int delta, bool allowed, int low, int high, int* out) {
  // The caller's own limit is tested first, then the range. A step that would pass the limit is
  // dropped, not shortened, and out is written only on CELL_CHANGED.
  if (!allowed) return CELL_NOTHING;
  int next = value + delta;
  if (next < low || next > high) return CELL_NOTHING;
  *out = next;
  return CELL_CHANGED;
}

CellResult StepNumber(int t, int column, int key, bool busy) {
  Track& tr = tracks[static_cast<size_t>(t)];
  int value = 0;
  CellResult r = CELL_NOTHING;
  switch (column) {
    case COL_KEY:
    case COL_VEL: {
      const int cur = column == COL_KEY ? tr.key_plus : tr.vel_plus;
      const int big = column == COL_KEY ? 12 : 10;
      if (key == '+') r = StepValue(cur, 1, cur < 127, -127, 127, &value);
      if (key == '-') r = StepValue(cur, -1, cur > -127, -127, 127, &value);
      // Large steps are not cut to fit: "]" on a Key+ of 120 does nothing, since 132 is past 127.
      if (key == '[') r = StepValue(cur, -big, cur > -127 + big, -127, 127, &value);
      if (key == ']') r = StepValue(cur, big, cur < 127 - big, -127, 127, &value);
      if (r == CELL_CHANGED) (column == COL_KEY ? tr.key_plus : tr.vel_plus) = static_cast<int8_t>(value);
      break;
    }
    case COL_OFFSET: {
      // While the song runs the offset may only grow: lowering it could put
      // an event before a time already played.
      if (busy && (key == '-' || key == '[')) return CELL_REFUSED;
      const int cur = tr.offset;
      if (key == '+') r = StepValue(cur, 1, true, -32767, 32767, &value);
      if (key == '-') r = StepValue(cur, -1, true, -32767, 32767, &value);
      if (key == '[') r = StepValue(cur, -10, cur >= -32757, -32767, 32767, &value);
      if (key == ']') r = StepValue(cur, 10, cur <= 32757, -32767, 32767, &value);
      if (r == CELL_CHANGED) tr.offset = static_cast<int16_t>(value);
      break;
    }
    case COL_PORT:
      if (key == '+') r = StepValue(tr.port, 1, tr.port < PORT_LAST, 0, PORT_LAST, &value);
      if (key == '-') r = StepValue(tr.port, -1, tr.port > 0, 0, PORT_LAST, &value);
      if (r == CELL_CHANGED) tr.port = static_cast<uint8_t>(value);
      break;
    case COL_CHANNEL:
      // The stored channel runs from -1 to 15 and is shown one higher, as 0 to 16.
      if (key == '+') r = StepValue(tr.channel, 1, tr.channel < CHANNEL_LAST, -1, CHANNEL_LAST, &value);
      if (key == '-') r = StepValue(tr.channel, -1, tr.channel > -1, -1, CHANNEL_LAST, &value);
      if (r == CELL_CHANGED) tr.channel = static_cast<int8_t>(value);
      break;
    default:
      break;
  }
  if (r == CELL_CHANGED) MarkWorkChanged();
  return r;
}

CellResult StepFlag(int t, int column, int key) {
  Track& tr = tracks[static_cast<size_t>(t)];
  const uint8_t bit = column == COL_STAT ? TRACK_MUTED : TRACK_LOOP;
  // "+" means playing for Stat but looping for Loop.
  const bool plus_sets = column == COL_LOOP;
  if (key == KEY_ENTER) {
    tr.flags ^= bit;
  } else if (key == '+' || key == '-') {
    // Stat stores the opposite of what "+" means: there "+" clears TRACK_MUTED and "-" sets it,
    // while for Loop "+" sets TRACK_LOOP.
    const bool set = (key == '+') == plus_sets;
    tr.flags = static_cast<uint8_t>(set ? tr.flags | bit : tr.flags & ~bit);
  } else {
    return CELL_NOTHING;
  }
  // Reached even when "+" or "-" found the bit already as wanted, so such a key also marks the
  // work changed.
  MarkWorkChanged();
  return CELL_CHANGED;
}

}  // namespace

TrackCellPlace TrackCellAt(int column) {
  return column >= 0 && column < TRACK_VIEW_COLUMNS ? PLACES[column] : TrackCellPlace{0, 0};
}

int TrackColumnAtX(int x) {
  if (x >= TRACK_EVENTS_START) return -1;
  // The last column starting at or before x wins, so the gap after a cell belongs to that cell: x
  // = 20 gives Name. Column 0 takes whatever lies left of Name.
  int column = 0;
  for (int c = 1; c < TRACK_VIEW_COLUMNS; ++c)
    if (x >= PLACES[c].start) column = c;
  return column;
}

void FormatTrackRow(int t, char* out, size_t size) {
  const Track& tr = tracks[static_cast<size_t>(t)];
  const bool selected = tr.flags & TRACK_SELECTED;
  const bool current = t == current_track;
  // Selection marks win over the current-track marks, so a selected current track shows only as
  // selected.
  const char lead = selected ? '\x10' : current ? '\x1a' : ' ';
  const char trail = selected ? '\x11' : current ? '\x1b' : ' ';
  const char* stat = tr.flags & TRACK_ARCHIVED ? "arch" : tr.flags & TRACK_MUTED ? "mute" : "PLAY";
  // The widths add up to TRACK_ROW_CHARS as long as the event count has at most five digits. Names
  // are cut to 15 characters to keep the columns in line.
  std::snprintf(out, size, "%c%3u %-15.15s %-15.15s %-4s %-4s %+4d %+4d %+6d %2u %2u %5u %c", lead,
                static_cast<unsigned>(t + 1), NameOrHyphens(tr.name), NameOrHyphens(tr.name2), stat,
                tr.flags & TRACK_LOOP ? "YES" : "no ", tr.key_plus, tr.vel_plus, tr.offset,
                static_cast<unsigned>(tr.port + 1), static_cast<unsigned>(tr.channel + 1),
                static_cast<unsigned>(tr.stream.count), trail);
}

void SyncTrackCursor() {
  // Has to come first, since the row below and PlaceOn both build on a valid track number.
  if (current_track < 0 || current_track >= TRACK_COUNT) current_track = 0;
  const int row = current_track - track_view.top_track;
  if (row >= 0 && row < TRACK_VIEW_ROWS) {
    track_view.cursor_row = row;
  } else {
    // PlaceOn subtracts cursor_row to find the new top, so a bad row is reset before the call.
    if (track_view.cursor_row < 0 || track_view.cursor_row >= TRACK_VIEW_ROWS) track_view.cursor_row = 0;
    PlaceOn(current_track);
  }
  if (track_view.cursor_column < 0 || track_view.cursor_column >= TRACK_VIEW_COLUMNS)
    track_view.cursor_column = 0;
}

// old_track is filled in for any key, but draw is written only when the key is taken. After a 0
// the caller must not read draw as an answer to this key.
int TrackViewKey(int key, bool space_selects_key, TrackViewChange* change) {
  TrackViewState& v = track_view;
  change->old_track = current_track;
  unsigned draw = 0;
  switch (key) {
    case KEY_UP:
      if (current_track > 0) {
        if (v.cursor_row > 0) {
          --v.cursor_row;
          --current_track;
          draw = TV_DRAW_ROWS;
        } else {
          draw = ScrollBack();
        }
      }
      break;
    case KEY_DOWN:
      if (current_track < TRACK_COUNT - 1) {
        if (v.cursor_row < TRACK_VIEW_ROWS - 1) {
          ++v.cursor_row;
          ++current_track;
          draw = TV_DRAW_ROWS;
        } else {
          draw = ScrollForward();
        }
      }
      break;
    case TV_KEY_LINE_BACK:
      draw = ScrollBack();
      break;
    case TV_KEY_LINE_FORWARD:
      draw = ScrollForward();
      break;
    case KEY_PGUP:
      if (v.top_track < TRACK_VIEW_ROWS) {
        draw = Home();
      } else {
        // Both move by a full page, so the cursor keeps its row. A top below 16 has no full page
        // above it and goes to Home instead.
        current_track -= TRACK_VIEW_ROWS;
        v.top_track -= TRACK_VIEW_ROWS;
        draw = TV_DRAW_ALL | TV_SET_BAR;
      }
      break;
    case KEY_PGDN:
      if (current_track >= TRACK_VIEW_LAST_TOP) {
        draw = End();
      } else {
        // The test above keeps current_track within the table: 239 becomes 255. The top is not
        // limited, so from 230 it becomes 246 and the lower window rows lie past the last track.
        current_track += TRACK_VIEW_ROWS;
        v.top_track += TRACK_VIEW_ROWS;
        draw = TV_DRAW_ALL | TV_SET_BAR;
      }
      break;
    case KEY_HOME:
      draw = Home();
      break;
    case KEY_END:
      draw = End();
      break;
    case KEY_LEFT:
      if (v.cursor_column > 0) {
        --v.cursor_column;
        draw = TV_DRAW_CELL;
      }
      break;
    case KEY_RIGHT:
      if (v.cursor_column < TRACK_VIEW_COLUMNS - 1) {
        ++v.cursor_column;
        draw = TV_DRAW_CELL;
      }
      break;
    case ' ':
      if (!space_selects_key) return 0;
      [[fallthrough]];
    case ',':
      ToggleTrackSelected(current_track);
      draw = TV_DRAW_ROWS;
      break;
    case 0x01:  // Ctrl-A
      SelectAllTracks(true);
      draw = TV_DRAW_ALL;
      break;
    case 0x0E:  // Ctrl-N
    case '.':
      SelectAllTracks(false);
      draw = TV_DRAW_ALL;
      break;
    case 0x14:  // Ctrl-T
      InvertTrackSelection();
      draw = TV_DRAW_ALL;
      break;
    default:
      return 0;
  }
  change->draw = draw;
  return 1;
}

void GoToTrack(int t) {
  if (t < 0 || t >= TRACK_COUNT) return;
  PlaceOn(t);
  track_view.refresh_pending = true;
}

CellResult StepTrackCell(int t, int column, int key, bool busy) {
  if (t < 0 || t >= TRACK_COUNT) return CELL_NOTHING;
  const Track& tr = tracks[static_cast<size_t>(t)];
  switch (column) {
    case COL_NUM:
    case COL_NAME:
    case COL_NAME2:
      return key == KEY_ENTER ? CELL_ENTRY : CELL_NOTHING;
    case COL_STAT:
      // An archived track refuses every key on Stat, Enter included, so its mute bit cannot be
      // changed here.
      if (tr.flags & TRACK_ARCHIVED) return CELL_REFUSED;
      return StepFlag(t, column, key);
    case COL_LOOP:
      return StepFlag(t, column, key);
    case COL_PORT:
      // The port of a running track cannot move: its notes in flight would
      // end on the wrong output.
      if (busy) return CELL_REFUSED;
      [[fallthrough]];
    case COL_KEY:
    case COL_VEL:
    case COL_CHANNEL:
    case COL_OFFSET:
      // While busy, Enter on Offset is refused outright because a typed value could lower it,
      // whereas "+" and "]" still pass to StepNumber.
      if (key == KEY_ENTER) return busy && column == COL_OFFSET ? CELL_REFUSED : CELL_ENTRY;
      return StepNumber(t, column, key, busy);
    default:
      return CELL_NOTHING;
  }
}

int TrackEntryRange(int column, int* low, int* high) {
  switch (column) {
    case COL_NUM: *low = 1; *high = TRACK_COUNT; return 1;
    case COL_KEY:
    case COL_VEL: *low = -127; *high = 127; return 1;
    case COL_OFFSET: *low = -32767; *high = 32767; return 1;
    case COL_PORT: *low = 1; *high = PORT_LAST + 1; return 1;
    case COL_CHANNEL: *low = 0; *high = CHANNEL_LAST + 1; return 1;
    default: return 0;
  }
}

int TrackShownValue(int t, int column) {
  const Track& tr = tracks[static_cast<size_t>(t)];
  switch (column) {
    case COL_NUM: return t + 1;
    case COL_KEY: return tr.key_plus;
    case COL_VEL: return tr.vel_plus;
    case COL_OFFSET: return tr.offset;
    case COL_PORT: return tr.port + 1;
    case COL_CHANNEL: return tr.channel + 1;
    default: return 0;
  }
}

int StoreTrackValue(int t, int column, int shown) {
  int low = 0, high = 0;
  // Num has an entry range but no stored field, so it is turned away here. Unlike StepTrackCell,
  // this does not check t, which must be 0 to 255.
  if (column == COL_NUM || !TrackEntryRange(column, &low, &high)) return 0;
  if (shown < low || shown > high || shown == TrackShownValue(t, column)) return 0;
  Track& tr = tracks[static_cast<size_t>(t)];
  switch (column) {
    case COL_KEY: tr.key_plus = static_cast<int8_t>(shown); break;
    case COL_VEL: tr.vel_plus = static_cast<int8_t>(shown); break;
    case COL_OFFSET: tr.offset = static_cast<int16_t>(shown); break;
    case COL_PORT: tr.port = static_cast<uint8_t>(shown - 1); break;
    // Only the channel can get here, because TrackEntryRange has turned away the columns without a
    // number. A shown 0 is stored as -1.
    default: tr.channel = static_cast<int8_t>(shown - 1); break;
  }
  MarkWorkChanged();
  return 1;
}

int StoreTrackName(int t, int column, const char* text) {
  if (column != COL_NAME && column != COL_NAME2) return 0;
  char buf[TRACK_NAME_MAX + 1];
  // The text is cut to TRACK_NAME_MAX before it is trimmed, so leading blanks use up part of that
  // length.
  std::snprintf(buf, sizeof buf, "%s", text ? text : "");
  TrimSpaces(buf);
  Track& tr = tracks[static_cast<size_t>(t)];
  char** slot = column == COL_NAME ? &tr.name : &tr.name2;
  const char* old = *slot ? *slot : "";
  // An unchanged name counts as stored but does not mark the work changed. A null name compares as
  // empty, so clearing a track without a name ends here too.
  if (std::strcmp(old, buf) == 0) return 1;
  if (!SetString(slot, buf)) return 0;
  MarkWorkChanged();
  return 1;
}

}  // namespace quav
