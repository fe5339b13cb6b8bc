/*
 * Checks the searches by event time in a sorted stream, the range lookup on a track, and the two
 * shifts that move a stream's later events in time. Small streams written out by hand pin down the
 * boundary cases. Seeded random streams are compared with a linear scan or with a simple model
 * that works on a copy of the contents. Each test frees the streams it makes, directly or by
 * clearing the track table.
 */
#include "song/timeindex.h"

#include <algorithm>
#include <random>

#include "song/track.h"
#include "song_fixture.h"

namespace quav::test {
namespace {

using TimeIndexTest = SongTest;

TEST_F(TimeIndexTest, FindsFirstOccurrenceAndFirstLater) {
  Stream s = MakeStream({10, 20, 20, 20, 30});
  struct Case {
    uint32_t t;
    uint16_t at_or_after, after;
  };
  // 0x1000000 is one past the largest 24-bit time: a search that cut its argument to 24 bits would
  // look for 0 and give 0, 0 instead of 5, 5. When no event qualifies the result is the count.
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {10, 0, 1},
                                         {11, 1, 1},
                                         {20, 1, 4},
                                         {21, 4, 4},
                                         {30, 4, 5},
                                         {31, 5, 5},
                                         {0x1000000, 5, 5}}) {
    EXPECT_EQ(FindTimeIndex(s, c.t), c.at_or_after) << c.t;
    EXPECT_EQ(FindTimeIndexAfter(s, c.t), c.after) << c.t;
  }
  FreeStream(s);

  Stream same = MakeStream({7, 7, 7, 7, 7, 7, 7});
  EXPECT_EQ(FindTimeIndex(same, 7), 0);
  EXPECT_EQ(FindTimeIndexAfter(same, 7), 7);
  FreeStream(same);

  Stream empty;
  EXPECT_EQ(FindTimeIndex(empty, 0), 0);
  EXPECT_EQ(FindTimeIndexAfter(empty, 0), 0);
}

TEST_F(TimeIndexTest, FindAgreesWithALinearScan) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const uint16_t n = static_cast<uint16_t>(1 + rng() % 300);
    Stream s;
    Event* ev = AllocStream(s, n);
    uint32_t t = rng() % 4;
    for (uint32_t i = 0; i < n; ++i) {
      ev[i] = MakeEvent(t, 0x90);
      t += rng() % 3;  // many runs of equal times
    }
    // t ends at or after the last event's time, so the queries cover times before the first event,
    // the gaps, and at least one time past the end.
    for (uint32_t q = 0; q <= t + 1; ++q) {
      uint16_t first = 0;
      while (first < n && ev[first].time() < q) ++first;
      uint16_t later = first;
      while (later < n && ev[later].time() == q) ++later;
      ASSERT_EQ(FindTimeIndex(s, q), first) << "n " << n << " t " << q;
      ASSERT_EQ(FindTimeIndexAfter(s, q), later) << "n " << n << " t " << q;
    }
    FreeStream(s);
  }
}

TEST_F(TimeIndexTest, TrackRangeIsInclusiveOfBothEnds) {
  InitTrackTable();
  Event stale{};
  TrackRange r;
  r.events = &stale;  // must be cleared
  EXPECT_FALSE(FindTrackRange(0, 0, 0xFFFFFF, &r));
  EXPECT_EQ(r.events, nullptr);

  tracks[3].stream = MakeStream({10, 20, 20, 30, 40});
  ASSERT_TRUE(FindTrackRange(3, 20, 30, &r));
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.end, 4);
  // The pointer is to event first, not to the start of the stream; end is exclusive, so 1 to 4
  // holds 20, 20 and 30.
  EXPECT_EQ(r.events, StreamEvents(tracks[3].stream) + 1);

  // Nothing between 21 and 29: false, but the address of event first is given.
  EXPECT_FALSE(FindTrackRange(3, 21, 29, &r));
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.end, 3);
  EXPECT_NE(r.events, nullptr);

  EXPECT_FALSE(FindTrackRange(TRACK_COUNT, 0, 100, &r));
  ClearTrackTable();
}

TEST_F(TimeIndexTest, ShiftStreamTimesMovesTheSuffixOnly) {
  Stream s = MakeStream({5, 10, 10, 0xFFFFF0});
  ShiftStreamTimes(s, 10, 0x20);
  // 0xFFFFF0 + 0x20 wraps at 24 bits to 0x10. The event keeps its place at the end, so this shift
  // does not sort the stream again.
  EXPECT_EQ(Contents(s), (std::vector<TimeTag>{{5, 0x90, 0}, {0x2A, 0x90, 1}, {0x2A, 0x90, 2}, {0x10, 0x90, 3}}));
  FreeStream(s);

  s = MakeStream({5, 10, 12});
  ShiftStreamTimes(s, 6, -5);
  EXPECT_EQ(Contents(s), (std::vector<TimeTag>{{5, 0x90, 0}, {5, 0x90, 1}, {7, 0x90, 2}}));
  FreeStream(s);
}

TEST_F(TimeIndexTest, ShiftEarlierReinsertsAfterEqualTimes) {
  Stream s = MakeStream({10, 20, 25, 30});
  ShiftStreamTimesEarlier(s, 25, 15);
  // 25 -> 10 goes after the unmoved 10; 30 -> 15 goes before 20.
  EXPECT_EQ(Contents(s),
            (std::vector<TimeTag>{{10, 0x90, 0}, {10, 0x90, 2}, {15, 0x90, 3}, {20, 0x90, 1}}));
  FreeStream(s);
}

// The plain way: shift each event, and when it lands before its
// predecessor take it out and put it back after every event with a time not
// later than its own.
std::vector<TimeTag> ShiftEarlierModel(std::vector<TimeTag> v, uint32_t t, uint32_t delta) {
  size_t i = 0;
  while (i < v.size() && v[i].time < t) ++i;
  for (; i < v.size(); ++i) {
    v[i].time = (v[i].time - delta) & TIME_MASK;
    // Erasing and reinserting touch only positions up to i, so the next event is still at i + 1.
    // The rest stays sorted for upper_bound, because events not yet shifted keep their later
    // times.
    if (i > 0 && v[i - 1].time > v[i].time) {
      TimeTag e = v[i];
      v.erase(v.begin() + static_cast<ptrdiff_t>(i));
      auto at = std::upper_bound(v.begin(), v.end(), e.time,
                                 [](uint32_t x, const TimeTag& y) { return x < y.time; });
      v.insert(at, e);
    }
  }
  return v;
}

TEST_F(TimeIndexTest, ShiftEarlierKeepsTheStreamSorted) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const uint16_t n = static_cast<uint16_t>(1 + rng() % 60);
    Stream s;
    Event* ev = AllocStream(s, n);
    uint32_t t = 100;
    for (uint32_t i = 0; i < n; ++i) {
      // The index serves as a tag, so the comparison also checks the order among equal times.
      ev[i] = MakeEvent(t, 0x90, static_cast<uint8_t>(i));
      t += rng() % 8;
    }
    // The range is 100 to t, and t may lie past the last event, in which case nothing moves.
    const uint32_t from = 100 + rng() % (t - 99);
    const uint32_t delta = rng() % 100;  // never below time 0
    const auto expected = ShiftEarlierModel(Contents(s), from, delta);
    ShiftStreamTimesEarlier(s, from, delta);
    ASSERT_EQ(Contents(s), expected) << "round " << round;
    FreeStream(s);
  }
}

}  // namespace
}  // namespace quav::test
