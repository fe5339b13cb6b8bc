// steprec: step recording, notes entered one step at a time from MIDI In.
//
// The user plays a note or chord; the recorder (midi/liverec.h, step mode)
// stores it at the step time with the chosen duration, whatever the
// interface's timing bytes say. The step time then moves on by the step
// size, by a key or by itself once every key is released (auto advance).
// This module keeps the session (step time, the moved-back flag, the events
// at the last advance) and the choices that last for the program run (step
// size, duration, auto advance), starts and finishes the take and merges it
// into the record track. The step-entry window (views/steprec_window.h)
// drives it.
//
// Units: ticks. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

// The entries of the "Step size" list; "Duration" has the same and one more.
enum StepEntry : int {
  STEP_WHOLE = 0,
  STEP_HALF,
  STEP_QUARTER,
  STEP_TRIPLET_QUARTER,
  STEP_EIGHTH,
  STEP_TRIPLET_EIGHTH,
  STEP_SIXTEENTH,
  STEP_TRIPLET_SIXTEENTH,
  STEP_THIRTY_SECOND,
  STEP_TRIPLET_THIRTY_SECOND,
  STEP_OTHER,           // a value typed in
  STEP_FOLLOW,          // Duration only: the step size - 1
  STEP_SIZE_ENTRIES = STEP_OTHER + 1,
  DURATION_ENTRIES = STEP_FOLLOW + 1,
};
constexpr uint16_t STEP_OTHER_MAX = 32766;

// The list's texts as option-group texts (title, entries, an empty end).
extern const char* const STEP_SIZE_TEXTS;
extern const char* const DURATION_TEXTS;
// Ticks of an entry below STEP_OTHER.
uint16_t StepEntryTicks(int entry);

// Kept between uses for the whole program run.
struct StepChoices {
  int size_entry = STEP_QUARTER;
  uint16_t size = 120;
  int duration_entry = STEP_FOLLOW;
  uint16_t duration = 119;
  bool auto_advance = true;
};
extern StepChoices step_choices;
// Back to the start-up choices (tests).
void ResetStepChoices();

// Chooses an entry (STEP_OTHER with the typed value). The duration follows
// a later step size while "Follow step-size" is chosen: size - 1, and 1 for
// a size of 0.
void ChooseStepSize(int entry, uint16_t other_ticks = 0);
void ChooseDuration(int entry, uint16_t other_ticks = 0);

// The running session.
struct StepSession {
  bool active = false;
  int track = -1;           // the record track
  uint32_t step_time = 0;
  bool moved_back = false;  // the take must be sorted before it is merged
  uint16_t events_at_advance = 0;
};
extern StepSession step_session;

// Raises the song end to t, and to 1 from 0 (the scroll bar's range).
void RaiseSongEnd(uint32_t t);

// Starts at Now for the record track (the one track a single-track command
// acts on, SingleTargetTrack): the song end raised to the step time, the
// take opened as large as memory allows less room for the window's prompts,
// the record counter cleared and MIDI In passed to the program (0xBA,
// 0x8B). False, with "Not enough memory" shown, when the take cannot be
// had.
bool BeginStepRecord(int track);

// Whether auto advance is due: on, the take grew since the last advance and
// no note is held on MIDI In.
bool StepAutoAdvanceDue();
// Moves the step time (the recorder follows at once); a move back, or
// mark_back, marks the take for sorting. The song end is raised to the step
// time (to 1 from 0) and the events-at-advance count taken.
void MoveStepTime(uint32_t t, bool mark_back = false);
// Step time + step size, with a brief click (1660 Hz when auto, 880 Hz by
// hand).
void AdvanceStep(bool automatic);
// Step time - step size when the step time is at least the step size.
void StepBack();
// The recorder's clock and duration set from the session and the choices.
void ApplyStepPosition();
// Events in the take so far.
uint16_t StepTakeCount();

// Ends the session: 0x8A, the take stopped; when keep and not empty it is
// shrunk, sorted if the step time ever moved back, merged into the record
// track, the track unmuted, the song end recomputed, the song marked
// changed and the controllers' chase state stale; otherwise it is freed and
// the song end goes back to what the tracks hold.
// Then the counts are refreshed and Now goes to the final step time.
void FinishStepRecord(bool keep);

}  // namespace quav
