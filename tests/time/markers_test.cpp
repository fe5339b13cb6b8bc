// Now, From and Thru: the setters' ordering rule, what SetNow sends, and
// where the measure steps land.
#include <gtest/gtest.h>

#include <vector>

#include "time/markers.h"
#include "time_fixture.h"

namespace quav::test {
namespace {

std::vector<bool> draws;  // the invalidate flag of each draw request
int view_refreshes = 0;

class MarkersTest : public TimeTest {
 protected:
  void SetUp() override {
    TimeTest::SetUp();
    ResetNow();
    ResetFromThru();
    chase_needed = false;
    draws.clear();
    view_refreshes = 0;
    SetMarkerDrawHook([](bool invalidate) { draws.push_back(invalidate); });
    SetViewForNowHook([] { ++view_refreshes; });
  }
  void TearDown() override {
    SetMarkerDrawHook(nullptr);
    SetViewForNowHook(nullptr);
    TimeTest::TearDown();
  }
};

TEST_F(MarkersTest, FromAndThruStayOrdered) {
  struct Case {
    uint32_t from, thru;  // before
    bool set_from;
    uint32_t t;
    uint32_t want_from, want_thru;
  } cases[] = {
      {0, 100, true, 50, 50, 100},    // inside: Thru stays
      {0, 100, true, 300, 300, 300},  // past Thru: Thru moves along
      {200, 400, false, 100, 100, 100},  // before From: From moves along
      {200, 400, false, 500, 200, 500},
      {200, 400, false, 200, 200, 200},
  };
  for (const Case& c : cases) {
    from_time = c.from;
    thru_time = c.thru;
    view_refreshes = 0;
    if (c.set_from) {
      SetFrom(c.t);
    } else {
      SetThru(c.t);
    }
    EXPECT_EQ(from_time, c.want_from) << c.t;
    EXPECT_EQ(thru_time, c.want_thru) << c.t;
    EXPECT_EQ(view_refreshes, 1);
  }
}

TEST_F(MarkersTest, SetNowMarksChaseAndSendsOnlyChangedTempoAndMeter) {
  ASSERT_TRUE(InsertMeterChange(3, 3, 2));
  ASSERT_TRUE(InsertTempoChange(4 * 480, 140, false));
  ClearMetronomeCache();
  ClearTempoCache();
  SetNow(0);
  EXPECT_TRUE(chase_needed);
  const size_t first = sent.size();
  EXPECT_GT(first, 0u);  // nothing had been sent since the reset
  sent.clear();
  SetNow(100);  // same tempo and meter: nothing goes out
  EXPECT_TRUE(sent.empty());
  SetNow(4 * 480);  // measure 3 is 3/4 from tick 960, tempo 140 from 1920
  EXPECT_FALSE(sent.empty());
  EXPECT_EQ(now, 4u * 480);
  EXPECT_EQ(view_refreshes, 0);  // SetNow alone does not move the view
  EXPECT_EQ(draws, (std::vector<bool>{false, false, false}));
}

TEST_F(MarkersTest, GotoTimeMovesTheViewAndRedrawsNow) {
  GotoTime(960);
  EXPECT_EQ(now, 960u);
  EXPECT_EQ(view_refreshes, 1);
  EXPECT_FALSE(draws.empty());
  draws.clear();
  RedrawMarkers();
  EXPECT_EQ(draws, (std::vector<bool>{true}));
}

TEST_F(MarkersTest, MeasureSteps) {
  // 4/4: a measure is 480 ticks.
  EXPECT_EQ(NextMeasureTarget(0), 479u);              // 1:01:000 -> 1:04:119
  EXPECT_EQ(NextMeasureTarget(479), 959u);            // again -> 2:04:119
  EXPECT_EQ(NextMeasureTarget(500), 959u);
  EXPECT_EQ(PreviousMeasureTarget(480), 0u);          // 2:01:000 -> 1:01:000
  EXPECT_EQ(PreviousMeasureTarget(481), 480u);        // 2:01:001 -> 2:01:000
  EXPECT_EQ(PreviousMeasureTarget(0), 0u);
  // A 3/4 measure from measure 3 (tick 960) is 360 ticks long.
  ASSERT_TRUE(InsertMeterChange(3, 3, 2));
  EXPECT_EQ(NextMeasureTarget(959), 960u + 359);
  EXPECT_EQ(PreviousMeasureTarget(960 + 360), 960u);
}

}  // namespace
}  // namespace quav::test
