/*
 * Drives the beep, the periodic jobs and auto-save on a fake clock, so minutes pass without
 * waiting. The fixture installs the clock and terminal globally; each test then sets hooks, moves
 * the clock and calls RunPeriodicJobs by hand, as a command loop would. Hooks leave their traces
 * in globals, because they are captureless lambdas.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/progstate.h"
#include "platform/term/fake_terminal.h"

namespace quav {
namespace {

std::string g_log;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    clock.SetTicks(100);
    InstallClock(&clock);
    SetActiveTerminal(&term);
  }
  // The installed pointers refer to fixture members and the hooks are global, so both are cleared
  // before the fixture goes away and the next test starts.
  void TearDown() override {
    InstallClock(nullptr);
    SetActiveTerminal(nullptr);
    EnablePeriodicJobs(false);
    for (int s = 0; s < JOB_STEP_COUNT; ++s) SetPeriodicHook(static_cast<PeriodicStep>(s), nullptr);
    SetAutoSaveInterval(0);
    SetAutoSaveHooks({});
    work_changed = false;
  }
  FakeTerminal term;
  FakeClock clock;
};

TEST_F(TimerTest, TheBeep) {
  EXPECT_EQ(TimerTicks(), 100u);
  uint32_t before = TimerTicks();
  Beep();
  EXPECT_EQ(TimerTicks() - before, 2u) << "a beep takes two ticks";
  EXPECT_EQ(term.Bells(), 1) << "and rings the bell once";
  Beep();
  EXPECT_EQ(term.Bells(), 2);
}

TEST_F(TimerTest, PeriodicJobsRunInOrderOnlyWhenEnabled) {
  SetPeriodicHook(JOB_PLAYBACK, [] { g_log += "play "; });
  SetPeriodicHook(JOB_RECORDING, [] { g_log += "rec "; });
  SetPeriodicHook(JOB_SYSX_QUEUE, [] { g_log += "sysx "; });
  // Taking the request also clears it, so this logs "status " on the first pass and "- " on the
  // second.
  SetPeriodicHook(JOB_STATUS, [] { g_log += TakeRedrawAllRequest() ? "status " : "- "; });
  SetPeriodicHook(JOB_NOTICES, [] { g_log += "notices "; });
  SetPeriodicHook(JOB_NOW_DISPLAY, [] { g_log += "now"; });
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "") << "nothing before the command loop enables it";
  EnablePeriodicJobs(true);
  RequestRedrawAll();
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "play rec sysx status notices now");
  g_log.clear();
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "play rec sysx - notices now") << "the redraw request is cleared";
}

bool g_recording = false;
int g_saves = 0;

TEST_F(TimerTest, AutoSaveAfterTheIntervalWithChanges) {
  g_recording = false;
  g_saves = 0;
  // The first hook tells whether recording is on; the second stands for the save and only counts.
  SetAutoSaveHooks({[] { return g_recording; }, [] { ++g_saves; }});
  SetAutoSaveInterval(5);
  EnablePeriodicJobs(true);
  const uint64_t minute = 60'000'000'000ull;
  clock.SetRealtimeSeconds(86000);
  RunPeriodicJobs();  // remembers the time
  clock.AdvanceNs(6 * minute);  // across midnight of the day it started
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 0) << "no changes, no save";
  work_changed = true;
  g_recording = true;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 0) << "never while recording";
  g_recording = false;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 1) << "the first change after five minutes is saved on the next pass";
  clock.AdvanceNs(4 * minute);
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 1) << "the interval counts from the last save";
  // With the four minutes before, this makes 305 seconds since the last save, just past the 300 of
  // the interval.
  clock.AdvanceNs(minute + 5'000'000'000ull);
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 2);
}

int g_depth = 0;
int g_deepest = 0;

TEST_F(TimerTest, AnAutoSaveThatWaitsIsNotStartedAgainFromItsOwnWait) {
  // A save that fails shows an error box, whose wait runs the periodic jobs:
  // the save must not start again from there (and again from that one's
  // box, until the stack runs out).
  g_saves = g_depth = g_deepest = 0;
  SetAutoSaveHooks({[] { return false; }, [] {
                      ++g_saves;
                      g_deepest = std::max(g_deepest, ++g_depth);
                      // The depth limit lets a broken guard show up as a failed expectation:
                      // nested saves would stop at a depth of 4 instead of exhausting the stack.
                      if (g_depth < 4) RunPeriodicJobs();  // the box's wait
                      --g_depth;
                    }});
  SetAutoSaveInterval(1);
  EnablePeriodicJobs(true);
  work_changed = true;
  RunPeriodicJobs();  // remembers the time
  clock.AdvanceNs(61'000'000'000ull);
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 1);
  EXPECT_EQ(g_deepest, 1);
}

}  // namespace
}  // namespace quav
