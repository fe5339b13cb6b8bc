/*
 * Checks that a region entry stores From, Thru and the set of selected tracks and brings them
 * back, and that its name is trimmed, cut and freed. The regions and tracks are global tables, so
 * each test empties them around its own heap.
 */
#include <gtest/gtest.h>

#include <string>

#include "song/heapmem.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/region.h"

namespace quav {
namespace {

class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeapInit(250, 4096, 0), 1);
    InitTrackTable();
    FreeRegions();
    ResetFromThru();
  }
  void TearDown() override {
    FreeRegions();
    ResetFromThru();
    ClearTrackTable();
    HeapShutdown();
  }
};

TEST_F(RegionTest, RecallGivesBackFromThruAndTheSelection) {
  from_time = 480;
  thru_time = 1919;
  for (int t : {0, 17, 255}) SetTrackSelected(t, true);
  MemorizeRegion(3);
  // Sixteen tracks share a word, lowest bit first: track 17 is word 1, bit 1, and track 255 is
  // word 15, bit 15.
  EXPECT_EQ(regions[3].track_bits[0], 0x0001);
  EXPECT_EQ(regions[3].track_bits[1], 0x0002);
  EXPECT_EQ(regions[3].track_bits[15], 0x8000);

  from_time = thru_time = 5;
  SelectAllTracks(false);
  // Track 40 is not in the region, so recall must deselect it as well as select the others.
  SetTrackSelected(40, true);
  RecallRegion(3);
  EXPECT_EQ(from_time, 480u);
  EXPECT_EQ(thru_time, 1919u);
  EXPECT_EQ(selected_count, 3);
  for (int t : {0, 17, 255}) EXPECT_TRUE(tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED) << t;
  EXPECT_FALSE(tracks[40].flags & TRACK_SELECTED);

  // An entry never memorized: From and Thru 0, nothing selected.
  RecallRegion(7);
  EXPECT_EQ(from_time, 0u);
  EXPECT_EQ(thru_time, 0u);
  EXPECT_EQ(selected_count, 0);
}

// Recall must not go through SetFrom and SetThru, whose ordering rule would pull From down to 100.
TEST_F(RegionTest, RecallKeepsTheStoredOrderOfFromAndThru) {
  regions[2].from = 900;
  regions[2].thru = 100;
  RecallRegion(2);
  EXPECT_EQ(from_time, 900u);
  EXPECT_EQ(thru_time, 100u);
}

// Blanks go before the cut, so they use up none of the 35 characters.
TEST_F(RegionTest, NamesLoseLeadingBlanksKeepThirtyFiveCharactersAndEmptyFrees) {
  const std::string long_name = "Chorus with the brass and the choir";  // 35
  ASSERT_EQ(long_name.size(), 35u);
  EXPECT_EQ(SetRegionName(0, ("  " + long_name + "xyz").c_str()), 1);
  EXPECT_EQ(std::string(regions[0].name), long_name);
  EXPECT_EQ(SetRegionName(0, "   "), 1);
  EXPECT_EQ(regions[0].name, nullptr);
}

}  // namespace
}  // namespace quav
