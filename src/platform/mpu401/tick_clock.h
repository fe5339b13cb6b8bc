// Deadlines of the interface's clock ticks, in integer nanoseconds.
//
// Each deadline is computed from an anchor (a time and a tick count) and the
// rate, never from the previous deadline, so rounding never accumulates. A
// rate change re-anchors at the deadline of the last tick run, so the
// intended times stay exact across tempo changes. Pure; owned by one runner.
#pragma once

#include <cstdint>

namespace quav {

class TickClock {
 public:
  // ticks_per_minute_x64: tempo x relative tempo (64 = 1.0) x timebase.
  void Anchor(int64_t at_ns, uint32_t ticks_per_minute_x64) {
    anchor_ns_ = at_ns;
    rate_ = ticks_per_minute_x64 ? ticks_per_minute_x64 : 1;
    ticks_ = 0;
  }
  // Deadline of the next tick (the one after the last counted by Advance).
  int64_t NextDeadline() const { return DeadlineOf(ticks_ + 1); }
  int64_t LastDeadline() const { return DeadlineOf(ticks_); }
  void Advance() { ++ticks_; }

 private:
  int64_t DeadlineOf(uint64_t k) const {
    // 60 s x 64 per tick at a rate of one tick per minute x 64.
    __extension__ using Wide = __int128;  // k x 3.84e12 outgrows 64 bits after hours
    Wide ns = static_cast<Wide>(k) * 60'000'000'000LL * 64 / rate_;
    return anchor_ns_ + static_cast<int64_t>(ns);
  }

  int64_t anchor_ns_ = 0;
  uint32_t rate_ = 1;
  uint64_t ticks_ = 0;
};

}  // namespace quav
