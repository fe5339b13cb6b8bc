// measure_cells: what the Measure view shows and how its cursor moves, apart
// from the screen.
//
// The view is a grid: one row per track (sixteen from track_view.top_track,
// shared with the Track view, as are current_track and the selection) and a
// strip of 50 measures, one cell each. The horizontal cursor is tied to Now:
// cursor_measure is the 0-based index of the measure holding Now, and
// measure_column its cell in the strip, so the strip starts at measure index
// cursor_measure - measure_column. The functions here change that state, Now,
// Thru and the current track's events, and say what must be redrawn; the view
// (views/measwin.h) draws, owns the scroll bars and runs the input loop.
// Units: measure indexes from 0 (shown from 1), ticks. Foreground only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quav {

constexpr int MEASURE_STRIP = 50;           // cells in the strip
constexpr int MEASURE_CELLS_LEFT = 25;      // window column of the first cell
constexpr int MEASURE_PLACE_COLUMN = 25;    // where the cursor lands when the strip is placed anew
constexpr int MEASURE_LABELLED = 43;        // strip columns that may start a header number
constexpr int MEASURE_NAME_LEFT = 2;        // window column of the row's first mark
constexpr int MEASURE_NAME_CHARS = 20;      // mark, number, blank, name
constexpr int MEASURE_MARK2_COLUMN = 76;    // the row's second mark
constexpr int MEASURE_ROW_CHARS = 77;       // window columns 0-76; the scroll bar is at 77
constexpr int MEASURE_HEADER_CHARS = 78;
// The last measure index Now can stand in (the musical time counts
// measures up to 65535).
constexpr uint32_t MEASURE_INDEX_LAST = 65534;

constexpr uint8_t MEASURE_FULL = 0xFE;   // the track has an event in the measure
constexpr uint8_t MEASURE_EMPTY = 0xF9;

struct MeasureViewState {
  uint32_t cursor_measure = 0;
  int measure_column = 0;  // 0-49
};
// Kept while the view is closed.
extern MeasureViewState measure_view;

// 0-based index of the measure holding t / Now.
uint32_t MeasureIndexAt(uint32_t t);
// First tick of the measure with 0-based index m.
uint32_t MeasureIndexStart(uint32_t m);
// Index of the strip's first measure.
uint32_t StripFirstMeasure();

// cursor_measure = the measure of Now. keep_strip: when that measure is in
// the strip shown so far only the column moves (refreshing); otherwise, and
// always when opening, the column is the measure index but at most 25.
void PlaceStripAtNow(bool keep_strip);

// The starts of the strip's measures and of the one after the last.
struct StripTimes {
  uint32_t first;  // measure index of column 0
  uint32_t start[MEASURE_STRIP + 1];
};
void ComputeStripTimes(uint32_t first, StripTimes* out);

// The 50 cells of track t (0-255) over the strip: MEASURE_FULL where an
// event of the track starts in the measure (its length does not count),
// else MEASURE_EMPTY. One search per marked cell, forward from the last.
void TrackMeasureCells(int t, const StripTimes& strip, uint8_t* cells);

// One row of the view for track t, MEASURE_ROW_CHARS characters plus the
// terminator: marks, number, name (hyphens when empty) and the cells.
void FormatMeasureRow(int t, const StripTimes& strip, char* out, size_t size);

// The header line, MEASURE_HEADER_CHARS characters plus the terminator:
// "TRK" and "NAME", then a down arrow and the number of every measure whose
// index is a multiple of 8 over the strip's first 43 columns.
void FormatMeasureHeader(uint32_t first, char* out, size_t size);

// The strip columns from the measure holding From to the one holding Thru;
// false when none of them is in the strip.
bool RegionColumns(uint32_t first, int* c1, int* c2);

// Horizontal scroll bar range: the measure index of song_end.
uint32_t MeasureBarRange();

// What a key asks to be redrawn.
constexpr unsigned MV_DRAW_ROWS = 0x01;  // rows of old_track and current_track
constexpr unsigned MV_DRAW_ALL = 0x02;   // header numbers and every row
constexpr unsigned MV_SET_VBAR = 0x04;   // vertical bar = top_track
constexpr unsigned MV_SET_HBAR = 0x08;   // horizontal bar = cursor_measure
constexpr unsigned MV_REFRESH = 0x10;    // the song changed: the view's refresh
constexpr unsigned MV_DISCARD_KEYS = 0x20;  // throw away keys typed meanwhile
constexpr unsigned MV_BEEP = 0x40;       // refused

struct MeasureViewChange {
  unsigned draw = 0;
  int old_track = 0;  // current_track before the key
};

// The view's keys: track movement and selection as in the Track view (with
// End, and "." and Ctrl-N both deselecting), Left / Right / Ctrl-PgUp /
// Ctrl-PgDn / Tab / Shift-Tab moving by measures and Now with them, F10
// (Thru to the end of the measure at Now; setting Thru has the current view
// follow), Ins and Del. busy: playing or recording, when the keys that
// move Now or edit are taken but do nothing. space_selects: option B or a
// Shift key held. 1 when the key was the view's, 0 when not.
int MeasureViewKey(int key, bool space_selects, bool busy, MeasureViewChange* change);

// Now = the start of measure m (at most the last), and the strip follows
// as on a refresh (Tab, Shift-Tab, a dragged thumb).
void GoToMeasure(uint32_t m);

// A click on window (row, column) of the grid: on a cell of a track's row
// the cursor goes there, current_track with it, and Now to the start of
// that measure without moving the strip. false (nothing changed) anywhere
// else.
bool ClickMeasureCell(int row, int column);

// One measure right without touching Now, as the view does while it follows
// a running song; false at the last measure.
bool StepMeasureRight();

// Ins and Del on track t at Now. Insert moves every event at or after the
// start of the measure at Now later by its length; 0 (nothing changed) when
// an event would pass the last time an event can hold. Delete removes the
// events in that measure and moves the later ones earlier by its length.
// Both set work_changed, chase_needed and song_end and refresh the status.
int InsertMeasureAtNow(int t);
void DeleteMeasureAtNow(int t);

}  // namespace quav
