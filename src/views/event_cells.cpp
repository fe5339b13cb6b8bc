/*
 * Walks the events of several tracks as one time-ordered list and edits the event the walk stands
 * on. For each listed track, event_view holds the index of its next event, and the earliest of
 * these is current, so a step changes one index while a seek sets them all. BuildViewTracks must
 * fill the track list before a seek or step can choose an event. Field keys enter at
 * StepEventCell, which passes number and time changes to StoreEventValue and StoreEventTime.
 * Insertions and deletions restore the indices through PlaceWalk. Rows are formatted as text, and
 * redraw needs go back to the caller as flags.
 */
#include "views/event_cells.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "song/status_hook.h"
#include "song/timeindex.h"
#include "song/values.h"
#include "time/markers.h"
#include "time/meter.h"
#include "views/notename.h"

namespace quav {

EventViewState event_view;

namespace {

// Indexed by EventField and used for row text, cell highlight and click lookup alike, so the three
// stay aligned. The duration starts at 58 and is five wide, so it ends on 62, which is
// EVENT_LAST_X.
constexpr int FIELD_START[EVENT_FIELD_COUNT] = {19, 23, 28, 42, 50, 54, 58};
constexpr int TIME_SHOWN_MAX = 13;  // a longer SMPTE time is cut before the kind

constexpr uint8_t KIND_NOTE = 0x90;
constexpr uint8_t KIND_KEYAFT = 0xA0;
constexpr uint8_t KIND_CONTROL = 0xB0;
constexpr uint8_t KIND_PATCH = 0xC0;
constexpr uint8_t KIND_CHANAFT = 0xD0;
constexpr uint8_t KIND_WHEEL = 0xE0;
constexpr uint8_t KIND_SYSEX = 0xF0;

constexpr int WHEEL_CENTRE = 8192;
constexpr int WHEEL_MAX = 8191;
constexpr int BANK_MAX = 63;
constexpr int KEY_STEP_MAX = 119;  // "+" on a key stops here

uint8_t Kind(uint8_t status) { return status & 0xF0; }
bool IsSysex(uint8_t status) { return Kind(status) == KIND_SYSEX; }

Stream& StreamOf(int slot) { return tracks[static_cast<size_t>(event_view.view_tracks[static_cast<size_t>(slot)].track)].stream; }
ViewTrack& Entry(int slot) { return event_view.view_tracks[static_cast<size_t>(slot)]; }

// An index equal to the stream's count means the track is used up. TimeAt and CurrentMutable rely
// on this test before reading at the index.
bool HasEvent(int slot) { return Entry(slot).index < StreamOf(slot).count; }
uint32_t TimeAt(int slot, uint16_t index) { return StreamEvents(StreamOf(slot))[index].time(); }

// The entry whose next event comes first (ties: the lower track), or -1.
int EarliestSlot() {
  int best = -1;
  uint32_t best_time = 0;
  for (int s = 0; s < event_view.track_count; ++s) {
    if (!HasEvent(s)) continue;
    const uint32_t t = TimeAt(s, Entry(s).index);
    // The strict comparison leaves an equal time with the slot found first. Slots are in ascending
    // track order, so that is the lower track.
    if (best < 0 || t < best_time) {
      best = s;
      best_time = t;
    }
  }
  return best;
}

// Makes the earliest next event current; false (cursor on EndAll) when
// there is none.
bool PickEarliest() {
  const int s = EarliestSlot();
  // cursor_slot is left alone here, so on EndAll it still names a track, and that is the track an
  // insertion goes into.
  if (s < 0) return false;
  event_view.cursor_slot = s;
  return true;
}

// Places the walk on event `index` of entry `slot`, whose time is t (an
// index at the track's end stands for "just before whatever follows t"):
// tracks before slot have passed every event at t, tracks after it none.
void PlaceWalk(int slot, uint16_t index, uint32_t t) {
  for (int s = 0; s < event_view.track_count; ++s) {
    const Stream& st = StreamOf(s);
    if (s < slot)
      Entry(s).index = FindTimeIndexAfter(st, t);
    else if (s > slot)
      Entry(s).index = FindTimeIndex(st, t);
    else
      Entry(s).index = index;
  }
  // Set before PickEarliest so that it stands if no events are left. If entry slot has an event at
  // t, PickEarliest chooses that one: lower tracks are already past t, and a tie with a higher
  // track goes to slot.
  event_view.cursor_slot = slot;
  event_view.at_end = !PickEarliest();
}

// Every edit of an event ends up here. The flags are set even when the event keeps its place in
// the stream, since a changed status or value counts as a change too.
void MarkChanged() {
  work_changed = true;
  chase_needed = true;
  RefreshStatus(STATUS_FILE);
}

// Null on EndAll or with no tracks listed. The pointer goes straight into the stream's storage, so
// copy the event before an insertion or deletion.
Event* CurrentMutable() {
  if (event_view.at_end || event_view.track_count == 0 || !HasEvent(event_view.cursor_slot)) return nullptr;
  return &StreamEvents(StreamOf(event_view.cursor_slot))[Entry(event_view.cursor_slot).index];
}

// A value stepped within [low, high] when allowed; false at the limit.
bool Step(int value, int delta, bool allowed, int low, int high, int* out) {
  // A step that would pass a limit is refused whole, not shortened to the limit, and out is then
  // left unwritten.
  const int next = value + delta;
  if (!allowed || next < low || next > high) return false;
  *out = next;
  return true;
}

// "+", "-", "[", "]" on a plain 0-127 value.
bool StepByte(int value, int key, int* out) {
  switch (key) {
    case '+': return Step(value, 1, true, 0, 127, out);
    case '-': return Step(value, -1, true, 0, 127, out);
    // Tens also stop short instead of clamping: 10 goes to 0, but 9 stays. Likewise 117 goes to
    // 127 and 118 stays.
    case '[': return Step(value, -10, value > 9, 0, 127, out);
    case ']': return Step(value, 10, value <= 117, 0, 127, out);
    default: return false;
  }
}

bool StepValue1(uint8_t status, int value, int key, int* out) {
  switch (Kind(status)) {
    case KIND_NOTE:
    case KIND_KEYAFT:
      switch (key) {
        case '+': return Step(value, 1, true, 0, KEY_STEP_MAX, out);
        case '-': return Step(value, -1, true, 0, 127, out);
        // An octave down needs at least 12 to start from, so key 12 goes to 0 and key 11 stays.
        case '[': return Step(value, -12, value > 11, 0, 127, out);
        case ']': return Step(value, 12, value < 107, 0, 127, out);
        default: return false;
      }
    case KIND_WHEEL:
      // The value here is the shown one, centred on 0, not the raw 14-bit number.
      switch (key) {
        case '+': return Step(value, 1, true, -WHEEL_MAX, WHEEL_MAX, out);
        case '-': return Step(value, -1, true, -WHEEL_MAX, WHEEL_MAX, out);
        case '[': return Step(value, -100, value >= -8090, -WHEEL_MAX, WHEEL_MAX, out);
        case ']': return Step(value, 100, value < 8091, -WHEEL_MAX, WHEEL_MAX, out);
        default: return false;
      }
    case KIND_SYSEX:
      switch (key) {
        case '+': return Step(value, 1, true, 0, BANK_MAX, out);
        case '-': return Step(value, -1, true, 0, BANK_MAX, out);
        case '[': return Step(value, -10, value > 9, 0, BANK_MAX, out);
        // 53 is the highest bank that can still take ten more, giving 63.
        case ']': return Step(value, 10, value < 54, 0, BANK_MAX, out);
        default: return false;
      }
    default:
      return StepByte(value, key, out);
  }
}

bool StepDuration(int value, int key, int* out) {
  switch (key) {
    case '+': return Step(value, 1, true, 0, 65535, out);
    // The low limit is 1, so "-" cannot bring a duration down to 0. "[" keeps to the same floor,
    // since it needs at least 16: 16 goes to 1 and 15 stays. Typed entry does accept 0.
    case '-': return Step(value, -1, true, 1, 65535, out);
    case '[': return Step(value, -15, value >= 16, 0, 65535, out);
    case ']': return Step(value, 15, value <= 65519, 0, 65535, out);
    default: return false;
  }
}

// The kind after (forward) or before the one of status, wrapping from SysEx
// to Note. A bank reference is exactly 0xF0 (playback sends nothing for
// other 0xFn statuses), so SysEx drops the channel nibble and a kind left
// SysEx starts on channel 1.
uint8_t NextKind(uint8_t status, bool forward) {
  const int kind = Kind(status) >> 4;
  // The seven kinds 9 to 15 form a ring. Going back adds 6 modulo 7, which equals subtracting 1
  // without a negative operand: from Note, (0 + 6) % 7 = 6 gives 15, SysEx. A status below 0x80 or
  // of kind 8 enters the ring at Note going forward or at SysEx going back.
  int next;
  if (kind < 9)
    next = forward ? 9 : 15;
  else
    next = 9 + ((kind - 9 + (forward ? 1 : 6)) % 7);
  if (next == 15) return KIND_SYSEX;
  // The channel survives a change between channel kinds, but not a pass through SysEx: 0x95 back
  // to 0xF0 and forward again gives 0x90.
  return static_cast<uint8_t>(next << 4 | (IsSysex(status) ? 0 : status & 0x0F));
}

// How far the cursor's field reaches on the current event (EndAll: the time).
int LastField() {
  const Event* e = CurrentEvent();
  return e ? EventFieldCount(e->status) - 1 : EF_TIME;
}

// The column outlives the event it was set on. Moving from a Note with the cursor on duration (6)
// to a Patch, whose last field is 4, pulls it back to 4.
void ClampColumn() {
  int& c = event_view.cursor_column;
  c = std::clamp(c, 0, LastField());
}

// Steps up to n events; how many it moved.
int StepMany(int n, bool forward) {
  int moved = 0;
  while (moved < n && (forward ? StepEventForward() : StepEventBack())) ++moved;
  return moved;
}

// The cursor has stepped one event down: its row, or the contents scroll.
unsigned RowDown() {
  // On the bottom row the cursor row stays at 15 and the contents move instead. Call this only
  // after the walk has really stepped forward, or row and event drift apart.
  if (event_view.cursor_row >= EVENT_VIEW_ROWS - 1) return EV_SCROLL_UP;
  ++event_view.cursor_row;
  return EV_DRAW_ROWS;
}

void Reposition(EventViewChange* change) {
  // This seeks again, so the cursor lands on the first event at its time, and the whole window has
  // to be redrawn.
  SetNowAtCursor();
  change->draw |= EV_DRAW_ALL | EV_SET_BAR;
}

// After an insertion or deletion: the song end and the counts follow.
void SongChanged() {
  // The song end comes first because it is also the time of the EndAll row.
  ComputeSongEnd();
  MarkChanged();
  RefreshStatus(STATUS_COUNTS);
}

}  // namespace

EventCellPlace EventCellAt(int field, uint8_t status) {
  if (field < 0 || field >= EVENT_FIELD_COUNT) return {0, 0};
  const int start = FIELD_START[field];
  switch (field) {
    case EF_TIME: return {start, 12};
    case EF_KIND: return {start, static_cast<int>(std::strlen(EventKindName(status)))};
    // A Wheel value covers columns 50 to 54 and so runs into the second value's column at 54. That
    // is free, because a Wheel event shows no second value.
    case EF_VALUE1: return {start, Kind(status) == KIND_WHEEL ? 5 : 3};
    case EF_DURATION: return {start, 5};
    default: return {start, 3};
  }
}

int EventFieldAtX(int x) {
  if (x < EVENT_FIRST_X || x > EVENT_LAST_X) return -1;
  // The blanks after a field belong to it: columns 26 and 27 still pick the channel, and 28 is the
  // first to pick the time.
  int field = 0;
  for (int f = 1; f < EVENT_FIELD_COUNT; ++f)
    if (x >= FIELD_START[f]) field = f;
  return field;
}

int EventFieldCount(uint8_t status) {
  // Fields are reached in EventField order, so the count is also one past the last usable field,
  // and callers compare field numbers with it directly.
  switch (Kind(status)) {
    case KIND_NOTE: return 7;
    case KIND_KEYAFT:
    case KIND_CONTROL: return 6;
    case KIND_PATCH:
    case KIND_CHANAFT:
    case KIND_WHEEL:
    case KIND_SYSEX: return 5;
    default: return 4;
  }
}

const char* EventKindName(uint8_t status) {
  static constexpr const char* NAMES[7] = {"Note", "KeyAft", "Contrl", "Patch", "ChnAft", "Wheel", "SysEx"};
  const int kind = Kind(status) >> 4;
  return kind >= 9 ? NAMES[kind - 9] : "?????";
}

namespace {

// Writes text into the row at column col (no terminator).
void Put(char* row, int col, const char* text, int max = EVENT_ROW_CHARS) {
  // Stops at the end of the row as well as at max, so the terminator that BlankRow placed is not
  // overwritten.
  for (int i = 0; text[i] && i < max && col + i < EVENT_ROW_CHARS; ++i) row[col + i] = text[i];
}

void BlankRow(char* row) {
  std::memset(row, ' ', EVENT_ROW_CHARS);
  row[EVENT_ROW_CHARS] = '\0';
}

void PutTime(char* row, uint32_t t) { Put(row, FIELD_START[EF_TIME], FormatTime(t), TIME_SHOWN_MAX); }

}  // namespace

void FormatEventRow(int t, const Event& e, char* out, size_t size) {
  char row[EVENT_ROW_CHARS + 1];
  char num[16];
  BlankRow(row);
  std::snprintf(num, sizeof num, "%3d", t + 1);
  Put(row, FIELD_START[EF_TRACK], num);
  if (IsSysex(e.status))
    std::snprintf(num, sizeof num, "---");
  else
    std::snprintf(num, sizeof num, "%3d", (e.status & 0x0F) + 1);
  Put(row, FIELD_START[EF_CHANNEL], num);
  PutTime(row, e.time());
  Put(row, FIELD_START[EF_KIND], EventKindName(e.status));
  const int fields = EventFieldCount(e.status);
  if (fields > EF_VALUE1) {
    switch (Kind(e.status)) {
      case KIND_NOTE:
      case KIND_KEYAFT: std::snprintf(num, sizeof num, "%s", NoteName(e.data1)); break;
      // Both data bytes make one number, low seven bits first: bytes 0 and 64 give 8192, shown as
      // 0.
      case KIND_WHEEL: std::snprintf(num, sizeof num, "%5d", Pack14(e.data1, e.data2) - WHEEL_CENTRE); break;
      default: std::snprintf(num, sizeof num, "%3d", e.data1); break;
    }
    Put(row, FIELD_START[EF_VALUE1], num);
  }
  if (fields > EF_VALUE2) {
    std::snprintf(num, sizeof num, "%3d", e.data2);
    Put(row, FIELD_START[EF_VALUE2], num);
  }
  if (fields > EF_DURATION) {
    std::snprintf(num, sizeof num, "%5u", unsigned{e.duration});
    Put(row, FIELD_START[EF_DURATION], num);
  }
  std::snprintf(out, size, "%s", row);
}

void FormatEndAllRow(char* out, size_t size) {
  char row[EVENT_ROW_CHARS + 1];
  BlankRow(row);
  // FollowS the same time column as event rows, so EndAll lines up with the list above it.
  PutTime(row, song_end);
  Put(row, FIELD_START[EF_KIND], "EndAll");
  std::snprintf(out, size, "%s", row);
}

// Unlike BuildViewTracks, this also forgets the deleted event and the cursor's row and column.
void ResetEventView() { event_view = EventViewState{}; }

void BuildViewTracks() {
  EventViewState& v = event_view;
  // An out-of-range current_track is set to 0 for the whole program, not just here. The loop below
  // then adds at least that one track.
  if (current_track < 0 || current_track >= TRACK_COUNT) current_track = 0;
  v.track_count = 0;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (t == current_track || (tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED))
      v.view_tracks[static_cast<size_t>(v.track_count++)] = ViewTrack{t, 0};
  }
  // Slot 0 is only a placeholder. All indices are 0 and no times have been compared, so a seek
  // must follow before the current event is the earliest one.
  v.cursor_slot = 0;
  v.at_end = false;
}

void SeekEventTime(uint32_t t) {
  for (int s = 0; s < event_view.track_count; ++s) Entry(s).index = FindTimeIndex(StreamOf(s), t);
  // Standing on EndAll after a seek is the same as having stepped onto it:
  // a Down there must not count as a move.
  event_view.at_end = !PickEarliest();
}

bool StepEventForward() {
  EventViewState& v = event_view;
  if (v.track_count == 0) return false;
  // Only the current track's index moves on; the new earliest event may then belong to another
  // track.
  if (HasEvent(v.cursor_slot)) {
    ++Entry(v.cursor_slot).index;
    v.at_end = false;
  }
  if (PickEarliest()) return true;
  // at_end tells arriving on EndAll from already standing there. The step after the last event
  // finds it false, sets it and counts as a move; the next finds it true and returns false.
  if (v.at_end) return false;
  v.at_end = true;
  return true;
}

bool StepEventBack() {
  EventViewState& v = event_view;
  int best = -1;
  uint32_t best_time = 0;
  for (int s = 0; s < v.track_count; ++s) {
    const uint16_t i = Entry(s).index;
    if (i == 0) continue;
    // The event before an index is the last one passed in that track. The latest of these across
    // the tracks is the one that a forward walk left most recently.
    const uint32_t t = TimeAt(s, static_cast<uint16_t>(i - 1));
    if (best < 0 || t >= best_time) {  // ties: the higher track comes first backward
      best = s;
      best_time = t;
    }
  }
  if (best < 0) return false;
  // Moving this index back makes that event the next one of its track again, so a step forward
  // from here returns to the same position.
  --Entry(best).index;
  v.cursor_slot = best;
  v.at_end = false;
  return true;
}

const Event* CurrentEvent(int* track) {
  const Event* e = CurrentMutable();
  if (e && track) *track = CursorTrack();
  return e;
}

int CursorTrack() {
  return event_view.track_count ? Entry(event_view.cursor_slot).track : current_track;
}

uint32_t CursorTime() {
  const Event* e = CurrentEvent();
  return e ? e->time() : song_end;
}

uint32_t EventOrdinal() {
  uint32_t n = 0;
  // Each event ahead of the cursor has been passed by its own track's index, so the sum is the
  // zero-based position. With indices 3 and 5 the cursor is on ordinal 8.
  for (int s = 0; s < event_view.track_count; ++s) n += Entry(s).index;
  return n;
}

uint32_t ListedEventCount() {
  uint32_t n = 0;
  for (int s = 0; s < event_view.track_count; ++s) n += StreamOf(s).count;
  return n;
}

EventRowRef CurrentRowRef() {
  EventRowRef r;
  r.track = CursorTrack();
  r.index = event_view.track_count ? Entry(event_view.cursor_slot).index : 0;
  r.end_all = CurrentEvent() == nullptr;
  return r;
}

int CollectEventRows(EventRowRef rows[EVENT_VIEW_ROWS]) {
  EventViewState& v = event_view;
  if (v.track_count == 0) return 0;
  // The shared walk itself is moved to gather the rows, so the whole state is copied first and put
  // back below.
  const EventViewState saved = v;
  // Fewer events may lie ahead than the row asks for: with cursor_row 5 and only 3 earlier events,
  // the window starts at the first event and the cursor row becomes 3.
  v.cursor_row = StepMany(std::clamp(saved.cursor_row, 0, EVENT_VIEW_ROWS - 1), false);
  int n = 0;
  for (;;) {
    rows[n] = CurrentRowRef();
    ++n;
    if (rows[n - 1].end_all || n == EVENT_VIEW_ROWS || !StepEventForward()) break;
  }
  const int cursor_row = v.cursor_row;
  // Everything is restored except the corrected cursor row, which must match the rows just
  // returned.
  v = saved;
  v.cursor_row = cursor_row;
  return n;
}

void SetNowAtCursor() {
  SetNow(CursorTime());
  // Seeking puts every track at the first event at or after Now. Among several events at one time
  // the cursor goes to the first of them, even if it stood on a later one.
  SeekEventTime(now);
}

int StepEventCursor(int delta) {
  const int moved = StepMany(delta < 0 ? -delta : delta, delta > 0);
  // No seek follows here. It would return the cursor to the first event of a run with equal times,
  // undoing the step.
  if (moved) SetNow(CursorTime());
  return delta < 0 ? -moved : moved;
}

int EventViewKey(int key, EventViewChange* change) {
  EventViewState& v = event_view;
  // The position before the key is recorded first, since the caller needs it to redraw the old
  // row.
  change->old = CurrentRowRef();
  change->old_row = v.cursor_row;
  change->draw = 0;
  switch (key) {
    case KEY_UP:
      if (!StepEventBack()) break;
      // At the top row the contents scroll down and the cursor row stays 0.
      if (v.cursor_row == 0) {
        change->draw = EV_SCROLL_DOWN | EV_SET_BAR;
      } else {
        --v.cursor_row;
        change->draw = EV_DRAW_ROWS | EV_SET_BAR;
      }
      SetNow(CursorTime());
      break;
    case KEY_DOWN:
      // At EndAll the step fails, so neither the row nor Now changes, but the key still counts as
      // handled.
      if (!StepEventForward()) break;
      change->draw = RowDown() | EV_SET_BAR;
      SetNow(CursorTime());
      break;
    case KEY_PGUP:
      StepMany(EVENT_VIEW_PAGE, false);
      Reposition(change);
      break;
    case KEY_PGDN:
      StepMany(EVENT_VIEW_PAGE, true);
      Reposition(change);
      break;
    case KEY_HOME:
      SeekEventTime(0);
      v.cursor_row = 0;
      Reposition(change);
      break;
    case KEY_END:
      SeekEventTime(TIME_MASK + 1);  // after every event
      StepEventForward();
      Reposition(change);
      break;
    case KEY_LEFT:
    case KEY_RIGHT:
      // EndAll has no fields to move between, and leaving here keeps the column for the next
      // event.
      if (!CurrentEvent()) break;
      ClampColumn();
      if (key == KEY_LEFT && v.cursor_column > 0) {
        --v.cursor_column;
        change->draw = EV_DRAW_CELL;
      } else if (key == KEY_RIGHT && v.cursor_column < LastField()) {
        ++v.cursor_column;
        change->draw = EV_DRAW_CELL;
      }
      break;
    default:
      return 0;
  }
  return 1;
}

int EventEntryRange(int field, int* low, int* high) {
  const Event* e = CurrentEvent();
  if (!e || field >= EventFieldCount(e->status)) return 0;
  switch (field) {
    case EF_CHANNEL: *low = 1; *high = 16; return 1;
    case EF_VALUE1:
      switch (Kind(e->status)) {
        case KIND_WHEEL: *low = -WHEEL_MAX; *high = WHEEL_MAX; return 1;
        case KIND_SYSEX: *low = 0; *high = BANK_MAX; return 1;
        default: *low = 0; *high = 127; return 1;
      }
    case EF_VALUE2: *low = 0; *high = 127; return 1;
    case EF_DURATION: *low = 0; *high = 65535; return 1;
    default: return 0;
  }
}

int EventShownValue(int field) {
  const Event* e = CurrentEvent();
  if (!e) return 0;
  switch (field) {
    case EF_TRACK: return CursorTrack() + 1;
    case EF_CHANNEL: return (e->status & 0x0F) + 1;
    case EF_VALUE1: return Kind(e->status) == KIND_WHEEL ? Pack14(e->data1, e->data2) - WHEEL_CENTRE : e->data1;
    case EF_VALUE2: return e->data2;
    case EF_DURATION: return e->duration;
    default: return 0;
  }
}

EventCellResult StoreEventValue(int field, int shown) {
  // EventEntryRange also rejects EndAll and fields that this kind lacks, so the event fetched
  // below exists.
  int low = 0, high = 0;
  if (!EventEntryRange(field, &low, &high) || shown < low || shown > high) return EC_NOTHING;
  if (shown == EventShownValue(field)) return EC_NOTHING;
  Event* e = CurrentMutable();
  switch (field) {
    case EF_CHANNEL:
      if (IsSysex(e->status)) return EC_NOTHING;
      e->status = static_cast<uint8_t>(Kind(e->status) | (shown - 1));
      break;
    case EF_VALUE1:
      if (Kind(e->status) == KIND_WHEEL) {
        // Reverses the packing used for display: a shown 100 becomes 8292, which is 64 * 128 +
        // 100, stored as low byte 100 and high byte 64.
        const Bytes14 b = Unpack14(static_cast<unsigned>(shown + WHEEL_CENTRE));
        e->data1 = b.lsb;
        e->data2 = b.msb;
      } else {
        e->data1 = static_cast<uint8_t>(shown);
      }
      break;
    case EF_VALUE2: e->data2 = static_cast<uint8_t>(shown); break;
    // Only the duration can get here, as EventEntryRange accepts no other remaining field.
    default: e->duration = static_cast<uint16_t>(shown); break;
  }
  MarkChanged();
  return EC_CHANGED;
}

EventCellResult StoreEventTime(uint32_t t) {
  t &= TIME_MASK;
  const Event* cur = CurrentEvent();
  if (!cur || cur->time() == t) return EC_NOTHING;
  const int slot = event_view.cursor_slot;
  const uint16_t old_index = Entry(slot).index;
  Stream& s = StreamOf(slot);
  // The event moves within its block to just before the events it now
  // shares a time with: no heap call, so nothing can fail half-way.
  const uint16_t found = FindTimeIndex(s, t);
  Event* events = StreamEvents(s);
  // The search above needs the stream sorted, so it has to run before the new time is written.
  events[old_index].set_time(t);
  // A later move counts the event itself among those before t, so it ends at found - 1. With times
  // 10, 20, 30, 40, moving the first to 30 finds index 2 and gives 20, 30, 30, 40 with the moved
  // event at index 1. An earlier move ends at found itself.
  if (found > old_index)
    std::rotate(events + old_index, events + old_index + 1, events + found);
  else
    std::rotate(events + found, events + old_index, events + old_index + 1);
  ComputeSongEnd();
  MarkChanged();
  const uint32_t target = old_index < s.count ? StreamEvents(s)[old_index].time() : song_end;
  SetNow(target);
  SeekEventTime(now);
  return EC_MOVED;
}

EventCellResult StepEventCell(int key) {
  Event* e = CurrentMutable();
  if (!e) return EC_NOTHING;
  ClampColumn();
  const int field = event_view.cursor_column;
  int value = 0;
  switch (field) {
    case EF_TRACK:
      return EC_NOTHING;
    case EF_CHANNEL:
      if (key != KEY_ENTER && key != '+' && key != '-') return EC_NOTHING;
      if (IsSysex(e->status)) return EC_REFUSED;
      if (key == KEY_ENTER) return EC_ENTRY;
      if (!Step(EventShownValue(field), key == '+' ? 1 : -1, true, 1, 16, &value)) return EC_NOTHING;
      return StoreEventValue(field, value);
    case EF_TIME: {
      const uint32_t t = e->time();
      switch (key) {
        case KEY_ENTER: return EC_ENTRY;
        // The checks keep the time within 24 bits. Without them StoreEventTime's mask would wrap a
        // step past the top round to 0.
        case '+': return t < TIME_MASK ? StoreEventTime(t + 1) : EC_NOTHING;
        case '-': return t > 0 ? StoreEventTime(t - 1) : EC_NOTHING;
        case '[': return StoreEventTime(PreviousBeat(t));
        case ']': return StoreEventTime(std::min<uint32_t>(NextBeat(t), TIME_MASK));
        default: return EC_NOTHING;
      }
    }
    case EF_KIND:
      if (key != KEY_ENTER && key != '+' && key != '-') return EC_NOTHING;
      // Enter cycles forward like "+", as this field has no typed entry. The data bytes and
      // duration are kept and simply read as the new kind's values.
      e->status = NextKind(e->status, key != '-');
      MarkChanged();
      return EC_CHANGED;
    case EF_VALUE1:
      if (key == KEY_ENTER) return EC_ENTRY;
      // The steps work on shown values, so the result can go to StoreEventValue unchanged, which
      // converts it back and marks the song as changed.
      if (!StepValue1(e->status, EventShownValue(field), key, &value)) return EC_NOTHING;
      return StoreEventValue(field, value);
    case EF_VALUE2:
      if (key == KEY_ENTER) return EC_ENTRY;
      if (!StepByte(e->data2, key, &value)) return EC_NOTHING;
      return StoreEventValue(field, value);
    case EF_DURATION:
      if (key == KEY_ENTER) return EC_ENTRY;
      if (!StepDuration(e->duration, key, &value)) return EC_NOTHING;
      return StoreEventValue(field, value);
    default:
      return EC_NOTHING;
  }
}

int InsertEventAtCursor() {
  const int slot = event_view.cursor_slot;
  Stream& s = StreamOf(slot);
  const Event* cur = CurrentEvent();
  Event e;
  uint16_t at;
  if (cur) {
    // Inserting on an event duplicates it. The copy is taken before InsertEvent, whose heap call
    // can make cur invalid.
    e = *cur;
    at = Entry(slot).index;
  } else {
    const uint32_t t = now & TIME_MASK;
    // On EndAll there is nothing to copy, so a Note with key 60 and velocity 64 is made, one tick
    // shorter than the beat at Now.
    e = MakeEvent(t, KIND_NOTE, 60, 64, static_cast<uint16_t>(TicksPerBeatAt(t) - 1));
    // At the end of the track; an earlier Now still keeps the stream sorted.
    at = FindTimeIndexAfter(s, t);
  }
  // Walk and song are touched only after the insertion has succeeded, so a failure leaves both as
  // they were.
  if (!InsertEvent(s, at, e)) return -1;
  PlaceWalk(slot, at, e.time());
  SongChanged();
  return 1;
}

int DeleteEventAtCursor() {
  const Event* cur = CurrentEvent();
  if (!cur) return 0;
  const int slot = event_view.cursor_slot;
  const uint16_t at = Entry(slot).index;
  // Saved before the deletion, both for a later "." and because its time is still needed to place
  // the walk.
  event_view.deleted_event = *cur;
  event_view.has_deleted = true;
  DeleteEvent(StreamOf(slot), at);
  // The cursor goes to the event that followed the deleted one.
  PlaceWalk(slot, at, event_view.deleted_event.time());
  SongChanged();
  return 1;
}

int ReinsertDeletedEvent() {
  if (!event_view.has_deleted) return -2;
  const int slot = event_view.cursor_slot;
  Stream& s = StreamOf(slot);
  Event e = event_view.deleted_event;
  // The saved event comes back at Now, not at its old time, and stays saved, so "." can insert it
  // repeatedly.
  e.set_time(now);
  // Goes in ahead of events in this track that have the same time, and PlaceWalk then makes it the
  // current event.
  const uint16_t at = FindTimeIndex(s, e.time());
  if (!InsertEvent(s, at, e)) return -1;
  PlaceWalk(slot, at, e.time());
  SongChanged();
  return 1;
}

unsigned FollowNowStep(bool scroll_lock, EventViewChange* change) {
  change->old = CurrentRowRef();
  change->old_row = event_view.cursor_row;
  const Event* e = CurrentEvent();
  // Also leaves the list alone when the cursor is on EndAll or has already reached Now.
  if (!e || e->time() >= now || scroll_lock) return 0;
  // Now is the interface's while the song runs: the list follows it and
  // never sets it.
  if (now - e->time() <= EVENT_FOLLOW_STEP) {
    // One row per pass: at Now 1000, a cursor at 520 lags by exactly 480 and steps, while one at
    // 519 jumps.
    StepEventForward();
    return RowDown() | EV_SET_BAR;
  }
  SeekEventTime(now);
  event_view.cursor_row = 0;
  return EV_DRAW_ALL | EV_SET_BAR;
}

}  // namespace quav
