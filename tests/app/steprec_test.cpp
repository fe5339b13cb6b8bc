// Step recording as the user meets it: Sh-F3's window on the software
// MPU-401, with MIDI In bytes arriving while the window waits and keys
// typed into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wiring.h"
#include "midi/mpu.h"
#include "midi/settings.h"
#include "midi/steprec.h"
#include "platform/mpu401/virtual_runner.h"
#include "ui/message.h"
#include "views/steprec_window.h"
#include "views/views_fixture.h"

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

// In the test tables ms counts from the start of Run, which turns it into absolute fake time. List
// the entries in ascending order: the hook looks only at the front one, so an early entry behind a
// late one would wait for it.
struct MidiAt {
  uint64_t ms;  // fake time at which the bytes arrive
  Bytes bytes;
};

// The parts of a note-on event that the tests compare; channel and velocity are left out, so a
// wrong velocity would not fail a test.
struct Note {
  uint32_t time;
  int key;
  int duration;
  bool operator==(const Note&) const = default;
};

class StepRecording : public ViewsTest {
 protected:
  // The order matters. The ports must point at the runner before MpuInstall and MpuDetect use
  // them, and WireProgram must come before SetPeriodicHook, because it fills every periodic slot
  // and would overwrite the test's hook.
  void SetUp() override {
    ViewsTest::SetUp();
    realtime = RealtimeSettings{};
    MpuSetRecordFilter(RECORD_FILTER_DEFAULT);
    current_track = 0;  // the record track
    ResetStepChoices();
    ASSERT_EQ(CreateMessageWindow(), 1);
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    ASSERT_TRUE(MpuDetect());
    MpuSendFixedSetup();
    WireProgram();
    self = this;
    script.clear();
    // This hook stands in for the program's own job in that slot and runs while the window waits
    // for input. It captures nothing and reaches the fixture through self, which must therefore be
    // set before the jobs are enabled.
    SetPeriodicHook(JOB_NOW_DISPLAY, [] {
      if (self->shot.empty()) {
        for (int r = 0; r < 23; ++r) self->shot.push_back(self->Shown(r, 2, 75));
      }
      // All entries already due go in during one pass, in order, and each is erased so that it
      // arrives only once. A pass that comes late still delivers them.
      while (!self->script.empty() && self->script.front().ms <= self->term.NowMs()) {
        self->runner.MidiIn(self->script.front().bytes.data(), self->script.front().bytes.size());
        self->script.erase(self->script.begin());
      }
    });
    EnablePeriodicJobs(true);
    work_changed = false;
  }
  // Jobs stop first, so the hook cannot run on a half-dismantled fixture. The ports are cleared
  // last among the MPU calls, since the runner is a member and dies with the fixture.
  void TearDown() override {
    EnablePeriodicJobs(false);
    UnwireProgram();
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    DeleteMessageWindows();
    ResetStepChoices();
    realtime = RealtimeSettings{};
    ViewsTest::TearDown();
  }

  // Notes arrive at these fake times (from now), keys as typed (each gap
  // after the previous key).
  void Run(std::vector<MidiAt> midi, const std::vector<std::pair<std::string, uint32_t>>& keys) {
    // Typed gaps count from the last key read: read one now.
    term.Type("x");
    PumpInput(0);
    GetKey();
    // Taken right after the key was read, so script times and typed gaps share one origin: with t0
    // at 5000, an entry for 100 arrives at 5100.
    const uint64_t t0 = term.NowMs();
    for (MidiAt& m : midi) m.ms += t0;
    script = std::move(midi);
    for (const auto& [bytes, gap] : keys) term.Type(bytes, gap);
    // Returns only when the window has closed, so all input has to be queued beforehand, and the
    // key list must end with keys that close it.
    StepRecordCommand();
  }
  // Notes come out in stream order, not sorted here, so comparing with an expected list also
  // checks the order in the track. The mask drops the channel, and other kinds of event are
  // skipped.
  static std::vector<Note> Notes(int track) {
    std::vector<Note> out;
    const Stream& s = tracks[track].stream;
    for (uint16_t i = 0; i < s.count; ++i) {
      const Event& e = StreamEvents(s)[i];
      if ((e.status & 0xF0) == 0x90) out.push_back({e.time(), e.data1, e.duration});
    }
    return out;
  }
  static Bytes On(int key) { return {0x90, static_cast<uint8_t>(key), 100}; }
  static Bytes Off(int key) { return {0x80, static_cast<uint8_t>(key), 0}; }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  // The options have to be complete when the runner is constructed, hence the lambda that is
  // called on the spot.
  VirtualRunner runner{[] {
    MpuCoreOptions o;
    o.metronome = MetronomeSound::Off;
    o.midi_clock_out = false;
    return o;
  }()};
  std::vector<MidiAt> script;
  std::vector<std::string> shot;  // the window at the first idle pass
  static inline StepRecording* self = nullptr;
};

TEST_F(StepRecording, ChordWithAutoAdvanceIsStoredAtOneStepTimeAndAdvancesOnceReleased) {
  tracks[0].flags |= TRACK_MUTED;
  const int bells = BeepCount();
  Run({{100, Cat({On(60), On(64), On(67)})},
       {150, Off(60)},
       {160, Off(64)},  // still one key down: no advance yet
       {200, Off(67)},
       {400, On(72)},
       {450, Off(72)}},
      {{"\r", 1000}});
  // The chord shares time 0 and the step moves on by 120 only when the third key is up at 200 ms,
  // so key 72 lands at 120. A duration that follows the step is one tick shorter: 120 - 1 = 119.
  const std::vector<Note> expected = {{0, 60, 119}, {0, 64, 119}, {0, 67, 119}, {120, 72, 119}};
  EXPECT_EQ(Notes(0), expected);
  EXPECT_EQ(now, 240u) << "Now goes to the final step time";
  EXPECT_FALSE(tracks[0].flags & TRACK_MUTED) << "the track is unmuted";
  // The song end is the start of the last note, 120, not the place where it stops sounding nor Now
  // at 240.
  EXPECT_EQ(song_end, 120u);
  EXPECT_TRUE(work_changed);
  EXPECT_TRUE(chase_needed);
  EXPECT_EQ(BeepCount() - bells, 2) << "a click at each advance";
}

// The two spaces move the step from 0 to 240 before key 64 arrives at 300 ms; the minus key then
// goes back to 120 before key 62 arrives at 500 ms. Changing a gap can move a key past a note.
TEST_F(StepRecording, ManualAdvanceWithSpaceAndSortingAfterSteppingBack) {
  // Auto advance off; two steps on; a note at 240; back one step; a note
  // at 120, which must come first in the track.
  Run({{300, Cat({On(64), Off(64)})}, {500, Cat({On(62), Off(62)})}},
      {{"a", 0}, {"  ", 50}, {"-", 300}, {"\r", 400}});
  const std::vector<Note> expected = {{120, 62, 119}, {240, 64, 119}};
  EXPECT_EQ(Notes(0), expected);
  EXPECT_FALSE(step_choices.auto_advance) << "the choice lasts for the program run";
  // With auto advance off the second note leaves the step time where it was, at 120.
  EXPECT_EQ(now, 120u);
}

// One step back from 60 would be 60 - 120, below zero, so the key is ignored. The note is stored
// at 60 and the advance ends at 180.
TEST_F(StepRecording, SteppingBackBeforeTheFirstStepDoesNothing) {
  SetNow(60);
  Run({{200, Cat({On(60), Off(60)})}}, {{"-", 0}, {"\r", 400}});
  EXPECT_EQ(Notes(0), (std::vector<Note>{{60, 60, 119}}));
  EXPECT_EQ(now, 180u);
}

// The literal is split after \x15 because a hex escape takes in every hex digit that follows, and
// the typed 33 or 50 would become part of it.
TEST_F(StepRecording, DurationFollowsTheStepSizeUntilAnotherIsChosen) {
  // Eighth steps: notes last 59. Then "Other..." in Duration: 33. Then
  // "Other..." in Step size: 50, the duration stays 33.
  Run({{100, Cat({On(60), Off(60)})},
       {700, Cat({On(62), Off(62)})},
       {1300, Cat({On(64), Off(64)})}},
      {{"e", 0}, {"\to", 400}, {"\x15" "33\r", 100}, {"\to", 400}, {"\x15" "50\r", 100}, {"\r", 600}});
  // The steps go 0, 60, 120 while the size is 60. The size of 50 is chosen after the second
  // advance, so only the last one uses it: 120 + 50 = 170.
  const std::vector<Note> expected = {{0, 60, 59}, {60, 62, 33}, {120, 64, 33}};
  EXPECT_EQ(Notes(0), expected);
  EXPECT_EQ(step_choices.size, 50);
  EXPECT_EQ(step_choices.duration, 33);
  EXPECT_EQ(now, 170u);
}

TEST_F(StepRecording, EscapeAsksBeforeThrowingNotesAwayAndLeavesTheTrackAlone) {
  // An event already in the track shows that Cancel neither removes nor moves it, and gives the
  // song end a known value of 480 to return to.
  ASSERT_EQ(InsertEvent(tracks[0].stream, 0, MakeEvent(480, 0x90, 50, 90, 10)), 1);
  ComputeSongEnd();
  // Escape, No: still recording; Escape again, Yes: all thrown away.
  Run({{100, Cat({On(60), Off(60)})}}, {{"\x1b", 300}, {"n", 300}, {"\x1b", 300}, {"y", 300}});
  EXPECT_EQ(Notes(0), (std::vector<Note>{{480, 50, 10}}));
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(song_end, 480u);
  // Now keeps the step time reached, one advance of 120, even though the notes were thrown away.
  EXPECT_EQ(now, 120u);
}

TEST_F(StepRecording, LeavingWithoutNotesChangesNothingAndAsksNothing) {
  Run({}, {{"\x1b", 100}});
  EXPECT_TRUE(Notes(0).empty());
  EXPECT_EQ(song_end, 0u) << "the raised song end is given back";
  EXPECT_FALSE(work_changed);
  Run({}, {{"\r", 100}});
  EXPECT_FALSE(work_changed);
}

TEST_F(StepRecording, WindowShowsBothListsTheChoicesAndTheStepTime) {
  // At 120 ticks per quarter a 4/4 measure has 480 ticks, so this is the start of measure 2, shown
  // as 2:01:000.
  SetNow(480);
  Run({}, {{"\x1b", 100}});
  const std::vector<std::string> expected = {
      "╔═════════════════════════╡Step-entry recording╞══════════════════════════╗",
      "║                                                                         ║",
      "║┌─Step size─────────────────┐    ┌─Duration──────────────────┐           ║",
      "║│( ) Whole                  │    │( ) Whole                  │           ║",
      "║│( ) Half                   │    │( ) Half                   │           ║",
      "║│(*) Quarter                │    │( ) Quarter                │           ║",
      "║│( ) 4: Triplet Quarter     │    │( ) 4: Triplet Quarter     │           ║",
      "║│( ) Eighth                 │    │( ) Eighth                 │           ║",
      "║│( ) 8: Triplet Eighth      │    │( ) 8: Triplet Eighth      │           ║",
      "║│( ) Sixteenth              │    │( ) Sixteenth              │           ║",
      "║│( ) 6: Triplet Sixteenth   │    │( ) 6: Triplet Sixteenth   │           ║",
      "║│( ) Thirty-2nd             │    │( ) Thirty-2nd             │           ║",
      "║│( ) 3: Triplet Thirty-2nd  │    │( ) 3: Triplet Thirty-2nd  │           ║",
      "║│( ) Other...               │    │( ) Other...               │           ║",
      "║└───────────────────────────┘    │(*) Follow step-size       │           ║",
      "║   [X] Auto advance              └───────────────────────────┘           ║",
      "║                                                                         ║",
      "║ ┌─────────┐                                   ╔══════╗    ┌────────┐    ║",
      "║ │ Goto... │                                   ║ Okay ║    │ Cancel │    ║",
      "║ └─────────┘                                   ╚══════╝    └────────┘    ║",
      "║                                  2:01:000                               ║",
      "║ ◄░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░▓► ║",
      "╚═════════════════════════════════════════════════════════════════════════╝",
  };
  EXPECT_EQ(shot, expected) << "the step time at Now, the thumb at the song end it raised";
}

// Column 2 + 5 + 1 gives 8, and rows 7 + 1 and 15 + 1 give 8 and 16. Each click is a press ending
// in M and a release ending in m. Auto advance is then off, so the space moves the step to 60 for
// the second note.
TEST_F(StepRecording, ClicksChooseInAListAndToggleAutoAdvance) {
  // "Eighth" (window row 7, column 5) and "Auto advance" (row 15, column 5);
  // the window's left edge is screen column 2. SGR reports count from 1.
  Run({{400, Cat({On(60), Off(60)})}, {700, Cat({On(62), Off(62)})}},
      {{"\x1b[<0;8;8M", 0}, {"\x1b[<0;8;8m", 50}, {"\x1b[<0;8;16M", 50}, {"\x1b[<0;8;16m", 50},
       {" ", 400}, {"\r", 400}});
  EXPECT_EQ(step_choices.size_entry, STEP_EIGHTH);
  EXPECT_FALSE(step_choices.auto_advance);
  const std::vector<Note> expected = {{0, 60, 59}, {60, 62, 59}};
  EXPECT_EQ(Notes(0), expected);
}

// Measure 3 starts at 2 x 480 = 960, Ctrl-Home goes to 0 and Ctrl-PgDn to 480. Now ends at 480,
// the last step time visited, not the latest note.
TEST_F(StepRecording, GotoAndTheMeasureKeysMoveTheStepTime) {
  // Goto 3:01:000, a note; Ctrl-Home, a note; Ctrl-PgDn to measure 2, a
  // note. Sorted into time order when kept.
  Run({{300, Cat({On(60), Off(60)})}, {700, Cat({On(62), Off(62)})}, {1100, Cat({On(64), Off(64)})}},
      {{"a", 0}, {"g", 50}, {"\x15" "3.1.0\r", 100}, {"\x1b[1;5H", 400}, {"\x1b[6;5~", 400}, {"\r", 400}});
  const std::vector<Note> expected = {{0, 62, 119}, {480, 64, 119}, {960, 60, 119}};
  EXPECT_EQ(Notes(0), expected);
  EXPECT_EQ(now, 480u);
}

TEST_F(StepRecording, AltLettersMoveTheFocusAndPlainLettersChoose) {
  // Alt-D, then "S" (Shift-s) chooses Sixteenth there; Alt-S, "w" Whole.
  Run({}, {{"\x1b" "d", 0}, {"S", 50}, {"\x1b" "s", 50}, {"w", 50}, {"\r", 50}});
  EXPECT_EQ(step_choices.duration_entry, STEP_SIXTEENTH);
  // A duration picked from the list is the full length, 120 / 4 = 30, not one tick less as when it
  // follows the step. Choosing Whole as the step size afterwards does not alter it.
  EXPECT_EQ(step_choices.duration, 30);
  EXPECT_EQ(step_choices.size_entry, STEP_WHOLE);
  EXPECT_EQ(step_choices.size, 480);
}

TEST_F(StepRecording, WithoutARecordTrackNothingHappens) {
  ToggleTrackSelected(1);
  ToggleTrackSelected(2);
  // This key is a probe: had the command opened its window, it would have read the Enter and the
  // ReadKey below would not find it.
  term.Type("\r");
  StepRecordCommand();
  EXPECT_FALSE(step_session.active);
  EXPECT_EQ(ReadKey(), KEY_ENTER) << "the key was not taken";
}

}  // namespace
}  // namespace quav
