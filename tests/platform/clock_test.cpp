#include <gtest/gtest.h>

#include "platform/clock.h"

namespace quav {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallClock(&fake); }
  void TearDown() override { InstallClock(nullptr); }
  FakeClock fake;
};

TEST(TickMath, ConversionsAtKnownPoints) {
  struct Case {
    uint64_t ns;
    uint64_t ticks;
  } cases[] = {
      {0, 0},
      {54'925'000, 0},            // just short of the first tick (54.9251 ms)
      {54'926'000, 1},
      {1'000'000'000, 18},        // 18.2065 ticks in a second
      {10'000'000'000'000, 182065},
      {86'400'000'000'000, 1'573'041},  // one day: 86400 x 18.2065 = 1573041.6
      {1'000'000'000'000'000'000, 18'206'500'000},  // 31 years: no overflow near 2^60
  };
  for (const auto& c : cases) EXPECT_EQ(NsToTicks(c.ns), c.ticks) << c.ns;
}

TEST(TickMath, TicksToNsIsTheFirstNanosecondOfTheTick) {
  for (uint64_t t : {1ull, 2ull, 17ull, 18ull, 36ull, 182065ull, 1'573'041ull, 40'000'000'000ull}) {
    const uint64_t ns = TicksToNs(t);
    EXPECT_EQ(NsToTicks(ns), t) << t;
    EXPECT_EQ(NsToTicks(ns - 1), t - 1) << t;
  }
}

TEST_F(ClockTest, TickCountFollowsTheInstalledClock) {
  fake.SetTicks(1000);
  EXPECT_EQ(BiosTickCount(), 1000u);
  fake.AdvanceTicks(5);
  EXPECT_EQ(BiosTickCount(), 1005u);
  fake.AdvanceNs(1'000'000'000);
  EXPECT_EQ(BiosTickCount(), 1023u);  // 1005 + 18.2
  // The count is 32 bits and wraps; differences stay right across the wrap.
  fake.SetTicks((1ull << 32) - 2);
  const uint32_t before = BiosTickCount();
  fake.AdvanceTicks(5);
  EXPECT_EQ(static_cast<uint32_t>(BiosTickCount() - before), 5u);
}

TEST_F(ClockTest, DelayTicksSleepsThroughTheClock) {
  fake.SetTicks(100);
  DelayTicks(0);
  EXPECT_EQ(fake.sleeps(), 0);
  EXPECT_EQ(BiosTickCount(), 100u);

  DelayTicks(36);
  EXPECT_EQ(fake.sleeps(), 1);
  EXPECT_EQ(BiosTickCount(), 136u);

  // From the middle of a tick the delay is still 36 whole tick lengths.
  const uint64_t start = fake.MonotonicNs() + 20'000'000;
  fake.SetNs(start);
  DelayTicks(36);
  EXPECT_EQ(fake.MonotonicNs() - start, TicksToNs(36));
}

TEST_F(ClockTest, WallClockSecondsAdvanceWithMonotonicTime) {
  fake.SetRealtimeSeconds(86'399);  // one second before midnight
  EXPECT_EQ(TimeOfDaySeconds(), 86'399);
  fake.AdvanceNs(600'000'000);
  EXPECT_EQ(TimeOfDaySeconds(), 86'399);
  fake.AdvanceNs(600'000'000);  // sub-second remainders add up
  EXPECT_EQ(TimeOfDaySeconds(), 86'400);
  DelayTicks(182);  // about ten seconds
  EXPECT_EQ(TimeOfDaySeconds(), 86'410);
}

TEST(SystemClockTest, RealDelayLastsAtLeastItsTicks) {
  const uint64_t start = MonotonicNs();
  const uint32_t ticks = BiosTickCount();
  DelayTicks(2);
  EXPECT_GE(MonotonicNs() - start, TicksToNs(2));
  EXPECT_GE(static_cast<uint32_t>(BiosTickCount() - ticks), 1u);
  EXPECT_GT(TimeOfDaySeconds(), 1'600'000'000);  // a 2020s wall clock, not a time of day
}

}  // namespace
}  // namespace quav
