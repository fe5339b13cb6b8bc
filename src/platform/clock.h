// clock: the PC's time sources as the program sees them.
//
// The BIOS tick count (18.2065 ticks a second) for delays, double clicks and
// the tick wait; wall-clock seconds for auto-save; monotonic nanoseconds for
// anything finer. All of them go through one installable Clock, so tests and
// the virtual-time MPU-401 runner can supply time and make "sleeping" advance
// it instead of waiting. The real clock reads CLOCK_MONOTONIC / CLOCK_REALTIME.
//
// Reading the clock is safe from any thread. InstallClock is a start-up or
// test-set-up call, made while no other thread reads the clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace quav {

// One tick is 10^13 / 182065 ns (about 54.925 ms).
constexpr uint64_t TICK_RATE_NUM = 182065;  // ticks per 10^4 s
constexpr uint64_t TICK_RATE_DEN = 10000;

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since an arbitrary fixed origin; never goes backwards.
  virtual uint64_t MonotonicNs() = 0;
  // Seconds since 1970-01-01 UTC.
  virtual int64_t RealtimeSeconds() = 0;
  // Returns once MonotonicNs() >= deadline_ns (at once if it already is).
  virtual void SleepUntilNs(uint64_t deadline_ns) = 0;
};

// The real clock.
Clock& SystemClock();
// The clock every function below uses; nullptr goes back to SystemClock().
void InstallClock(Clock* clock);
Clock& CurrentClock();

// Whole ticks in ns nanoseconds (rounded down), and the first nanosecond of
// tick number ticks.
uint64_t NsToTicks(uint64_t ns);
uint64_t TicksToNs(uint64_t ticks);

uint64_t MonotonicNs();
// The tick count: whole ticks of the monotonic clock, modulo 2^32. Callers
// compare by unsigned difference, so the wrap (after 7.5 years) is harmless.
uint32_t BiosTickCount();
// Wall-clock seconds since 1970. Unlike a time of day it does not fall back
// to 0 at midnight, so an interval measured across midnight stays right.
int64_t TimeOfDaySeconds();
// Waits n ticks' worth of time (n x 54.925 ms) from the call; 0 returns at
// once. Foreground only.
void DelayTicks(uint32_t n);

// Test clock: time stands still until set or advanced. SleepUntilNs moves
// time forward to the deadline at once, so DelayTicks(n) advances n ticks.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint64_t start_ns = 0, int64_t realtime_s = 0)
      : ns_(start_ns), realtime_s_(realtime_s) {}
  uint64_t MonotonicNs() override { return ns_.load(); }
  int64_t RealtimeSeconds() override { return realtime_s_.load(); }
  void SleepUntilNs(uint64_t deadline_ns) override;

  void SetNs(uint64_t ns) { ns_.store(ns); }
  // Moves monotonic time and the wall clock on together.
  void AdvanceNs(uint64_t ns);
  // Puts time at the first nanosecond of tick number ticks.
  void SetTicks(uint64_t ticks) { ns_.store(TicksToNs(ticks)); }
  // Moves on to the first nanosecond of the tick count + ticks.
  void AdvanceTicks(uint64_t ticks);
  void SetRealtimeSeconds(int64_t s) { realtime_s_.store(s); }
  // How many SleepUntilNs calls had to wait (deadline in the future).
  int sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<uint64_t> ns_;
  std::atomic<int64_t> realtime_s_;
  std::atomic<uint64_t> realtime_rem_ns_{0};
  std::atomic<int> sleeps_{0};
};

}  // namespace quav
