/*
 * Turns keys, pointer cells and edit requests into changes of the shared note_view, of Now and of
 * the current track's events, and fills a character grid from them. The key handlers return a
 * redraw mask, and a nonzero mask also tells NoteCursorKey that the key was taken. The cursor's
 * column is never stored but worked out from Now and roll_left, so the two must be moved together.
 * A move begins in PickUpNote, which parks the event in note_view, goes on through MovingNoteKey
 * and ends in a drop, a discard or a put-back.
 */
#include "views/note_cells.h"

#include <algorithm>
#include <cstdlib>

#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "song/keysig.h"
#include "song/status_hook.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"

namespace quav {

NoteViewState note_view;

namespace {

constexpr uint8_t KIND_NOTE = 0x90;
// The largest value the 16-bit duration field holds.
constexpr int MAX_DURATION = 65535;

bool IsNote(const Event& e) { return (e.status & 0xF0) == KIND_NOTE; }

// Looked up afresh on each call, so the functions here follow a change of current_track.
Stream& TrackStream() { return tracks[static_cast<size_t>(current_track)].stream; }

uint32_t Tpc() { return static_cast<uint32_t>(note_view.ticks_per_column); }

int BottomPitch() { return note_view.top_pitch - (NOTE_ROLL_ROWS - 1); }

// Edits of the track finish with this call; the song end is recomputed before the status is
// refreshed.
void SongChanged() {
  ComputeSongEnd();
  work_changed = true;
  chase_needed = true;
  RefreshStatus(STATUS_COUNTS | STATUS_FILE);
}

// Now moves to t and the roll follows it.
void MoveNow(uint32_t t) {
  SetNow(t & TIME_MASK);
  PlaceRoll(now);
}

// The lower limit of 15 keeps the bottom row at key 0 or above, so CursorPitch stays within 0-127.
void SetTop(int top) { note_view.top_pitch = std::clamp(top, NOTE_LOWEST_TOP, NOTE_HIGHEST_TOP); }

void SetRowFor(int key) { note_view.note_row = std::clamp(note_view.top_pitch - key, 0, NOTE_ROLL_ROWS - 1); }

unsigned PitchKey(int key) {
  NoteViewState& v = note_view;
  const int top = v.top_pitch;
  const int row = v.note_row;
  switch (key) {
    case KEY_UP:
      // The cursor moves inside the rows first, and the pitches scroll only once it stands on the
      // edge row. At the limit SetTop changes nothing, yet the roll's redraw bit is still
      // returned, so the key counts as taken.
      if (v.note_row > 0)
        --v.note_row;
      else
        SetTop(top + 1);
      break;
    case KEY_DOWN:
      if (v.note_row < NOTE_ROLL_ROWS - 1)
        ++v.note_row;
      else
        SetTop(top - 1);
      break;
    case NV_KEY_PITCHES_UP: SetTop(top + 1); break;
    case NV_KEY_PITCHES_DOWN: SetTop(top - 1); break;
    case KEY_PGUP:
      // A full octave that does not fit becomes Home, which also puts the cursor on row 0 and
      // beeps if it is already there. From top 120, 132 would pass 127, so the top becomes 127.
      if (top + 12 > NOTE_HIGHEST_TOP) return PitchKey(KEY_HOME);
      SetTop(top + 12);
      return NV_DRAW_ROLL | NV_DRAW_KEYS | NV_SET_BARS;
    case KEY_PGDN:
      if (top - 12 < NOTE_LOWEST_TOP) return PitchKey(KEY_END);
      SetTop(top - 12);
      return NV_DRAW_ROLL | NV_DRAW_KEYS | NV_SET_BARS;
    case KEY_HOME:
      if (row == 0 && top == NOTE_HIGHEST_TOP) return NV_BEEP;
      v.note_row = 0;
      SetTop(NOTE_HIGHEST_TOP);
      return NV_DRAW_ROLL | NV_DRAW_KEYS | NV_SET_BARS;
    case KEY_END:
      if (row == NOTE_ROLL_ROWS - 1 && top == NOTE_LOWEST_TOP) return NV_BEEP;
      v.note_row = NOTE_ROLL_ROWS - 1;
      SetTop(NOTE_LOWEST_TOP);
      return NV_DRAW_ROLL | NV_DRAW_KEYS | NV_SET_BARS;
    default: return 0;
  }
  unsigned draw = NV_DRAW_ROLL;
  if (v.top_pitch != top) draw |= NV_DRAW_KEYS | NV_SET_BARS;
  return draw;
}

unsigned ZoomKey(int key) {
  int& tpc = note_view.ticks_per_column;
  if (key == '[') {
    if (tpc >= 240) return NV_BEEP;
    // The steps double from 15 to 240, but 1 lies outside that series, so 1 to 15 and back are
    // special cases. Plain halving of 15 would give 7.
    tpc = tpc == 1 ? 15 : tpc * 2;
  } else {
    if (tpc < 2) return NV_BEEP;
    tpc = tpc == 15 ? 1 : tpc / 2;
  }
  PlaceRoll(now);
  return NV_DRAW_ROLL | NV_SET_BARS | NV_HEADER;
}

unsigned TimeKey(int key) {
  NoteViewState& v = note_view;
  const uint32_t tpc = Tpc();
  const uint32_t page = tpc * NOTE_ROLL_COLS;
  switch (key) {
    case KEY_LEFT: {
      if (now < tpc) return NV_DRAW_ROLL;
      const uint32_t t = now - tpc;
      // The roll shifts by just one column when Now leaves it, where PlaceRoll would centre it.
      if (t < v.roll_left) v.roll_left = v.roll_left >= tpc ? v.roll_left - tpc : 0;
      SetNow(t);
      break;
    }
    case KEY_RIGHT: {
      const uint32_t t = std::min(now + tpc, TIME_MASK);
      if (t >= RollRightEdge()) v.roll_left += tpc;
      SetNow(t);
      break;
    }
    case KEY_TAB:
      // Roll and Now shift by the same page, 1065 ticks at 15 per column, so the cursor keeps its
      // column. Near time 0 each stops at 0 on its own and the column can change.
      v.roll_left += page;
      SetNow(std::min(now + page, TIME_MASK));
      break;
    case KEY_SHIFT_TAB:
      v.roll_left = v.roll_left >= page ? v.roll_left - page : 0;
      SetNow(now >= page ? now - page : 0);
      break;
    case KEY_CTRL_LEFT: MoveNow(PreviousBeat(now)); break;
    case KEY_CTRL_RIGHT: MoveNow(NextBeat(now)); break;
    default: return 0;
  }
  chase_needed = true;
  return NV_DRAW_ROLL | NV_SET_BARS;
}

// Inserts e into the current track at FindTimeIndex (before == true) or
// FindTimeIndexAfter of its time. False when out of memory.
bool Put(const Event& e, bool before) {
  Stream& s = TrackStream();
  const uint16_t at = before ? FindTimeIndex(s, e.time()) : FindTimeIndexAfter(s, e.time());
  return InsertEvent(s, at, e) == 1;
}

uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

void ResetNoteView() { note_view = NoteViewState{}; }

uint32_t RollRightEdge() { return note_view.roll_left + Tpc() * NOTE_ROLL_COLS; }

int CursorPitch() { return note_view.top_pitch - note_view.note_row; }

// Now may lie off the roll; the result is then the first or the last column, so it can always be
// used as a cell index.
int NoteColumn() {
  if (now < note_view.roll_left) return 0;
  return static_cast<int>(std::min<uint32_t>((now - note_view.roll_left) / Tpc(), NOTE_ROLL_COLS - 1));
}

void PlaceRoll(uint32_t t) {
  if (t >= note_view.roll_left && t < RollRightEdge()) return;
  // Half the roll is 35 columns, 525 ticks at 15 per column: t = 2000 gives roll_left 1475, and t
  // = 400 gives 0 because the unsigned subtraction must not go below zero.
  const uint32_t half = (NOTE_ROLL_COLS / 2) * Tpc();
  note_view.roll_left = t > half ? t - half : 0;
}

void BuildRoll(char cells[NOTE_ROLL_ROWS][NOTE_ROLL_COLS]) {
  const NoteViewState& v = note_view;
  const uint32_t tpc = Tpc();
  const uint32_t left = v.roll_left;
  const uint32_t right = RollRightEdge();
  bool row_line[NOTE_ROLL_ROWS];
  for (int r = 0; r < NOTE_ROLL_ROWS; ++r) {
    // Rows whose pitch class equals key_signature get a line: with 0 and top_pitch 72, these are
    // row 0 (key 72) and row 12 (key 60).
    row_line[r] = (v.top_pitch - r) % 12 == key_signature;
    std::fill_n(cells[r], NOTE_ROLL_COLS, row_line[r] ? ROLL_ROW_LINE : ' ');
  }
  // Beat and measure lines: each beat start marks the column it falls in.
  uint32_t beat = PreviousBeat(left + 1);
  while (beat < left) beat = NextBeat(beat);
  for (uint32_t next; beat < right; beat = next) {
    const int c = static_cast<int>((beat - left) / tpc);
    const bool measure = MeasureStart(beat) == beat;
    for (int r = 0; r < NOTE_ROLL_ROWS; ++r) {
      char& cell = cells[r][c];
      // Several beats can share a column at a coarse zoom, so a plain beat must not overwrite a
      // measure line already drawn there.
      if (measure)
        cell = row_line[r] ? ROLL_MEASURE_ON_ROW : ROLL_MEASURE;
      else if (cell != ROLL_MEASURE && cell != ROLL_MEASURE_ON_ROW)
        cell = row_line[r] ? ROLL_BEAT_ON_ROW : ROLL_BEAT;
    }
    next = NextBeat(beat);
    if (next <= beat) break;  // the end of musical time
  }
  const Stream& s = TrackStream();
  const Event* ev = StreamEvents(s);
  // Starting earlier picks up notes that began left of the roll and still sound in it. A note that
  // began more than 480 ticks before the edge is not drawn, however long it is.
  const uint16_t first = FindTimeIndex(s, left > NOTE_LOOK_BACK ? left - NOTE_LOOK_BACK : 0);
  const uint16_t end = FindTimeIndex(s, right);
  const int bottom = BottomPitch();
  for (uint16_t i = first; i < end; ++i) {
    const Event& e = ev[i];
    if (!IsNote(e) || e.data1 > v.top_pitch || e.data1 < bottom) continue;
    const uint32_t t = e.time();
    const uint32_t stop = t + e.duration;
    char* row = cells[v.top_pitch - e.data1];
    int from;
    if (t < left) {
      if (stop < left) continue;
      row[0] = ROLL_FROM_LEFT;
      from = 1;
    } else {
      from = static_cast<int>((t - left) / tpc);
    }
    // The column holding the note's end is left out: at 15 per column with roll_left 0, a note at
    // 30 lasting 119 stops at 149 and fills columns 2 to 8. A note too short for that still gets
    // one cell.
    const uint32_t to_col = stop >= left ? (stop - left) / tpc : 0;
    int to = static_cast<int>(std::min<uint32_t>(to_col, NOTE_ROLL_COLS));
    if (to <= from) to = from + 1;
    for (int c = from; c < to && c < NOTE_ROLL_COLS; ++c)
      row[c] = (row[c] == ROLL_NOTE || row[c] == ROLL_OVERLAP) ? ROLL_OVERLAP : ROLL_NOTE;
    // Written after the bar, since the arrow has to replace the bar's last cell.
    if (stop > right) row[NOTE_ROLL_COLS - 1] = ROLL_PAST_RIGHT;
  }
}

int RollMeasureMarks(MeasureMark* marks, int max) {
  if (note_view.ticks_per_column > 60) return 0;
  const uint32_t left = note_view.roll_left;
  uint32_t m = MeasureStart(left);
  if (m < left) m = NextMeasureStart(left);
  int n = 0;
  while (n < max) {
    const uint32_t c = (m - left) / Tpc();
    // Stops at column 65, leaving room for the number to the right of the mark.
    if (c > NOTE_ROLL_COLS - 6) break;
    marks[n++] = MeasureMark{static_cast<int>(c), TickToMusical(m).measure};
    const uint32_t next = NextMeasureStart(m);
    if (next <= m) break;
    m = next;
  }
  return n;
}

int NoteUnderCursor() {
  const Stream& s = TrackStream();
  const Event* ev = StreamEvents(s);
  const uint32_t tpc = Tpc();
  const int pitch = CursorPitch();
  const uint16_t end = FindTimeIndex(s, RollRightEdge());
  for (uint16_t i = FindTimeIndex(s, note_view.roll_left); i < end; ++i) {
    const Event& e = ev[i];
    if (!IsNote(e) || e.data1 != pitch) continue;
    const uint32_t t = e.time();
    // The start is rounded down to a multiple of the column width and the end is pulled in by one
    // column. At 15 per column, a note at 32 lasting 119 is hit while Now is 30 to 136. A note
    // shorter than a column keeps its full end, or the end would fall before its start. Where
    // notes overlap, the first in the stream wins.
    const uint32_t stop = t + e.duration - (e.duration >= tpc ? tpc : 0);
    if (t / tpc * tpc <= now && stop >= now) return i;
  }
  return -1;
}

unsigned NoteCursorKey(int key, bool idle) {
  // The order matters: pitch and zoom keys work even while busy, and only the time keys, which
  // move Now, need idle.
  if (unsigned d = PitchKey(key)) return d;
  if (key == '[' || key == ']') return ZoomKey(key);
  if (!idle) return 0;
  return TimeKey(key);
}

int InsertTemplateNote() {
  NoteTemplate& nt = note_view.note_template;
  if (!nt.set) nt = NoteTemplate{64, 119, 0, true};
  const Event e = MakeEvent(now & TIME_MASK, static_cast<uint8_t>(KIND_NOTE | nt.channel),
                            static_cast<uint8_t>(CursorPitch()), nt.velocity, nt.duration);
  if (!Put(e, false)) return 0;
  SongChanged();
  return 1;
}

bool TakeTemplateFromCursor() {
  const int i = NoteUnderCursor();
  if (i < 0) return false;
  const Event& e = StreamEvents(TrackStream())[i];
  note_view.note_template = NoteTemplate{e.data2, e.duration, static_cast<uint8_t>(e.status & 0x0F), true};
  return true;
}

void StoreNoteParameters(int index, int velocity, int duration, int channel) {
  Stream& s = TrackStream();
  if (index < 0 || index >= s.count) return;
  Event& e = StreamEvents(s)[index];
  e.data2 = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
  e.duration = static_cast<uint16_t>(std::clamp(duration, 1, 32767));
  e.status = static_cast<uint8_t>((e.status & 0xF0) | (channel & 0x0F));
  SongChanged();
}

bool PickUpNote(bool copy) {
  const int i = NoteUnderCursor();
  if (i < 0) return false;
  Stream& s = TrackStream();
  // Two copies are kept because held changes its duration during the move, while original must
  // stay as it was for a put-back. Both are taken before DeleteEvent, after which index i no
  // longer refers to this note.
  note_view.held = note_view.original = StreamEvents(s)[i];
  note_view.copy = copy;
  note_view.moving = true;
  if (!copy) {
    DeleteEvent(s, static_cast<uint16_t>(i));
    SongChanged();
  }
  return true;
}

bool DropNote() {
  Event e = note_view.held;
  // The drop snaps to the column, not to Now: with roll_left 0 and 15 per column, Now at 37 is
  // column 2 and the note starts at 30.
  e.set_time(note_view.roll_left + static_cast<uint32_t>(NoteColumn()) * Tpc());
  e.data1 = static_cast<uint8_t>(CursorPitch());
  // Cleared before the insertion, so the move is over even when that fails.
  note_view.moving = false;
  if (!Put(e, true)) {
    // Only a copy can fail here: a taken note freed its own room.
    if (!note_view.copy) Put(note_view.original, true);
    SongChanged();
    return false;
  }
  SongChanged();
  return true;
}

MoveResult MovingNoteKey(int key, unsigned* draw) {
  *draw = 0;
  uint16_t& d = note_view.held.duration;
  switch (key) {
    // The sum is an int, so 65535 + 1 is compared as 65536 and limited instead of wrapping to 0.
    case '+': d = static_cast<uint16_t>(std::min(d + 1, MAX_DURATION)); break;
    case '-': d = static_cast<uint16_t>(std::max(d - 1, 1)); break;
    case ']': d = static_cast<uint16_t>(std::min(d + 15, MAX_DURATION)); break;
    case '[':
      // The key is accepted but changes nothing, and *draw stays 0. From 16 the duration goes to
      // 1.
      if (d <= 15) return MOVE_CONTINUE;
      d = static_cast<uint16_t>(d - 15);
      break;
    case KEY_ENTER: return DropNote() ? MOVE_DROPPED : MOVE_FAILED;
    // A taken note already left the track at pick-up, so ending the move is all that discarding
    // needs.
    case KEY_DEL:
      note_view.moving = false;
      return MOVE_DISCARDED;
    case KEY_ESCAPE:
      note_view.moving = false;
      if (!note_view.copy) {
        Put(note_view.original, true);
        SongChanged();
      }
      return MOVE_DISCARDED;
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_HOME:
    case KEY_END:
    case KEY_PGUP:
    case KEY_PGDN:
    case NV_KEY_PITCHES_UP:
    case NV_KEY_PITCHES_DOWN:
      *draw = NoteCursorKey(key, true);
      return MOVE_CONTINUE;
    default: return MOVE_IGNORED;
  }
  *draw = NV_DRAW_ROLL | NV_HEADER;
  return MOVE_CONTINUE;
}

bool FindNote(int direction) {
  const Stream& s = TrackStream();
  const Event* ev = StreamEvents(s);
  const int pitch = CursorPitch();
  int best = -1;
  // Up and Down prefer the nearest pitch, then the start closest to Now. Left and Right prefer the
  // nearest start, then the pitch closest to the cursor. On a full tie the earlier event in the
  // stream stays.
  auto better = [&](const Event& e) {
    if (best < 0) return true;
    const Event& b = ev[best];
    if (direction == KEY_UP || direction == KEY_DOWN) {
      if (e.data1 != b.data1) return direction == KEY_UP ? e.data1 < b.data1 : e.data1 > b.data1;
      return Distance(e.time(), now) < Distance(b.time(), now);
    }
    if (e.time() != b.time()) return direction == KEY_LEFT ? e.time() > b.time() : e.time() < b.time();
    return std::abs(e.data1 - pitch) < std::abs(b.data1 - pitch);
  };
  uint16_t first = 0, end = s.count;
  // Up and Down look only at notes starting within the shown time span; Left and Right search the
  // whole track before or after Now.
  if (direction == KEY_UP || direction == KEY_DOWN) {
    first = FindTimeIndex(s, note_view.roll_left);
    end = FindTimeIndex(s, RollRightEdge());
  } else if (direction == KEY_LEFT) {
    end = FindTimeIndex(s, now);
  } else if (direction == KEY_RIGHT) {
    first = FindTimeIndexAfter(s, now);
  } else {
    return false;
  }
  for (uint16_t i = first; i < end; ++i) {
    const Event& e = ev[i];
    if (!IsNote(e)) continue;
    if (direction == KEY_UP && e.data1 <= pitch) continue;
    if (direction == KEY_DOWN && e.data1 >= pitch) continue;
    if (better(e)) best = i;
  }
  if (best < 0) return false;
  PutCursorOn(best);
  return true;
}

void PutCursorOn(int index) {
  const Stream& s = TrackStream();
  if (index < 0 || index >= s.count) return;
  const Event e = StreamEvents(s)[index];
  MoveNow(e.time());
  if (IsNote(e)) {
    // Aims to keep the cursor's row: key 100 on row 3 gives top 103. For key 127 the top is
    // limited to 127, so SetRowFor then corrects the row to 0.
    if (e.data1 > note_view.top_pitch || e.data1 < BottomPitch()) SetTop(e.data1 + note_view.note_row);
    SetRowFor(e.data1);
  }
}

int AuditionStart() {
  const int i = NoteUnderCursor();
  if (i >= 0) return i;
  const Stream& s = TrackStream();
  // The fallback may be an event of another kind than a note; PutCursorOn then moves Now but
  // leaves the pitch row alone.
  const uint16_t at = FindTimeIndex(s, now);
  if (at >= s.count) return -1;
  PutCursorOn(at);
  return at;
}

void ScrollPitchesTo(int top) { SetTop(top); }

bool PointAtCell(int row, int col) {
  NoteViewState& v = note_view;
  const int top = v.top_pitch;
  const uint32_t left = v.roll_left;
  const int old_row = v.note_row;
  const uint32_t old_now = now;
  if (row < 0) SetTop(top + 1);
  if (row >= NOTE_ROLL_ROWS) SetTop(top - 1);
  if (col < 0) v.roll_left = left >= Tpc() ? left - Tpc() : 0;
  if (col >= NOTE_ROLL_COLS) v.roll_left = left + Tpc();
  v.note_row = std::clamp(row, 0, NOTE_ROLL_ROWS - 1);
  // Uses roll_left after the scroll: column -1 with roll_left 300 and 15 per column shifts the
  // roll to 285 and puts Now at 285.
  const uint32_t t = v.roll_left + static_cast<uint32_t>(std::clamp(col, 0, NOTE_ROLL_COLS - 1)) * Tpc();
  if (t != now) {
    SetNow(t & TIME_MASK);
    chase_needed = true;
  }
  return v.top_pitch != top || v.roll_left != left || v.note_row != old_row || now != old_now;
}

}  // namespace quav
