// The play and record commands as the program wires them and the user reaches them: the Realtime
// menu's keys, Space, the status buttons and Chase mode, on the software
// MPU-401 in virtual time.
#include <gtest/gtest.h>

#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/record.h"
#include "midi/settings.h"
#include "platform/mpu401/virtual_runner.h"
#include "app/wiring.h"
#include "views/transport_cmds.h"
#include "views/views_fixture.h"

namespace quav {
namespace {

class TransportCommands : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    realtime = RealtimeSettings{};
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    ASSERT_TRUE(MpuDetect());
    MpuSendFixedSetup();
    WireProgram();  // the commands as the program has them
    Track& t = tracks[0];
    ASSERT_EQ(InsertEvent(t.stream, 0, MakeEvent(0, 0x90, 60, 100, 30)), 1);
    ASSERT_EQ(InsertEvent(t.stream, 1, MakeEvent(600, 0x90, 62, 100, 30)), 1);
    t.flags = 0;
    ComputeSongEnd();
  }
  void TearDown() override {
    if (playing) StopPlayback(false);
    if (recording) StopRecording(false);
    UnwireProgram();
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    realtime = RealtimeSettings{};
    space_selects = false;
    ViewsTest::TearDown();
  }
  bool Dispatch(int key) {
    RefreshMenuStates();
    return DispatchKey(key);
  }
  bool NoteOut() const {
    for (const MidiOutByte& b : runner.Out()) {
      if (b.byte == 0x90) return true;
    }
    return false;
  }

  VirtualRunner runner{[] {
    MpuCoreOptions o;
    o.metronome = MetronomeSound::Off;
    return o;
  }()};
};

TEST_F(TransportCommands, F4AndSpacePlayAndStop) {
  EXPECT_TRUE(Dispatch(KeyF(4)));
  EXPECT_TRUE(playing);
  EXPECT_TRUE(NoteOut());
  runner.AdvanceTicks(50);
  EXPECT_EQ(now, 49u) << "Now follows the interface's clock (the first tick after arming is not counted)";
  EXPECT_TRUE(Dispatch(KeyF(4)));
  EXPECT_FALSE(playing);
  EXPECT_TRUE(Dispatch(' '));
  EXPECT_TRUE(playing) << "Space plays";
  EXPECT_TRUE(Dispatch(' '));
  EXPECT_FALSE(playing);
}

TEST_F(TransportCommands, PlayingToTheEndStopsThroughThePeriodicJob) {
  EnablePeriodicJobs(true);
  shuttle_flags = SHUTTLE_REWIND;
  shuttle_rewind_time = 120;
  EXPECT_TRUE(Dispatch(KeyF(4)));
  for (int i = 0; i < 800 && playing; ++i) {
    runner.AdvanceTicks(1);
    RunPeriodicJobs();
  }
  EnablePeriodicJobs(false);
  EXPECT_FALSE(playing) << "all tracks ended";
  EXPECT_EQ(now, 120u) << "and the rewind went to X";
}

TEST_F(TransportCommands, StatusButtonsPlayRecordAndRewind) {
  SetNow(300);
  EXPECT_TRUE(HandleStatusButton('p'));
  EXPECT_TRUE(playing);
  EXPECT_TRUE(HandleStatusButton('w'));
  EXPECT_FALSE(playing);
  EXPECT_EQ(now, 0u);
  realtime.count_in = 0;
  EXPECT_TRUE(HandleStatusButton('r'));
  EXPECT_TRUE(recording);
  term.Type("n");  // "Keep take?" is not asked: nothing was played
  EXPECT_TRUE(HandleStatusButton('r'));
  EXPECT_FALSE(recording);
}

TEST_F(TransportCommands, ChaseModeStandsByUntilAKeyAndPutsTheClockBack) {
  term.Type("y");   // Change the Source Clock to MIDI? Yes
  term.Type("x");   // a key while standing by ends it
  ChaseModeCommand();
  EXPECT_FALSE(playing);
  EXPECT_EQ(realtime.clock_source, CLOCK_INTERNAL);
  EXPECT_TRUE(work_changed);
}

TEST_F(TransportCommands, AutoShuttleDialogStoresTheFlagsWithTheSong) {
  term.Type("\x1b" "r");  // Alt-R: Rewind on
  term.Type("\x1b" "z");  // Alt-Z: Restart on
  term.Type("\r");
  AutoShuttleCommand();
  EXPECT_EQ(shuttle_flags, SHUTTLE_REWIND | SHUTTLE_RESTART);
  EXPECT_TRUE(work_changed);
  work_changed = false;
  term.Type("\x1b" "r");
  term.Type("\x1b");  // Escape: nothing changes
  AutoShuttleCommand();
  EXPECT_EQ(shuttle_flags, SHUTTLE_REWIND | SHUTTLE_RESTART);
  EXPECT_FALSE(work_changed);
}

}  // namespace
}  // namespace quav
