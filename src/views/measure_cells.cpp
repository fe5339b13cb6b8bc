#include "views/measure_cells.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "song/status_hook.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "views/track_cells.h"

namespace quav {

MeasureViewState measure_view;

namespace {

constexpr uint32_t STRIP_LAST = MEASURE_STRIP - 1;

// Moves the cursor by one measure; the strip scrolls when the cursor is at
// its edge. false when there is no measure that way.
bool StepLeft() {
  MeasureViewState& v = measure_view;
  if (v.cursor_measure == 0) return false;
  --v.cursor_measure;
  if (v.measure_column > 0) --v.measure_column;
  return true;
}

bool StepRight() {
  MeasureViewState& v = measure_view;
  if (v.cursor_measure >= MEASURE_INDEX_LAST) return false;
  ++v.cursor_measure;
  if (v.measure_column < static_cast<int>(STRIP_LAST)) ++v.measure_column;
  return true;
}

// The cursor moved within the strip or the strip scrolled with it.
unsigned MovedFrom(uint32_t first_before) {
  SetNow(MeasureIndexStart(measure_view.cursor_measure));
  const unsigned rows = StripFirstMeasure() == first_before ? MV_DRAW_ROWS : MV_DRAW_ALL;
  return rows | MV_SET_HBAR;
}

// The first event from index i on whose time is t or later (count if none):
// a galloping search, since the next measure's first event is usually close
// by and on the same cache lines.
uint32_t SeekForward(const Event* ev, uint32_t i, uint32_t count, uint32_t t) {
  uint32_t lo = i, hi = i, step = 1;
  while (hi < count && ev[hi].time() < t) {
    lo = hi + 1;
    hi = lo + step;
    step *= 2;
  }
  hi = std::min(hi, count);
  const Event* at = std::partition_point(ev + lo, ev + hi, [t](const Event& e) { return e.time() < t; });
  return static_cast<uint32_t>(at - ev);
}

void MarkChanged(uint8_t bits) {
  work_changed = true;
  chase_needed = true;
  ComputeSongEnd();
  RefreshStatus(bits);
}

}  // namespace

uint32_t MeasureIndexAt(uint32_t t) {
  const uint32_t m = TickToMusical(t).measure;
  return std::min(m > 0 ? m - 1 : 0, MEASURE_INDEX_LAST);
}

uint32_t MeasureIndexStart(uint32_t m) { return MusicalToTick(m + 1, 1, 0); }

uint32_t StripFirstMeasure() {
  const MeasureViewState& v = measure_view;
  return v.cursor_measure - static_cast<uint32_t>(v.measure_column);
}

void PlaceStripAtNow(bool keep_strip) {
  MeasureViewState& v = measure_view;
  const uint32_t first = StripFirstMeasure();
  const uint32_t m = MeasureIndexAt(now);
  v.cursor_measure = m;
  if (keep_strip && m >= first && m - first <= STRIP_LAST)
    v.measure_column = static_cast<int>(m - first);
  else
    v.measure_column = static_cast<int>(std::min<uint32_t>(m, MEASURE_PLACE_COLUMN));
}

void ComputeStripTimes(uint32_t first, StripTimes* out) {
  out->first = first;
  for (int c = 0; c <= MEASURE_STRIP; ++c) out->start[c] = MeasureIndexStart(first + static_cast<uint32_t>(c));
}

void TrackMeasureCells(int t, const StripTimes& strip, uint8_t* cells) {
  std::memset(cells, MEASURE_EMPTY, MEASURE_STRIP);
  if (t < 0 || t >= TRACK_COUNT) return;
  const Stream& s = tracks[static_cast<size_t>(t)].stream;
  const Event* ev = StreamEvents(s);
  uint32_t i = FindTimeIndex(s, strip.start[0]);
  for (int c = 0; c < MEASURE_STRIP && i < s.count; ++c) {
    // Event i is the first at or after this measure's start.
    if (ev[i].time() < strip.start[c + 1]) {
      cells[c] = MEASURE_FULL;
      i = SeekForward(ev, i + 1, s.count, strip.start[c + 1]);
    }
  }
}

void FormatMeasureRow(int t, const StripTimes& strip, char* out, size_t size) {
  if (size < MEASURE_ROW_CHARS + 1u) {
    if (size) *out = '\0';
    return;
  }
  std::memset(out, ' ', MEASURE_ROW_CHARS);
  out[MEASURE_ROW_CHARS] = '\0';
  if (t < 0 || t >= TRACK_COUNT) return;
  const Track& tr = tracks[static_cast<size_t>(t)];
  const bool selected = tr.flags & TRACK_SELECTED;
  const bool current = t == current_track;
  char name[MEASURE_NAME_CHARS + 1];
  std::snprintf(name, sizeof name, "%c%3d %-15.15s", selected ? '\x10' : current ? '\x1a' : ' ', t + 1,
                tr.name && *tr.name ? tr.name : "---------------");
  std::memcpy(out + MEASURE_NAME_LEFT, name, MEASURE_NAME_CHARS);
  TrackMeasureCells(t, strip, reinterpret_cast<uint8_t*>(out + MEASURE_CELLS_LEFT));
  out[MEASURE_MARK2_COLUMN] = selected ? '\x11' : current ? '\x1b' : ' ';
}

void FormatMeasureHeader(uint32_t first, char* out, size_t size) {
  if (size < MEASURE_HEADER_CHARS + 1u) {
    if (size) *out = '\0';
    return;
  }
  std::memset(out, ' ', MEASURE_HEADER_CHARS);
  out[MEASURE_HEADER_CHARS] = '\0';
  std::memcpy(out + 8, "TRK", 3);
  std::memcpy(out + 13, "NAME", 4);
  for (int c = 0; c < MEASURE_LABELLED; ++c) {
    const uint32_t m = first + static_cast<uint32_t>(c);
    if (m % 8 != 0) continue;
    char label[16];
    const int n = std::snprintf(label, sizeof label, "\x19%-5u", static_cast<unsigned>(m + 1));
    std::memcpy(out + MEASURE_CELLS_LEFT + c, label, static_cast<size_t>(n));
  }
}

bool RegionColumns(uint32_t first, int* c1, int* c2) {
  const uint32_t from_m = MeasureIndexAt(from_time);
  const uint32_t thru_m = MeasureIndexAt(thru_time);
  const uint32_t last = first + STRIP_LAST;
  if (thru_m < first || from_m > last) return false;
  *c1 = static_cast<int>(std::max(from_m, first) - first);
  *c2 = static_cast<int>(std::min(thru_m, last) - first);
  return true;
}

uint32_t MeasureBarRange() { return MeasureIndexAt(song_end); }

void GoToMeasure(uint32_t m) {
  SetNow(MeasureIndexStart(std::min(m, MEASURE_INDEX_LAST)));
  PlaceStripAtNow(true);
}

bool ClickMeasureCell(int row, int column) {
  const int cell = column - MEASURE_CELLS_LEFT;
  const int t = track_view.top_track + row;
  if (row < 0 || row >= TRACK_VIEW_ROWS || cell < 0 || cell >= MEASURE_STRIP || t >= TRACK_COUNT) return false;
  MeasureViewState& v = measure_view;
  const int64_t m = static_cast<int64_t>(v.cursor_measure) + (cell - v.measure_column);
  if (m < 0 || m > MEASURE_INDEX_LAST) return false;
  v.cursor_measure = static_cast<uint32_t>(m);
  v.measure_column = cell;
  current_track = t;
  track_view.cursor_row = row;
  SetNow(MeasureIndexStart(v.cursor_measure));
  return true;
}

bool StepMeasureRight() { return StepRight(); }

int InsertMeasureAtNow(int t) {
  if (t < 0 || t >= TRACK_COUNT) return 0;
  Stream& s = tracks[static_cast<size_t>(t)].stream;
  const uint32_t start = MeasureStart(now);
  const uint32_t length = TicksPerMeasureAt(now);
  // Times are 24 bits: moving the last event past that would wrap it to the
  // start of the song.
  if (s.count && FindTimeIndex(s, start) < s.count &&
      StreamEvents(s)[s.count - 1].time() + length > TIME_MASK)
    return 0;
  ShiftStreamTimes(s, start, static_cast<int32_t>(length));
  MarkChanged(STATUS_FILE);
  return 1;
}

void DeleteMeasureAtNow(int t) {
  if (t < 0 || t >= TRACK_COUNT) return;
  Stream& s = tracks[static_cast<size_t>(t)].stream;
  const uint32_t start = MeasureStart(now);
  const uint32_t next = NextMeasureStart(now);
  const uint16_t first = FindTimeIndex(s, start);
  const uint16_t end = FindTimeIndex(s, next);
  if (end > first) DeleteEventRange(s, first, end);
  // Every event left from `first` on lies at or after the next measure, so
  // they all stay at or after this measure's start.
  ShiftStreamTimesEarlier(s, start, next - start);
  MarkChanged(STATUS_FILE | STATUS_COUNTS);
}

int MeasureViewKey(int key, bool space_selects_key, bool busy, MeasureViewChange* change) {
  change->old_track = current_track;
  change->draw = 0;
  const uint32_t first = StripFirstMeasure();
  switch (key) {
    case KEY_LEFT:
    case KEY_CTRL_PGUP:
      if (!busy && StepLeft()) change->draw = MovedFrom(first);
      return 1;
    case KEY_RIGHT:
    case KEY_CTRL_PGDN:
      if (!busy && StepRight()) change->draw = MovedFrom(first);
      return 1;
    case KEY_TAB:
      if (!busy) {
        GoToMeasure(measure_view.cursor_measure + MEASURE_STRIP);
        change->draw = MV_DRAW_ALL | MV_SET_HBAR;
      }
      return 1;
    case KEY_SHIFT_TAB:
      if (!busy && measure_view.cursor_measure > 0) {
        const uint32_t m = measure_view.cursor_measure;
        GoToMeasure(m > MEASURE_STRIP ? m - MEASURE_STRIP : 0);
        change->draw = MV_DRAW_ALL | MV_SET_HBAR;
      }
      return 1;
    case KeyF(10):
      SetThru(MeasureEnd(now));
      return 1;
    case KEY_INS:
      if (!busy) change->draw = InsertMeasureAtNow(current_track) ? MV_REFRESH : MV_BEEP;
      return 1;
    case KEY_DEL:
      if (!busy) {
        DeleteMeasureAtNow(current_track);
        change->draw = MV_REFRESH | MV_DISCARD_KEYS;
      }
      return 1;
    default:
      break;
  }
  TrackViewChange tv;
  if (!TrackViewKey(key, space_selects_key, &tv)) return 0;
  if (tv.draw & TV_DRAW_ROWS) change->draw |= MV_DRAW_ROWS;
  if (tv.draw & (TV_SCROLL_DOWN | TV_SCROLL_UP | TV_DRAW_ALL)) change->draw |= MV_DRAW_ALL;
  if (tv.draw & TV_SET_BAR) change->draw |= MV_SET_VBAR;
  return 1;
}

}  // namespace quav
