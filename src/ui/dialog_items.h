// dialog_items: the editors of a dialog's own item kinds: check boxes,
// option groups and pitch fields.
//
// Each editor works in place in its Window at (row, col) and gives the
// KeyCode that ended it (-1: a mouse event elsewhere, 0: Escape). first_key
// is what brought the focus there: -1 when a click did (the editor acts on
// that click at once), an upper-case letter when its Alt form did.
// Option texts are a run of zero-terminated texts ended by an empty one:
// the group's title, then its options. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

// Check box: "[X] label" or "[ ] label".
void DrawCheckBox(Window* w, bool on, const char* label, int row, int col, uint8_t hot_fg, uint8_t fg);
// Space, the hot letter and a click toggle; "+" sets, "-" clears. The state is
// stored on every way out, Escape included.
int EditCheckBox(Window* w, int16_t* value, const char* label, int row, int col, int first_key,
                 int hot_letter);

// Option group: the framed group with "(*) " before the chosen option.
int OptionCount(const char* texts);
// The i-th option text (0-based), after the title.
const char* OptionText(const char* texts, int i);
// Columns of the group inside its frame: the larger of the title length and
// the longest option + 4.
int OptionGroupWidth(const char* texts);
void DrawOptionGroup(Window* w, int row, int col, const char* texts, int chosen, uint8_t hot_fg, uint8_t fg);
// The option marks only (no frame, no texts).
void DrawOptionMarks(Window* w, int row, int col, const char* texts, int chosen);
int EditOptionGroup(Window* w, int16_t* value, const char* texts, int row, int col, int first_key);
// One key's move of the mark with wrap-around (Up, Down, Home, End, a click
// on an option, an option's first letter); redraws the marks and gives the
// new choice. A letter or digit that starts no option beeps; other keys keep
// the choice.
int MoveOptionMark(Window* w, int chosen, const char* texts, int row, int col, int key);

// Waits until the left button is up again, so that a press acted on is not
// taken a second time.
void WaitRelease();

// Pitch field: a three-character note name at (row, col), typed, or played
// on MIDI In while the note-input hooks are installed and nothing has been
// typed yet. any_octave admits "?" as octave.
int EditPitch(Window* w, int16_t* value, int row, int col, bool any_octave, const int* end_keys);
void DrawPitch(Window* w, int row, int col, int value);

// How pitches are named and read; the views' note names are installed at
// start-up. Until then a pitch shows as its key number and reads as one.
struct PitchNaming {
  const char* (*name)(int key);                     // three characters
  int (*parse)(const char* text, bool any_octave);  // key value or -1
};
void SetPitchNaming(const PitchNaming& naming);
PitchNaming InstalledPitchNaming();

// Notes played on MIDI In, filled in by recording. begin: 1 when listening
// started (it reports its own failure, then the field is typed only); poll:
// the key of a Note received since the last poll, or -1; end: stop listening.
struct PitchInput {
  int (*begin)();
  int (*poll)();
  void (*end)();
};
// Null members: pitch fields are typed only.
void SetPitchInput(const PitchInput& input);
PitchInput InstalledPitchInput();

}  // namespace quav
