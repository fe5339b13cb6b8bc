// note_cells: what the Note view (the piano roll of current_track) shows and
// how its cursor, zoom and note editing behave, apart from the screen.
//
// The roll shows sixteen pitches, top_pitch on row 0 down to top_pitch - 15,
// and NOTE_ROLL_COLS columns of ticks_per_column ticks from roll_left. The
// cursor is a cell: note_row, and the column Now falls in. Only Note events
// are shown. The visible notes are found by time search (plus a look-back
// of NOTE_LOOK_BACK ticks for notes that began left of the roll), never by
// scanning the stream. The functions here change that state, Now, the track
// and the song's counters, and say what must be redrawn; the view
// (views/notewin.h) draws, runs the dialogs and sounds notes. Units: ticks,
// MIDI keys 0-127, channels 0-15. Foreground only.
#pragma once

#include <cstdint>

#include "song/stream.h"

namespace quav {

constexpr int NOTE_ROLL_ROWS = 16;
constexpr int NOTE_ROLL_COLS = 71;     // the roll's columns; the pitch bar is right of it
constexpr int NOTE_KEYS_COLS = 6;      // the keyboard column left of the roll
constexpr uint32_t NOTE_LOOK_BACK = 480;
constexpr int NOTE_LOWEST_TOP = 15;    // top_pitch range
constexpr int NOTE_HIGHEST_TOP = 127;

// Roll characters (code page 437).
constexpr char ROLL_NOTE = static_cast<char>(0xDC);
constexpr char ROLL_OVERLAP = '.';
constexpr char ROLL_FROM_LEFT = static_cast<char>(0x1B);
constexpr char ROLL_PAST_RIGHT = static_cast<char>(0x1A);
constexpr char ROLL_ROW_LINE = static_cast<char>(0xCD);
constexpr char ROLL_BEAT = static_cast<char>(0xB3);
constexpr char ROLL_BEAT_ON_ROW = static_cast<char>(0xD8);
constexpr char ROLL_MEASURE = static_cast<char>(0xBA);
constexpr char ROLL_MEASURE_ON_ROW = static_cast<char>(0xCE);

struct NoteTemplate {
  uint8_t velocity = 64;
  uint16_t duration = 119;
  uint8_t channel = 0;  // 0-15
  bool set = false;
};

struct NoteViewState {
  uint32_t roll_left = 0;
  int top_pitch = 72;
  int ticks_per_column = 15;  // 1, 15, 30, 60, 120 or 240
  int note_row = 0;
  NoteTemplate note_template;
  int shown_top = -1;  // top_pitch the keyboard column was last drawn for
  // The note being moved (taken out of the track unless `copy`).
  bool moving = false;
  bool copy = false;
  Event held{};
  Event original{};  // where it was, for Escape
};
// Kept while the program runs; reopening the view redraws the roll for Now.
extern NoteViewState note_view;
// Back to the initial state (tests, a fresh start).
void ResetNoteView();

// The roll's time span: roll_left up to (not including) the right edge.
uint32_t RollRightEdge();
// The cursor's pitch and column.
int CursorPitch();
int NoteColumn();
// Keeps roll_left when t is on the roll, else centres t (not below 0).
void PlaceRoll(uint32_t t);

// The roll's characters for the current state: grid lines, then the note
// bars (overlaps as "."). cells[r] is row r, NOTE_ROLL_COLS characters.
void BuildRoll(char cells[NOTE_ROLL_ROWS][NOTE_ROLL_COLS]);
// Columns (0 .. NOTE_ROLL_COLS - 6) where a measure starts and its number
// (1-based), for the header; only at 60 ticks per column or finer. Fills at
// most max entries, returns how many.
struct MeasureMark {
  int column;
  uint32_t number;
};
int RollMeasureMarks(MeasureMark* marks, int max);

// Index in current_track's stream of the note under the cursor, or -1.
int NoteUnderCursor();

// What a key asks to be redrawn.
constexpr unsigned NV_DRAW_ROLL = 0x01;   // the roll and the cursor
constexpr unsigned NV_DRAW_KEYS = 0x02;   // the keyboard column (pitches scrolled)
constexpr unsigned NV_SET_BARS = 0x04;    // both scroll bars
constexpr unsigned NV_BEEP = 0x08;        // refused
constexpr unsigned NV_HEADER = 0x10;      // the header line (zoom changed)

// The one-pitch scroll keys.
constexpr int NV_KEY_PITCHES_UP = 0x12C;   // Alt-Z
constexpr int NV_KEY_PITCHES_DOWN = 0x1A;  // Ctrl-Z

// The cursor, pitch-scroll and zoom keys (Up, Down, Alt-Z, Ctrl-Z, PgUp,
// PgDn, Home, End, "[", "]") and, when idle, the time keys (Left, Right,
// Tab, Shift-Tab, Ctrl-Left, Ctrl-Right), which move Now. Returns the
// redraw mask; 0 when the key is not one of them (or a time key while busy).
unsigned NoteCursorKey(int key, bool idle);

// Ins: a note from note_template (set to velocity 64, duration 119,
// channel 1 on first use) at Now on the cursor's pitch, after the events
// already at that time. 1 done, 0 out of memory (the track unchanged).
int InsertTemplateNote();
// "*": the note under the cursor becomes the template. False without one.
bool TakeTemplateFromCursor();
// Stores the dialog's values (velocity 0-127, duration 1-32767, channel
// 0-15) into note `index` of current_track; work_changed set.
void StoreNoteParameters(int index, int velocity, int duration, int channel);

// Picks up the note under the cursor (copy: it stays in the track). False
// without one.
bool PickUpNote(bool copy);
// A key while a note is held: the cursor keys as NoteCursorKey, "+" / "-"
// the duration by 1 (not below 1), "]" / "[" by 15 ("[" only above 15).
enum MoveResult : int { MOVE_IGNORED = 0, MOVE_CONTINUE, MOVE_DROPPED, MOVE_DISCARDED, MOVE_FAILED };
// MOVE_CONTINUE with *draw set for a key that acted, MOVE_DROPPED after
// Enter, MOVE_DISCARDED after Del (the note is gone unless it was a copy) or
// Escape (put back where it was), MOVE_FAILED when the drop ran out of memory
// (only a copy can: the original was put back), MOVE_IGNORED otherwise.
MoveResult MovingNoteKey(int key, unsigned* draw);
// Drops the held note at the cursor cell's start time on the cursor's pitch,
// before the events already at that time. False when out of memory.
bool DropNote();

// FIND in a direction (KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT): Now to the
// nearest note's start and the cursor onto it (the pitches scroll to show
// it). False when there is none.
bool FindNote(int direction);

// Now to event `index` of current_track and, for a note, the cursor onto
// its pitch (a pitch outside the rows scrolls them, keeping the cursor's row).
void PutCursorOn(int index);
// The cursor to the roll cell (row, col) under the pointer; Now to the
// column's start. A cell beyond an edge scrolls the roll one row or column
// that way (time not below 0) and takes the edge cell. True when anything
// moved.
bool PointAtCell(int row, int col);
// top_pitch = top, kept within 15..127 (the dragged pitch bar).
void ScrollPitchesTo(int top);

// The audition's event: the note under the cursor, else the track's first
// event at or after Now (Now and the cursor move onto it). -1 when none.
int AuditionStart();

}  // namespace quav
