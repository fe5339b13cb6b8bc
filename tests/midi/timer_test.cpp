/*
 * Checks delays, the beep, the periodic jobs and auto-save against a tick counter the tests
 * control, so no real time passes. Hooks feed the timer its ticks and record what it does in
 * globals, which SetUp or the test itself resets. Periodic work runs only when a test calls
 * RunPeriodicJobs after enabling it, so each call is one pass whose effect can be checked alone.
 */
#include "midi/timer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/term/fake_terminal.h"
#include "song/status_hook.h"

namespace quav {
namespace {

// Ticks advance only when the delay hook is called: one tick per call.
uint32_t g_ticks = 0;
int g_idle_calls = 0;
std::string g_log;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ticks = 100;
    g_idle_calls = 0;
    g_log.clear();
    SetTickSource([] { return g_ticks; });
    // Waiting is what moves the clock here; without the increment a delay would never see its
    // ticks pass.
    SetDelayIdleHook([](int) {
      ++g_idle_calls;
      ++g_ticks;
    });
    SetActiveTerminal(&term);
  }
  // The hooks and the active terminal outlive a test, while term dies with the fixture, so the
  // pointer to it must be cleared here.
  void TearDown() override {
    SetTickSource(nullptr);
    SetDelayIdleHook(nullptr);
    SetActiveTerminal(nullptr);
    EnablePeriodicJobs(false);
    for (int s = 0; s < JOB_STEP_COUNT; ++s) SetPeriodicHook(static_cast<PeriodicStep>(s), nullptr);
    SetAutoSaveInterval(0);
    SetAutoSaveHooks({});
    SetRefreshStatusHook(nullptr);
  }
  FakeTerminal term;
};

TEST_F(TimerTest, DelaysAndTheBeep) {
  DelayTicks(0);
  EXPECT_EQ(g_idle_calls, 0) << "a zero delay returns at once";
  DelayTicks(18);
  EXPECT_EQ(g_ticks, 118u);
  uint32_t before = g_ticks;
  Beep();
  EXPECT_EQ(g_ticks - before, 2u) << "a beep takes two ticks";
  EXPECT_EQ(term.Bells(), 1) << "and rings the bell once";
  Beep();
  EXPECT_EQ(term.Bells(), 2);
}

TEST_F(TimerTest, PeriodicJobsRunInOrderOnlyWhenEnabled) {
  SetPeriodicHook(JOB_PLAYBACK, [] { g_log += "play "; });
  SetPeriodicHook(JOB_RECORDING, [] { g_log += "rec "; });
  SetPeriodicHook(JOB_SYSX_QUEUE, [] { g_log += "sysx "; });
  SetPeriodicHook(JOB_NOW_DISPLAY, [] { g_log += "now"; });
  // A partial refresh would log "some ", so the expected string also proves that the redraw
  // request asks for STATUS_ALL.
  SetRefreshStatusHook([](uint8_t bits, bool) { g_log += bits == STATUS_ALL ? "status " : "some "; });
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "") << "nothing before the command loop enables it";
  EnablePeriodicJobs(true);
  RequestRedrawAll();
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "play rec sysx status now");
  g_log.clear();
  RunPeriodicJobs();
  EXPECT_EQ(g_log, "play rec sysx now") << "the redraw request is cleared";
}

bool g_changed = false;
bool g_recording = false;
int g_saves = 0;

TEST_F(TimerTest, AutoSaveAfterTheIntervalWithChanges) {
  g_changed = g_recording = false;
  g_saves = 0;
  SetAutoSaveHooks({[] { return g_recording; }, [] { return g_changed; }, [] { ++g_saves; }});
  SetAutoSaveInterval(5);
  EnablePeriodicJobs(true);
  // 60 * 18.2065 is 1092.39, rounded up so that a counted minute is never short.
  const uint32_t minute = 1093;  // ticks, 60 s at 18.2065 Hz
  RunPeriodicJobs();             // remembers the time
  g_ticks += 6 * minute;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 0) << "no changes, no save";
  g_changed = true;
  g_recording = true;
  // Neither this pass nor the one without changes restarts the interval: the save below comes with
  // no further ticks.
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 0) << "never while recording";
  g_recording = false;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 1) << "the first change after five minutes is saved on the next pass";
  // g_changed stays true, so only the interval holds the save back: 4372 ticks now, then 5470
  // after the next step, just past the 5462 of five minutes.
  g_ticks += 4 * minute;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 1) << "the interval counts from the last save";
  g_ticks += minute + 5;
  RunPeriodicJobs();
  EXPECT_EQ(g_saves, 2);
}

}  // namespace
}  // namespace quav
