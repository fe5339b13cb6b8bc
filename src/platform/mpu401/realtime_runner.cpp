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
// MIDI's wire rate, 31250 baud at 10 bits a byte: what the interface can
// receive in a second. Bursts up to its buffer for the host pass at once.
constexpr int64_t WIRE_BYTES_PER_S = 3125;
constexpr int64_t INPUT_BURST_BYTES = MpuCore::FIFO_SIZE;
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
    : clock_(clock), out_(out), in_(in), core_(*this, options), in_allowance_(INPUT_BURST_BYTES * 1'000'000'000) {}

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

// At most one burst's worth: a source that never runs dry must not hold the
// foreground here either.
void RealtimeRunner::DropPendingInput() {
  if (!in_ || thread_.joinable()) return;
  for (int64_t dropped = 0; dropped < INPUT_BURST_BYTES && in_->Poll(in_buf_, INPUT_PASS_BYTES) == INPUT_PASS_BYTES;
       dropped += static_cast<int64_t>(INPUT_PASS_BYTES)) {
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

// Without the IRQ lock: the endpoint is the runner's alone, and the
// foreground must get the lock between passes whatever arrives.
size_t RealtimeRunner::PollInput(int64_t now_ns) {
  if (!in_) return 0;
  size_t n = in_->Poll(in_buf_, INPUT_PASS_BYTES);
  // Allowance in byte-nanoseconds: the wire rate, saved up to one burst.
  constexpr int64_t BURST = INPUT_BURST_BYTES * 1'000'000'000;
  if (in_last_ns_ != 0) in_allowance_ += std::max<int64_t>(now_ns - in_last_ns_, 0) * WIRE_BYTES_PER_S;
  in_last_ns_ = now_ns;
  if (in_allowance_ >= BURST) {
    in_allowance_ = BURST;
    in_flood_told_ = false;  // caught up: a later flood is told again
  }
  const size_t allowed = static_cast<size_t>(in_allowance_ / 1'000'000'000);
  if (n > allowed) {
    if (!in_flood_told_) {
      MidiNotice("MIDI In: more arrives than the interface can take; the excess is dropped");
      in_flood_told_ = true;
    }
    n = allowed;
  }
  in_allowance_ -= static_cast<int64_t>(n) * 1'000'000'000;
  return n;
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

    const size_t got = PollInput(clock_.NowNs());
    IrqLock();
    in_tick_ = true;
    tick_time_ns_ = clock_.NowNs();
    for (size_t i = 0; i < got; ++i) core_.MidiInByte(in_buf_[i].byte, in_buf_[i].time_ns);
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
