/*
 * Checks the fill that replaces a stretch of the tempo map with a ramp. Each test installs a map,
 * runs TempoFill on it and compares the whole resulting list of starts and tempos. Changes outside
 * the stretch must survive, a fill without enough memory must change nothing, and stored frame
 * counts must follow the new tempos.
 */
#include <utility>
#include <vector>

#include "time/tempo_fill.h"
#include "time_fixture.h"

namespace quav::test {
namespace {

using TempoFillTest = TimeTest;
using Map = std::vector<std::pair<uint32_t, int>>;  // start, tempo

Map Entries() {
  Map m;
  for (int i = 0; i < tempo_map.count; ++i) m.emplace_back(uint32_t{TempoEntries()[i].start}, int{TempoEntries()[i].tempo});  // packed: copies
  return m;
}

// Creating the map discards the previous row's entries. The first pair gives only a tempo, since
// the first entry always starts at tick 0.
void Install(const Map& m) {
  ASSERT_TRUE(CreateTempoMap(m[0].second, false));
  for (size_t i = 1; i < m.size(); ++i) ASSERT_TRUE(InsertTempoChange(m[i].first, m[i].second, false));
}

// A ramp has one change per tempo step, spread evenly: 100 to 103 over 1000 ticks gives 1000 * k /
// 3, so 333, 666 and 1000. Old changes on From, on Thru and between them go. For a backwards
// stretch each tempo stays with its own end, so 103 remains at tick 1000.
TEST_F(TempoFillTest, RampsReplaceTheChangesOverTheStretch) {
  struct Case {
    const char* what;
    Map before;
    int start, end;
    uint32_t from, thru;
    Map after;
  };
  const Case cases[] = {
      {"one change per step, the last on Thru", {{0, 100}},
       100, 110, 0, 4800,
       {{0, 100}, {480, 101}, {960, 102}, {1440, 103}, {1920, 104}, {2400, 105},
        {2880, 106}, {3360, 107}, {3840, 108}, {4320, 109}, {4800, 110}}},
      {"equal tempos: one change at From", {{0, 100}, {1440, 120}},
       90, 90, 960, 1920, {{0, 100}, {960, 90}}},
      {"a change that began before From keeps the music before the stretch",
       {{0, 100}, {480, 120}, {2000, 130}},
       140, 142, 960, 1920, {{0, 100}, {480, 120}, {960, 140}, {1440, 141}, {1920, 142}, {2000, 130}}},
      {"a change on From is replaced", {{0, 100}, {960, 120}, {1920, 130}},
       140, 140, 960, 1920, {{0, 100}, {960, 140}}},
      {"From equal to Thru: the ending tempo there", {{0, 100}, {960, 80}},
       90, 95, 960, 960, {{0, 100}, {960, 95}}},
      {"from tick 0 the first change takes the starting tempo", {{0, 100}, {600, 90}},
       120, 118, 0, 960, {{0, 120}, {480, 119}, {960, 118}}},
      {"times truncate toward zero", {{0, 100}},
       100, 103, 0, 1000, {{0, 100}, {333, 101}, {666, 102}, {1000, 103}}},
      {"a stretch given backwards", {{0, 100}},
       103, 100, 1000, 0, {{0, 100}, {333, 101}, {666, 102}, {1000, 103}}},
      {"a long stretch and a wide ramp do not overflow", {{0, 100}},
       8, 240, 0, 0xFFFFFF, {}},
  };
  for (const Case& c : cases) {
    Install(c.before);
    EXPECT_TRUE(TempoFill(c.start, c.end, c.from, c.thru)) << c.what;
    // An empty list marks the long ramp, checked by its size, second and last entries. Its 232
    // steps times 0xFFFFFF exceed a signed 32-bit product.
    if (c.after.empty()) {
      const Map m = Entries();
      ASSERT_EQ(m.size(), 233u) << c.what;
      EXPECT_EQ(m[1], (std::pair<uint32_t, int>{0xFFFFFF / 232, 9})) << c.what;
      EXPECT_EQ(m.back(), (std::pair<uint32_t, int>{0xFFFFFF, 240})) << c.what;
    } else {
      EXPECT_EQ(Entries(), c.after) << c.what;
    }
  }
}

TEST_F(TempoFillTest, AFillWithoutRoomLeavesTheMapAsItWas) {
  const Map before = {{0, 100}, {480, 120}, {1000, 125}, {2000, 130}};
  Install(before);
  // Take all but a few bytes of the heap: one more entry may fit, the
  // ramp's three do not.
  Handle hog = NULL_HANDLE;
  // The reserve grows by four bytes until an allocation succeeds, which leaves the heap nearly
  // full.
  for (uint32_t spare = 20; hog == NULL_HANDLE && spare < 4096; spare += 4)
    hog = AllocHandle(HeapFreeBytes() - spare);
  ASSERT_NE(hog, NULL_HANDLE);
  EXPECT_FALSE(TempoFill(140, 144, 960, 1920));
  EXPECT_EQ(Entries(), before);
  FreeHandle(hog);
  // With the block freed the same call succeeds: five changes replace the one at 1000, so the map
  // grows from four entries to eight.
  EXPECT_TRUE(TempoFill(140, 144, 960, 1920));
  EXPECT_EQ(Entries(), (Map{{0, 100}, {480, 120}, {960, 140}, {1200, 141}, {1440, 142}, {1680, 143},
                            {1920, 144}, {2000, 130}}));
}

TEST_F(TempoFillTest, FrameCountsFollowTheNewTempos) {
  ASSERT_TRUE(TempoFill(100, 101, 0, 480));
  // 0-479 at tempo 100 (2.4 s, 72 frames at 30 a second), then 480 ticks
  // at tempo 101 (2.376 s): tick 960 lies in frame 143.
  EXPECT_EQ(TickToFrames(960), 143u);
  // From equal to Thru rewrites just the change at 480, and the second span is again 72 frames
  // long.
  ASSERT_TRUE(TempoFill(100, 100, 480, 480));
  EXPECT_EQ(TickToFrames(960), 144u);
}

}  // namespace
}  // namespace quav::test
