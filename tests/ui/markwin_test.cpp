// The time window and the Mark and Goto commands: what the two rows show,
// what is redrawn, the measure steps, and the mouse on the fields and bar.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/playback.h"
#include "platform/progstate.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/markcmd.h"
#include "ui/markwin.h"

namespace quav {
namespace {

std::vector<uint8_t> refreshed;

class MarkWinTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    SetTimeFormat(TIME_MBT);
    ResetNow();
    ResetFromThru();
    ResetPunch();
    song_end = 0;
    playing = false;
    refreshed.clear();
    SetRefreshStatusHook([](uint8_t bits, bool) { refreshed.push_back(bits); });
    SetMarkerDrawHook(DrawMarkerWindow);
    ASSERT_EQ(CreateMarkerWindow(), 1);
  }
  void TearDown() override {
    DeleteMarkerWindow();
    SetMarkerDrawHook(nullptr);
    playing = false;
    SetMarkerDialogs(MarkerDialogs{});
    SetRefreshStatusHook(nullptr);
    FreeMeterMap();
    FreeTempoMap();
    song_end = 0;
    work_changed = false;
    UiTest::TearDown();
  }
  std::string Field(int col) const { return Shown(22, col, 12); }
  // A press that ends a wait, then the window's handling of it.
  int ClickAt(int col, int row, int button = 0, bool twice = false) {
    MouseAt(button, col, row, true);
    MouseAt(button, col, row, false, 30);
    if (twice) {
      MouseAt(button, col, row, true, 30);
      MouseAt(button, col, row, false, 30);
    }
    PushInputMask();
    SetInputMask(INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN);
    EXPECT_EQ(WaitInput(), INPUT_MOUSE);
    PopInputMask();
    const int taken = MarkerWindowClick();
    while (MouseButtonDown(0) || MouseButtonDown(1)) PumpInput(10);  // let go before the next press
    return taken;
  }
};

TEST_F(MarkWinTest, TwoRowsWithTimesLabelsAndTheSongBar) {
  now = 960;
  thru_time = 1445;
  RedrawMarkers();
  EXPECT_EQ(Shown(22, 10, 17), "    1:01:000◄From");
  EXPECT_EQ(Shown(22, 32, 16), "    3:01:000◄Now");
  EXPECT_EQ(Shown(22, 54, 17), "    4:01:005◄Thru");
  EXPECT_EQ(term.Attr(22, 14), 0x70);  // the position colours: black on light grey
  EXPECT_EQ(Shown(23, 1, 1), "◄");
  EXPECT_EQ(Shown(23, 79, 1), "►");
  // The empty song's bar: Now beyond the range puts the thumb on the last cell.
  EXPECT_EQ(Shown(23, 78, 1), "▓");
  song_end = 1920;
  SetNow(960);
  EXPECT_EQ(MarkerScrollBar()->range, 1920u);
  EXPECT_EQ(MarkerScrollBar()->thumb, 38);  // 960 x 76 / 1920
}

TEST_F(MarkWinTest, OnlyChangedTimesAreRedrawn) {
  term.ClearOutput();
  UpdateMarkerDisplay();
  EXPECT_TRUE(term.Output().empty());
  now = 480;  // as the interface's service advances it
  UpdateMarkerDisplay();
  EXPECT_EQ(Field(NOW_COL), "    2:01:000");
  EXPECT_FALSE(term.Output().empty());
  // A format change is drawn only when asked to redraw all.
  SetTimeFormat(TIME_SMPTE30);
  term.ClearOutput();
  UpdateMarkerDisplay();
  EXPECT_TRUE(term.Output().empty());
  RedrawMarkers();
  EXPECT_NE(Field(NOW_COL), "    2:01:000");
  SetTimeFormat(TIME_MBT);
}

TEST_F(MarkWinTest, FromAndThruMoveEachOtherOnScreen) {
  SetThru(480);
  SetFrom(960);
  EXPECT_EQ(Field(FROM_COL), "    3:01:000");
  EXPECT_EQ(Field(THRU_COL), "    3:01:000");
  SetThru(0);
  EXPECT_EQ(Field(FROM_COL), "    1:01:000");
}

TEST_F(MarkWinTest, MarkAndGotoCommands) {
  struct Step {
    void (*command)();
    uint32_t now, from, thru;
  } steps[] = {
      {GotoNextMeasure, 479, 0, 0},      // 1:01:000 -> 1:04:119
      {GotoNextMeasure, 959, 0, 0},      // -> 2:04:119
      {MarkThruNow, 959, 0, 959},
      {GotoPreviousMeasure, 480, 0, 959},  // 2:04:119 -> 2:01:000
      {GotoPreviousMeasure, 0, 0, 959},
      {MarkFromNow, 0, 0, 959},
      {GotoThru, 959, 0, 959},
      {MarkFromNow, 959, 959, 959},
      {MarkFromStart, 959, 0, 959},
      {MarkThruEnd, 959, 0, 0},          // empty song: the end is 0
      {GotoFrom, 0, 0, 0},
      {GotoEnd, 0, 0, 0},
  };
  for (const Step& s : steps) {
    s.command();
    EXPECT_EQ(now, s.now);
    EXPECT_EQ(from_time, s.from);
    EXPECT_EQ(thru_time, s.thru);
  }
  EXPECT_EQ(Field(NOW_COL), "    1:01:000");
  GotoNextMeasure();
  EXPECT_EQ(Field(NOW_COL), "    1:04:119");
}

TEST_F(MarkWinTest, TimePromptsTakeTypedTimesAndTheMarkerKeys) {
  now = 100;
  term.Type("2.1.0\r");
  GotoTimeCommand();
  EXPECT_EQ(now, 480u);
  term.Type("9");
  TypeLater(keys::ESC);
  GotoTimeCommand();
  EXPECT_EQ(now, 480u);
  term.Type(std::string(keys::F5) + "\r");  // From = Now
  MarkFromValue();
  EXPECT_EQ(from_time, 480u);
  term.Type("5\r");
  MarkThruValue();
  EXPECT_EQ(thru_time, 4u * 480);
  EXPECT_EQ(term.Row(10), std::string(80, ' '));  // the prompt is gone
}

TEST_F(MarkWinTest, PunchInSettings) {
  const int bells = term.Bells();
  PunchInSettings();  // no dialog yet: refused
  EXPECT_EQ(term.Bells(), bells + 1);
  EXPECT_TRUE(refreshed.empty());

  static PunchSettings seen;
  SetMarkerDialogs(MarkerDialogs{nullptr, [](PunchSettings* v) {
                                   seen = *v;
                                   *v = PunchSettings{true, 480, 960};
                                   return 1;
                                 }});
  punch_in_time = 7;
  PunchInSettings();
  EXPECT_EQ(seen.in_time, 7u);  // the dialog opens on the current values
  EXPECT_TRUE(punch_enabled);
  EXPECT_EQ(punch_in_time, 480u);
  EXPECT_EQ(punch_out_time, 960u);
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(refreshed, (std::vector<uint8_t>{STATUS_FILE, STATUS_PUNCH}));

  work_changed = false;
  refreshed.clear();
  SetMarkerDialogs(MarkerDialogs{nullptr, [](PunchSettings* v) {
                                   v->enabled = false;
                                   return 0;
                                 }});
  PunchInSettings();
  EXPECT_TRUE(punch_enabled);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(refreshed, (std::vector<uint8_t>{STATUS_PUNCH}));
}

TEST_F(MarkWinTest, MouseOnTheTimes) {
  now = 480;
  thru_time = 1920;
  EXPECT_EQ(ClickAt(FROM_COL + 3, 22), 1);  // single: From = Now
  EXPECT_EQ(from_time, 480u);
  EXPECT_EQ(ClickAt(FROM_COL + 3, 22, 0, true), 1);  // double: From = start
  EXPECT_EQ(from_time, 0u);
  EXPECT_EQ(ClickAt(NOW_COL + 11, 22, 2), 1);  // right button: Goto Thru
  EXPECT_EQ(now, 1920u);
  EXPECT_EQ(ClickAt(NOW_COL, 22), 1);  // left: Goto From
  EXPECT_EQ(now, 0u);
  now = 960;
  EXPECT_EQ(ClickAt(THRU_COL + 1, 22), 1);  // single: Thru = Now
  EXPECT_EQ(thru_time, 960u);
  EXPECT_EQ(ClickAt(THRU_COL + 1, 22, 0, true), 1);  // double: Thru = end (0), From follows
  EXPECT_EQ(thru_time, 0u);
  EXPECT_EQ(ClickAt(5, 10), 0);  // not in the window

  playing = true;  // playing: the Now field ignores the mouse, From still works
  thru_time = 1920;
  EXPECT_EQ(ClickAt(NOW_COL + 1, 22), 1);
  EXPECT_EQ(now, 960u);
  EXPECT_EQ(ClickAt(FROM_COL, 22), 1);
  EXPECT_EQ(from_time, 960u);
}

TEST_F(MarkWinTest, MouseOnTheSongBar) {
  song_end = 100 * 480;
  now = 10 * 480;
  UpdateMarkerDisplay();
  struct Case {
    int col;
    uint32_t want;
  } cases[] = {
      {79, 10 * 480 + 120},  // right arrow: next beat
      {1, 10 * 480},         // left arrow: previous beat
      {70, 11 * 480 - 1},    // right of the thumb: next measure (its last tick)
      {3, 10 * 480},         // left of the thumb: previous measure
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClickAt(c.col, 23), 1);
    EXPECT_EQ(now, c.want) << c.col;
    EXPECT_EQ(MarkerScrollBar()->position, now);  // the thumb follows Now
  }
  now = 60;
  UpdateMarkerDisplay();
  EXPECT_EQ(ClickAt(1, 23), 1);  // an arrow reaching the start: Beginning
  EXPECT_EQ(now, 0u);
  playing = true;
  EXPECT_EQ(ClickAt(79, 23), 1);
  EXPECT_EQ(now, 0u);
}

}  // namespace
}  // namespace quav
