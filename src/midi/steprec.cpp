/*
 * Records notes at a step time that the user moves, not at the time they arrive. BeginStepRecord
 * opens the take at Now, MoveStepTime then changes the step time and hands it to the recorder, and
 * FinishStepRecord closes the take and either merges or frees it. The session and the choices are
 * shared globals, and most calls do nothing while no session is active.
 */
#include "midi/steprec.h"

#include <algorithm>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "platform/mpu401/mpu_commands.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/timer.h"
#include "song/status_hook.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/mpu_send.h"

namespace quav {

// The literals break before each entry that starts with a digit, because an octal digit right
// after \0 would be read as part of the escape and swallow the separator.
#define STEP_ENTRY_TEXTS                                                                                \
  "Whole\0Half\0Quarter\0" "4: Triplet Quarter\0Eighth\0" "8: Triplet Eighth\0Sixteenth\0"          \
  "6: Triplet Sixteenth\0Thirty-2nd\0" "3: Triplet Thirty-2nd\0Other...\0"
const char* const STEP_SIZE_TEXTS = "Step size\0" STEP_ENTRY_TEXTS;
const char* const DURATION_TEXTS = "Duration\0" STEP_ENTRY_TEXTS "Follow step-size\0";
#undef STEP_ENTRY_TEXTS

StepChoices step_choices;
StepSession step_session;

namespace {

constexpr uint16_t ENTRY_TICKS[STEP_OTHER] = {480, 240, 120, 80, 60, 40, 30, 20, 15, 10};

// How long an advance click sounds, in timer ticks.
constexpr uint32_t CLICK_TICKS = 1;
constexpr unsigned AUTO_CLICK_HZ = 1660;
constexpr unsigned MANUAL_CLICK_HZ = 880;

Stream take;

uint16_t FollowingDuration(uint16_t size) { return size == 0 ? 1 : static_cast<uint16_t>(size - 1); }

// Events of memory the take leaves for the prompts and question boxes the
// step-entry window opens while it runs.
constexpr uint32_t WINDOW_ROOM_EVENTS = 2048;

}  // namespace

void RaiseSongEnd(uint32_t t) {
  if (song_end < t) song_end = t;
  if (song_end == 0) song_end = 1;
}

uint16_t StepEntryTicks(int entry) { return entry >= 0 && entry < STEP_OTHER ? ENTRY_TICKS[entry] : 0; }

void ResetStepChoices() { step_choices = StepChoices{}; }

void ChooseStepSize(int entry, uint16_t other_ticks) {
  if (entry < 0 || entry > STEP_OTHER) return;
  step_choices.size_entry = entry;
  step_choices.size = entry == STEP_OTHER ? std::min(other_ticks, STEP_OTHER_MAX) : ENTRY_TICKS[entry];
  if (step_choices.duration_entry == STEP_FOLLOW) step_choices.duration = FollowingDuration(step_choices.size);
}

void ChooseDuration(int entry, uint16_t other_ticks) {
  if (entry < 0 || entry > STEP_FOLLOW) return;
  step_choices.duration_entry = entry;
  if (entry == STEP_FOLLOW) {
    step_choices.duration = FollowingDuration(step_choices.size);
  } else {
    step_choices.duration = entry == STEP_OTHER ? std::min(other_ticks, STEP_OTHER_MAX) : ENTRY_TICKS[entry];
  }
}

bool BeginStepRecord(int track) {
  if (track < 0 || track >= TRACK_COUNT || step_session.active) {
    InternalError("steprec", __LINE__, "No record track");
    return false;
  }
  step_session = StepSession{};
  step_session.track = track;
  step_session.step_time = now;
  RaiseSongEnd(now);
  const uint32_t free_events = StreamFreeEvents(true);
  // Above 4096 free events the prompts get a fixed 2048; at or below that the space is halved. So
  // 5000 free leaves 2952 for the take, and 3000 leaves 1500. Room is 0 only with fewer than two
  // events free.
  const uint32_t room = free_events > 2 * WINDOW_ROOM_EVENTS ? free_events - WINDOW_ROOM_EVENTS : free_events / 2;
  if (room == 0 || !StartStepRecord(take, static_cast<uint16_t>(room), now, MpuRunningStatus())) {
    ShowErrorBox("Not enough memory", "");
    return false;
  }
  step_session.active = true;
  // The recorder gets the step time and the chosen duration before the interface is told to pass
  // MIDI In, so the first note already finds them in place.
  ApplyStepPosition();
  MpuSend(mpucmd::CLEAR_RECORD_COUNTER);
  MpuSend(mpucmd::IN_STOP_MODE_ON);
  return true;
}

// The count is compared with the one saved at the last move, so a step without new events does not
// advance again. Waiting until no note is held lets a whole chord land on one step.
bool StepAutoAdvanceDue() {
  return step_session.active && step_choices.auto_advance && StepTakeCount() > step_session.events_at_advance &&
         MpuHeldNotes() <= 0;
}

uint16_t StepTakeCount() { return step_session.active ? RecordedCount() : 0; }

void ApplyStepPosition() {
  if (step_session.active) SetStepPosition(step_session.step_time, step_choices.duration);
}

void MoveStepTime(uint32_t t, bool mark_back) {
  if (!step_session.active) return;
  if (mark_back || t < step_session.step_time) step_session.moved_back = true;
  step_session.step_time = t;
  step_session.events_at_advance = StepTakeCount();
  RaiseSongEnd(t);
  ApplyStepPosition();
}

void AdvanceStep(bool automatic) {
  SpeakerOn(automatic ? AUTO_CLICK_HZ : MANUAL_CLICK_HZ);
  DelayTicks(CLICK_TICKS);
  SpeakerOff();
  MoveStepTime(step_session.step_time + step_choices.size);
}

void StepBack() {
  // The test keeps the unsigned subtraction from wrapping below 0: at time 60 with a size of 120
  // nothing moves.
  if (step_session.step_time >= step_choices.size) MoveStepTime(step_session.step_time - step_choices.size, true);
}

void FinishStepRecord(bool keep) {
  if (!step_session.active) return;
  MpuSend(mpucmd::IN_STOP_MODE_OFF);
  const uint16_t n = StopLiveRecord();
  step_session.active = false;
  bool kept = false;
  if (keep && n != 0) {
    // The take was opened with far more room than it may have used, so it is cut to the n recorded
    // events before the sort and the merge work on it.
    if (n < take.count && !ResizeStream(take, n)) InternalError("steprec", __LINE__, "Stream reallocation");
    if (step_session.moved_back) SortStream(take);
    Track& t = tracks[step_session.track];
    if (MergeStreams(t.stream, t.stream, true, take, true, 0)) {
      kept = true;
      t.flags &= static_cast<uint8_t>(~TRACK_MUTED);
      ComputeSongEnd();
      MarkWorkChanged();
      chase_needed = true;
    } else {
      ShowErrorBox("Not enough memory", "Part or all of recorded material lost");
    }
  }
  // Reached with kept false in three cases: the user discards the take, nothing was recorded, or
  // the merge failed.
  if (!kept) {
    FreeStream(take);
    ComputeSongEnd();  // the step time may have raised it over nothing
  }
  RefreshStatus(STATUS_COUNTS);
  GotoTime(step_session.step_time);
}

}  // namespace quav
