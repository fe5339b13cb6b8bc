// event_cells: what the Event view shows and how its cursor and fields
// behave, apart from the screen.
//
// The view lists the events of the involved tracks (every selected track
// plus current_track) merged into one time-ordered list. The walk keeps, for
// each involved track, the index of that track's next event in the list, so
// one step forward or back looks at each involved track once and a seek to a
// time is one binary search per track; nothing rescans a stream. Equal times
// run in ascending track order forward, descending backward; within a track,
// stream order. When every index is at its track's end the cursor stands on
// the EndAll row, which shows the song end.
//
// The functions here change the walk, Now, the events and the song's
// counters, and say what must be redrawn; the view (views/eventview.h) does
// the drawing, the scroll bar, the in-place entry and MIDI Out. Units:
// ticks, track numbers 0-255 (shown 1-256), channels 0-15 (shown 1-16).
// Foreground only; event addresses are heap addresses (valid until the next
// heap call).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "song/stream.h"
#include "song/track.h"

namespace quav {

constexpr int EVENT_VIEW_ROWS = 16;
constexpr int EVENT_VIEW_PAGE = 15;   // events a PgUp / PgDn steps
constexpr int EVENT_ROW_CHARS = 77;   // the bar takes the window's last column
constexpr int EVENT_FIRST_X = 19;     // clicks from this column ...
constexpr int EVENT_LAST_X = 62;      // ... to this one pick a field
constexpr uint32_t EVENT_FOLLOW_STEP = 480;  // FollowNow steps a row within this lag

// Cursor fields.
enum EventField : int {
  EF_TRACK = 0,
  EF_CHANNEL,
  EF_TIME,
  EF_KIND,
  EF_VALUE1,
  EF_VALUE2,
  EF_DURATION,
  EVENT_FIELD_COUNT
};

// The header line (screen row 1).
constexpr const char* EVENT_VIEW_HEADER =
    "                   TRK  CH  TIME                                              ";

struct EventCellPlace {
  int start;  // window column
  int width;
};
// Where field f of an event with this status is shown (the first value of a
// Wheel event is five wide, the others three).
EventCellPlace EventCellAt(int field, uint8_t status);
// The field under window column x (EVENT_FIRST_X .. EVENT_LAST_X), or -1.
int EventFieldAtX(int x);
// How many fields the cursor can reach on an event of this status: Note 7,
// KeyAft and Contrl 6, Patch, ChnAft, Wheel and SysEx 5, others 4.
int EventFieldCount(uint8_t status);
// "Note", "KeyAft", "Contrl", "Patch", "ChnAft", "Wheel", "SysEx" for the
// kinds 0x9-0xF, "?????" for any other.
const char* EventKindName(uint8_t status);

// One row for event e of track t, EVENT_ROW_CHARS characters: blanks up to
// the track column, then track, channel ("---" for SysEx), time in the
// current format, kind and the values of that kind. out holds at least 80.
void FormatEventRow(int t, const Event& e, char* out, size_t size);
// The EndAll row: the song end in the time column, "EndAll" as kind.
void FormatEndAllRow(char* out, size_t size);

struct ViewTrack {
  int track;       // 0-255
  uint16_t index;  // position of this track's next event in the walk
};

struct EventViewState {
  std::array<ViewTrack, TRACK_COUNT> view_tracks{};  // ascending track order
  int track_count = 0;      // entries in use; at least 1 once built
  int cursor_slot = 0;      // entry owning the current event
  bool at_end = false;      // the walk stands on the EndAll row
  int cursor_row = 0;       // window row of the current event, 0-15
  int cursor_column = 0;    // EventField
  Event deleted_event{};    // what Del took, for "."
  bool has_deleted = false;
};
// Kept while the view is closed: cursor_row, cursor_column and the deleted
// event survive; the track list is rebuilt on every open and refresh.
extern EventViewState event_view;
// Back to the initial state (tests, a fresh start).
void ResetEventView();

// The involved tracks: every selected track plus current_track, each index
// at 0, cursor_slot on the first entry.
void BuildViewTracks();
// Every index to the first event at or after t; the earliest of those
// becomes current (ties: the lower track). With none left the cursor stands
// on EndAll and cursor_slot stays.
void SeekEventTime(uint32_t t);
// One event forward; onto EndAll once after the last event. False when it
// did not move.
bool StepEventForward();
// One event back; false at the first event.
bool StepEventBack();

// The current event and its track, or null (EndAll). The address is valid
// until the next heap call.
const Event* CurrentEvent(int* track = nullptr);
// The track of cursor_slot.
int CursorTrack();
// The time the cursor stands for: the current event's, or the song end.
uint32_t CursorTime();
// The current event's ordinal in the merged list (the sum of the indices).
uint32_t EventOrdinal();
// The number of listed events (the sum of the involved tracks' counts).
uint32_t ListedEventCount();

// What one window row shows.
struct EventRowRef {
  int track = 0;
  int index = 0;      // position in the track's stream
  bool end_all = false;
};
// The rows of the window: steps back cursor_row events (cursor_row becomes
// the number actually stepped), then up to 16 rows forward ending after the
// EndAll row; the walk is left as it was. Returns the number of rows.
int CollectEventRows(EventRowRef rows[EVENT_VIEW_ROWS]);
// The current position as a row.
EventRowRef CurrentRowRef();

// What a key asks to be redrawn.
constexpr unsigned EV_DRAW_CELL = 0x01;     // only the cell highlight moved
constexpr unsigned EV_DRAW_ROWS = 0x02;     // the old row (old) and the current row
constexpr unsigned EV_SCROLL_DOWN = 0x04;   // contents one row down, current on row 0
constexpr unsigned EV_SCROLL_UP = 0x08;     // contents one row up, current on row 15
constexpr unsigned EV_DRAW_ALL = 0x10;      // every row
constexpr unsigned EV_SET_BAR = 0x20;       // scroll range and position

struct EventViewChange {
  unsigned draw = 0;
  EventRowRef old;  // the row that was current before the key
  int old_row = 0;  // and its window row then
};

// The movement keys (Up, Down, PgUp, PgDn, Home, End, Left, Right). Moves
// the walk, Now (SetNow; Now follows the cursor) and chase_needed. 1 when
// the key was the view's (also when it changed nothing), 0 when not.
int EventViewKey(int key, EventViewChange* change);
// The cursor steps by `delta` events (negative: back) as far as the list
// goes and Now moves to the new position without re-positioning the list.
// Returns the signed number of events stepped. For clicks on a row (which
// move cursor_row by that much) and the dragged thumb.
int StepEventCursor(int delta);
// Now is set to the cursor's time and the list re-positioned there, as
// PgUp does (rows keep cursor_row).
void SetNowAtCursor();

// What a field key (Enter, "+", "-", "[", "]") does on the cursor's field.
enum EventCellResult : int {
  EC_NOTHING = 0,  // the key means nothing there, or the value is at its limit
  EC_CHANGED,      // stored: redraw the current row
  EC_MOVED,        // the event's time changed: Now moved, the list re-positioned
  EC_REFUSED,      // beep, nothing changed
  EC_ENTRY,        // Enter on a field edited by in-place entry
};
EventCellResult StepEventCell(int key);

// The range of number entry in shown values for the cursor's field of the
// current event (channel 1-16, Wheel -8191..8191, bank 0-63, 0-127,
// duration 0-65535); 0 for a field without number entry.
int EventEntryRange(int field, int* low, int* high);
// The shown value of a field of the current event (channel + 1, key, Wheel
// value - 8192, data bytes, duration).
int EventShownValue(int field);
// Stores a shown value typed for a number or pitch field of the current
// event: EC_CHANGED, or EC_NOTHING when it is out of range or unchanged.
EventCellResult StoreEventValue(int field, int shown);
// Moves the current event to time t (masked to 24 bits) as the time keys
// do: EC_MOVED, or EC_NOTHING when t is its time already.
EventCellResult StoreEventTime(uint32_t t);

// Ins, Del and ".". 1 when the song changed (rows, range and counts must be
// redrawn), 0 when nothing happened (Del on EndAll), -1 when the insertion
// failed for lack of memory (the song is unchanged), -2 for "." with
// nothing deleted (beep).
int InsertEventAtCursor();
int DeleteEventAtCursor();
int ReinsertDeletedEvent();

// One pass of following Now while the song plays: 0 nothing to do,
// EV_DRAW_ROWS after one step down (old row in change->old; the window may
// scroll, EV_SCROLL_UP), EV_DRAW_ALL after a jump to Now (cursor_row 0).
// Scroll Lock held freezes the list.
unsigned FollowNowStep(bool scroll_lock, EventViewChange* change);

}  // namespace quav
