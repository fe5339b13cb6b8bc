// track_cells: what the Track view shows and how its cursor and cells
// behave, apart from the screen.
//
// The view lists the 256 tracks of the track table (0-255 here, shown 1-256)
// sixteen rows at a time. TrackViewState is where the view stands: the track
// on window row 0, the cursor's window row (current_track - top_track) and
// column. The functions here change that state, the track table and the
// track fields, and say what must be redrawn; the view (views/trackview.h)
// does the drawing, the scroll bar and the in-place entry. Foreground only.
#pragma once

#include <cstdint>
#include <cstddef>

#include "song/track.h"

namespace quav {

constexpr int TRACK_VIEW_ROWS = 16;
constexpr int TRACK_VIEW_COLUMNS = 10;               // cursor columns 0-9
constexpr int TRACK_VIEW_LAST_TOP = TRACK_COUNT - TRACK_VIEW_ROWS;  // 240

// Cursor columns.
enum TrackColumn : int {
  COL_NUM = 0,
  COL_NAME,
  COL_NAME2,
  COL_STAT,
  COL_LOOP,
  COL_KEY,
  COL_VEL,
  COL_OFFSET,
  COL_PORT,
  COL_CHANNEL,
};

// The view's header line (screen row 1).
constexpr const char* TRACK_VIEW_HEADER =
    " Num Name            Name2           Stat Loop Key+ Vel+ Offset Pt Ch Events  ";
// Window column where the Events column starts; clicks there and right of it
// are not on a cell.
constexpr int TRACK_EVENTS_START = 70;
constexpr int TRACK_ROW_CHARS = 77;

struct TrackCellPlace {
  int start;  // window column
  int width;
};
TrackCellPlace TrackCellAt(int column);
// The cursor column under window column x, or -1 (the Events column and
// beyond).
int TrackColumnAtX(int x);

// One row of the view for track t (0-255), TRACK_ROW_CHARS characters:
// the marks, number, names (hyphens when empty), Stat, Loop, Key+, Vel+,
// Offset, port + 1, channel + 1, event count. out holds at least 80 bytes.
void FormatTrackRow(int t, char* out, size_t size);

struct TrackViewState {
  int top_track = 0;      // track on window row 0; PgDn can take it above 240
  int cursor_row = 0;     // window row of current_track
  int cursor_column = 0;  // TrackColumn
  bool editing = false;          // a cell edit is running
  bool refresh_pending = false;  // a refresh arrived during the edit
};
// Kept while the view is closed, so it reopens where it was.
extern TrackViewState track_view;

// Puts the cursor on current_track again after others moved it (commands,
// other views, a new song): cursor_row = current_track - top_track when that
// is on the window, else the window moves as going to that track does.
void SyncTrackCursor();

// The one-line scroll keys: Alt-Z back, Ctrl-Z forward.
constexpr int TV_KEY_LINE_BACK = 0x12C;
constexpr int TV_KEY_LINE_FORWARD = 0x1A;

// What a key asks to be redrawn.
constexpr unsigned TV_DRAW_CELL = 0x01;       // only the cell highlight moved
constexpr unsigned TV_DRAW_ROWS = 0x02;       // rows of old_track and current_track
constexpr unsigned TV_SCROLL_DOWN = 0x04;     // contents one row down, new top row
constexpr unsigned TV_SCROLL_UP = 0x08;       // contents one row up, new bottom row
constexpr unsigned TV_DRAW_ALL = 0x10;        // every row
constexpr unsigned TV_SET_BAR = 0x20;         // scroll bar position = top_track

struct TrackViewChange {
  unsigned draw = 0;
  int old_track = 0;  // current_track before the key
};

// The movement and selection keys of the view (arrows, Alt-Z, Ctrl-Z, PgUp,
// PgDn, Home, End, ",", Space when it selects, Ctrl-A, Ctrl-N, ".", Ctrl-T).
// space_selects: option B or a Shift key held. 1 when the key was the
// view's (a key that changes nothing, such as Up on track 1, is still taken),
// 0 when not.
int TrackViewKey(int key, bool space_selects, TrackViewChange* change);

// Goes to track t (0-255) as the Num cell's entry does; the full redraw is
// made pending.
void GoToTrack(int t);

// What a cell key (Enter, "+", "-", "[", "]") does on a column.
enum CellResult : int {
  CELL_NOTHING = 0,  // the key means nothing there, or the value is at its limit
  CELL_CHANGED,      // stored; work_changed set
  CELL_REFUSED,      // beep, nothing changed
  CELL_ENTRY,        // Enter on a column edited by in-place entry
};
// busy: playing or recording.
CellResult StepTrackCell(int t, int column, int key, bool busy);

// In-place number entry of a numeric column: its range in shown values and
// the shown value of track t. 0 for a column without number entry.
int TrackEntryRange(int column, int* low, int* high);
int TrackShownValue(int t, int column);
// Stores a shown value entered for a numeric column (not Num); 1 and
// work_changed set when it differs from the old value, else 0.
int StoreTrackValue(int t, int column, int shown);
// Stores a name typed for Name or Name2: blanks trimmed, empty clears it.
// 1 stored (work_changed set), 0 when memory ran out (the old name stays).
int StoreTrackName(int t, int column, const char* text);

}  // namespace quav
