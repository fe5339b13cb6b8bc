/*
 * Time is read through the current_clock pointer, which starts at the real clock until
 * InstallClock swaps it. Tick counts are not stored: they are derived from monotonic nanoseconds
 * on request, NsToTicks rounding down and TicksToNs rounding up so that converting a tick number
 * there and back returns it. A delay becomes an absolute monotonic deadline handed to the clock,
 * which sleeps or, in FakeClock, moves its own time on.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace quav {
namespace {

constexpr uint64_t NS_PER_S = 1000000000;

class RealClock final : public Clock {
 public:
  uint64_t MonotonicNs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * NS_PER_S + static_cast<uint64_t>(ts.tv_nsec);
  }
  int64_t RealtimeSeconds() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
  }
  void SleepUntilNs(uint64_t deadline_ns) override {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_ns / NS_PER_S);
    ts.tv_nsec = static_cast<long>(deadline_ns % NS_PER_S);
    // An absolute deadline: a signal that interrupts the sleep does not
    // lengthen it when the sleep is resumed.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
};

RealClock real_clock;
Clock* current_clock = &real_clock;

}  // namespace

Clock& SystemClock() { return real_clock; }
// Only the pointer is kept, so an installed clock must outlive its use here.
void InstallClock(Clock* clock) { current_clock = clock ? clock : &real_clock; }
Clock& CurrentClock() { return *current_clock; }

// ticks = floor(ns * 182065 / 10^13), computed without overflowing 64 bits:
// with ns = s * 10^9 + r, floor((s * 182065 + floor(r * 182065 / 10^9)) / 10^4).
uint64_t NsToTicks(uint64_t ns) {
  const uint64_t s = ns / NS_PER_S;
  const uint64_t r = ns % NS_PER_S;
  return (s * TICK_RATE_NUM + r * TICK_RATE_NUM / NS_PER_S) / TICK_RATE_DEN;
}

// The smallest ns with NsToTicks(ns) == ticks: ceil(ticks * 10^13 / 182065).
uint64_t TicksToNs(uint64_t ticks) {
  const uint64_t q = ticks / TICK_RATE_NUM;
  const uint64_t r = ticks % TICK_RATE_NUM;
  constexpr uint64_t NS_PER_RATE_UNIT = TICK_RATE_DEN * NS_PER_S;  // 10^13
  // Adding TICK_RATE_NUM - 1 rounds up: 1 tick gives 54925439 ns, which NsToTicks counts as 1,
  // while 54925438 still counts as 0.
  return q * NS_PER_RATE_UNIT + (r * NS_PER_RATE_UNIT + TICK_RATE_NUM - 1) / TICK_RATE_NUM;
}

uint64_t MonotonicNs() { return current_clock->MonotonicNs(); }
uint32_t BiosTickCount() { return static_cast<uint32_t>(NsToTicks(MonotonicNs())); }
int64_t TimeOfDaySeconds() { return current_clock->RealtimeSeconds(); }

void DelayTicks(uint32_t n) {
  if (n == 0) return;
  Clock& clock = *current_clock;
  clock.SleepUntilNs(clock.MonotonicNs() + TicksToNs(n));
}

void FakeClock::SleepUntilNs(uint64_t deadline_ns) {
  const uint64_t now = ns_.load();
  if (deadline_ns <= now) return;
  ++sleeps_;
  AdvanceNs(deadline_ns - now);
}

void FakeClock::AdvanceNs(uint64_t ns) {
  ns_ += ns;
  // The part below a second carries over: 600000000 ns left plus 500000000 more adds 1 second and
  // keeps 100000000.
  const uint64_t rem = realtime_rem_ns_.load() + ns;
  realtime_s_ += static_cast<int64_t>(rem / NS_PER_S);
  realtime_rem_ns_.store(rem % NS_PER_S);
}

void FakeClock::AdvanceTicks(uint64_t ticks) {
  const uint64_t now = ns_.load();
  // The elapsed part of the current tick counts towards the move, so one tick from mid-tick is
  // shorter than a full one.
  AdvanceNs(TicksToNs(NsToTicks(now) + ticks) - now);
}

}  // namespace quav
