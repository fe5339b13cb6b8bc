#include "platform/mpu401/realtime_runner.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quav {
namespace {

constexpr int MAX_DELIVERIES = 64;
constexpr int64_t INPUT_POLL_NS = 1'000'000;
constexpr int64_t EXTERNAL_POLL_NS = 1'000'000;

class Monotonic final : public RunnerClock {
 public:
  int64_t NowNs() override { return EndpointNowNs(); }
  void SleepUntilNs(int64_t deadline_ns) override {
    timespec ts{static_cast<time_t>(deadline_ns / 1'000'000'000),
                static_cast<long>(deadline_ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
};

}  // namespace

RunnerClock& MonotonicClock() {
  static Monotonic clock;
  return clock;
}

RealtimeRunner::RealtimeRunner(RunnerClock& clock, quav::MidiOut* out, quav::MidiIn* in,
                               const MpuCoreOptions& options)
    : clock_(clock), out_(out), in_(in), core_(*this, options) {}

RealtimeRunner::~RealtimeRunner() { Stop(); }

bool RealtimeRunner::Start(bool want_fifo) {
  if (thread_.joinable()) return true;
  stop_ = false;
  IrqLock();
  ticks_clock_.Anchor(clock_.NowNs(), core_.TicksPerMinuteX64());
  rate_generation_ = core_.RateGeneration();
  IrqUnlock();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    return false;
  }
  if (want_fifo) {
    sched_param p{};
    p.sched_priority = std::min(sched_get_priority_max(SCHED_FIFO), 70);
    fifo_ = pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &p) == 0;
  }
  return true;
}

void RealtimeRunner::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void RealtimeRunner::DropPendingInput() {
  if (!in_ || thread_.joinable()) return;
  MidiInByte buf[256];
  while (in_->Poll(buf, 256) == 256) {
  }
}

void RealtimeRunner::IrqLock() {
  std::thread::id me = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == me) {
    ++depth_;
    return;
  }
  irq_mutex_.lock();
  owner_.store(me, std::memory_order_relaxed);
  depth_ = 1;
}

void RealtimeRunner::IrqUnlock() {
  if (depth_ > 1) {
    --depth_;
    return;
  }
  Deliver();  // a pending interrupt is taken before the lock goes
  depth_ = 0;
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  irq_mutex_.unlock();
}

// Lock held at depth 1: the handler's own lock calls just nest.
void RealtimeRunner::Deliver() {
  for (int i = 0; i < MAX_DELIVERIES && vector_ && !masked_ && core_.IrqLine(); ++i) vector_();
}

uint8_t RealtimeRunner::ReadStatus() {
  IrqLock();
  uint8_t s = core_.ReadStatus();
  IrqUnlock();
  return s;
}

uint8_t RealtimeRunner::ReadData() {
  IrqLock();
  uint8_t b = core_.ReadData();
  IrqUnlock();
  return b;
}

void RealtimeRunner::WriteData(uint8_t b) {
  IrqLock();
  core_.WriteData(b);
  IrqUnlock();
}

void RealtimeRunner::SetReplyPort(uint8_t port) {
  IrqLock();
  core_.SetReplyPort(port);
  IrqUnlock();
}

// Outside the IRQ lock: an endpoint may take its time making ports.
void RealtimeRunner::UseOutPorts(uint16_t ports) {
  if (out_) out_->UsePorts(ports);
}

void RealtimeRunner::WriteCommand(uint8_t cmd) {
  IrqLock();
  core_.WriteCommand(cmd);
  IrqUnlock();
}

MpuPorts::InterruptHandler RealtimeRunner::SetVector(InterruptHandler handler) {
  IrqLock();
  InterruptHandler old = vector_;
  vector_ = handler;
  IrqUnlock();
  return old;
}

void RealtimeRunner::SetLineMasked(bool masked) {
  IrqLock();
  masked_ = masked;
  IrqUnlock();
}

void RealtimeRunner::MidiOut(const uint8_t* bytes, int n, int port) {
  if (!out_) return;
  out_->Send(bytes, static_cast<size_t>(n), in_tick_ ? tick_time_ns_ : clock_.NowNs(), port);
}

void RealtimeRunner::Bell() {
  static constexpr char BEL = '\a';
  ssize_t ignored = write(STDOUT_FILENO, &BEL, 1);
  (void)ignored;
}

void RealtimeRunner::PollInput() {
  if (!in_) return;
  MidiInByte buf[256];
  for (;;) {
    size_t n = in_->Poll(buf, 256);
    for (size_t i = 0; i < n; ++i) core_.MidiInByte(buf[i].byte, buf[i].time_ns);
    if (n < 256) return;
  }
}

void RealtimeRunner::Run() {
  // Wake at the deadline itself, not up to 50 us after it (the default slack
  // of ordinary threads).
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  while (!stop_.load(std::memory_order_relaxed)) {
    IrqLock();
    if (core_.RateGeneration() != rate_generation_) {
      // Re-anchor at the last tick's intended time: the new rate starts
      // exactly where the old one left off.
      ticks_clock_.Anchor(ticks_clock_.LastDeadline(), core_.TicksPerMinuteX64());
      rate_generation_ = core_.RateGeneration();
    }
    bool external = core_.ExternalClock();
    int64_t deadline = external ? core_.NextExternalTickNs() : ticks_clock_.NextDeadline();
    IrqUnlock();

    int64_t now = clock_.NowNs();
    int64_t wake = deadline;
    if (in_ || external) wake = std::min(deadline, now + (external ? EXTERNAL_POLL_NS : INPUT_POLL_NS));
    if (wake > now) clock_.SleepUntilNs(wake);

    IrqLock();
    in_tick_ = true;
    tick_time_ns_ = clock_.NowNs();
    PollInput();
    Deliver();
    bool due = false;
    if (core_.RateGeneration() == rate_generation_ && core_.ExternalClock() == external) {
      int64_t current = external ? core_.NextExternalTickNs() : ticks_clock_.NextDeadline();
      due = current == deadline && clock_.NowNs() >= deadline;
    }
    if (due) {
      tick_time_ns_ = deadline;
      if (!external) ticks_clock_.Advance();
      core_.Tick();
      ticks_.fetch_add(1, std::memory_order_relaxed);
      Deliver();
    }
    in_tick_ = false;
    IrqUnlock();
  }
}

}  // namespace quav
