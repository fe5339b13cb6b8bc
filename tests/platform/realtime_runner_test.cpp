// The real-time runner's thread on a fake clock: output stamped with the
// intended tick times, tempo changes re-anchored, interrupts delivered under
// the IRQ lock.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mpu401/realtime_runner.h"

namespace quav {
namespace {

// Time moves only when the runner sleeps: each sleep jumps to its deadline.
class JumpingClock final : public RunnerClock {
 public:
  int64_t NowNs() override { return now_.load(); }
  void SleepUntilNs(int64_t deadline) override {
    int64_t n = now_.load();
    if (deadline > n) now_.compare_exchange_strong(n, deadline);
    std::this_thread::yield();
  }

 private:
  std::atomic<int64_t> now_{1'000'000'000};
};

class Capture final : public MidiOut {
 public:
  void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int) override {
    std::lock_guard<std::mutex> g(m);
    sent.push_back({std::vector<uint8_t>(bytes, bytes + n), when_ns});
  }
  struct Sent {
    std::vector<uint8_t> bytes;
    int64_t when_ns;
  };
  std::mutex m;
  std::vector<Sent> sent;
};

void Command(RealtimeRunner& r, uint8_t cmd, std::vector<uint8_t> data = {}) {
  r.IrqLock();
  r.WriteCommand(cmd);
  while (!(r.ReadStatus() & MPU_STATUS_EMPTY)) r.ReadData();  // the acknowledge
  for (uint8_t b : data) r.WriteData(b);
  r.IrqUnlock();
}

void WaitTicks(RealtimeRunner& r, uint64_t n) {
  while (r.Ticks() < n) std::this_thread::yield();
}

TEST(RealtimeRunner, OutputCarriesIntendedTickTimesAcrossTempoChanges) {
  JumpingClock clock;
  Capture out;
  RealtimeRunner runner(clock, &out, nullptr, {});
  int64_t t0 = clock.NowNs();
  ASSERT_TRUE(runner.Start(false));
  runner.IrqLock();  // hold the clock while setting up
  Command(runner, 0xE4, {1});  // a click every MIDI clock (5 ticks)
  Command(runner, 0x83);
  uint64_t start = runner.Ticks();
  runner.IrqUnlock();
  WaitTicks(runner, start + 20);
  runner.IrqLock();
  Command(runner, 0xE0, {200});  // twice as fast
  uint64_t changed = runner.Ticks();
  runner.IrqUnlock();
  WaitTicks(runner, changed + 20);
  runner.Stop();
  std::vector<int64_t> clicks;
  for (const Capture::Sent& s : out.sent) {
    if (s.bytes[0] == 0x99) clicks.push_back(s.when_ns - t0);
  }
  ASSERT_GE(clicks.size(), 8u);
  // A tick is 5 ms at tempo 100 and 2.5 ms at 200: clicks are exactly 25 ms
  // and then 12.5 ms apart, with one gap mixing the two where the tempo
  // changed. The first click came with the command, between ticks, and is
  // stamped when the command ran.
  int mixed = 0;
  for (size_t i = 2; i < clicks.size(); ++i) {
    int64_t gap = clicks[i] - clicks[i - 1];
    if (gap != 25'000'000 && gap != 12'500'000) ++mixed;
  }
  EXPECT_LE(mixed, 1);
  EXPECT_EQ(clicks[2] - clicks[1], 25'000'000);
  EXPECT_EQ(clicks.back() - clicks[clicks.size() - 2], 12'500'000);
}

std::atomic<int> isr_calls{0};
std::atomic<std::thread::id> isr_thread{};
RealtimeRunner* isr_runner = nullptr;

TEST(RealtimeRunner, InterruptWaitsForTheLockAndRunsUnderIt) {
  JumpingClock clock;
  RealtimeRunner runner(clock, nullptr, nullptr, {});
  isr_runner = &runner;
  runner.SetVector([] {
    isr_runner->IrqLock();  // nests: the handler already holds the lock
    while (!(isr_runner->ReadStatus() & MPU_STATUS_EMPTY)) isr_runner->ReadData();
    isr_runner->IrqUnlock();
    isr_thread = std::this_thread::get_id();
    ++isr_calls;
  });
  runner.SetLineMasked(false);
  Command(runner, 0xE7, {0x04});
  ASSERT_TRUE(runner.Start(false));
  runner.IrqLock();
  runner.WriteCommand(0x95);  // its acknowledge is now pending
  uint64_t ticks = runner.Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(runner.Ticks(), ticks);  // the clock thread waits for the lock
  EXPECT_EQ(isr_calls.load(), 0);
  runner.IrqUnlock();  // delivered here, in this thread
  EXPECT_EQ(isr_calls.load(), 1);
  EXPECT_EQ(isr_thread.load(), std::this_thread::get_id());
  WaitTicks(runner, ticks + 5);
  runner.Stop();
  EXPECT_GE(isr_calls.load(), 5);
  EXPECT_NE(isr_thread.load(), std::this_thread::get_id());  // later ones on the clock thread
}

// A MIDI In that never runs dry (until the test has seen enough): Note Ons
// as fast as they are asked for. Records the clock at each poll.
class FloodIn final : public MidiIn {
 public:
  FloodIn(RunnerClock& clock, int polls) : clock_(clock), left_(polls) {}
  size_t Poll(MidiInByte* buf, size_t max) override {
    if (left_ == 0) return 0;
    --left_;
    poll_times.push_back(clock_.NowNs());
    for (size_t i = 0; i < max; ++i) buf[i] = {kNote[(sent_ + i) % 3], clock_.NowNs()};
    sent_ += max;
    return max;
  }
  static constexpr uint8_t kNote[3] = {0x90, 60, 100};
  std::vector<int64_t> poll_times;  // runner thread only, read after Stop

 private:
  RunnerClock& clock_;
  int left_;
  size_t sent_ = 0;
};

std::vector<std::string> runner_notices;

TEST(RealtimeRunner, EndlessMidiInIsTakenAPassAtATimeAndTheExcessDroppedWithOneNotice) {
  runner_notices.clear();
  SetMidiNoticeHook([](const char* text) { runner_notices.emplace_back(text); });
  JumpingClock clock;
  const int64_t t0 = clock.NowNs();
  Capture out;
  FloodIn in(clock, 3000);
  RealtimeRunner runner(clock, &out, &in, {});
  ASSERT_TRUE(runner.Start(false));
  // The foreground gets the lock while the flood goes on.
  while (runner.Ticks() < 50) std::this_thread::yield();
  runner.IrqLock();
  runner.IrqUnlock();
  while (runner.Ticks() < 500) std::this_thread::yield();
  runner.Stop();
  SetMidiNoticeHook(nullptr);
  // Each poll is a pass of its own: the clock moved between any two.
  ASSERT_GE(in.poll_times.size(), 2u);
  for (size_t i = 1; i < in.poll_times.size(); ++i) ASSERT_GT(in.poll_times[i], in.poll_times[i - 1]) << i;
  // MIDI thru passed on no more than one burst plus the wire rate.
  const int64_t elapsed_ns = clock.NowNs() - t0;
  size_t thru = 0;
  for (const Capture::Sent& s : out.sent) thru += s.bytes.size();
  EXPECT_GT(thru, 0u);
  EXPECT_LE(thru, MpuCore::FIFO_SIZE + static_cast<size_t>(elapsed_ns / 1'000'000'000 * 3125 + 3125));
  ASSERT_EQ(runner_notices.size(), 1u);
  EXPECT_EQ(runner_notices[0], "MIDI In: more arrives than the interface can take; the excess is dropped");

  // Dropping what came while stopped ends, too.
  FloodIn endless(clock, 1'000'000);
  RealtimeRunner stopped(clock, &out, &endless, {});
  stopped.DropPendingInput();
  EXPECT_LE(endless.poll_times.size(), MpuCore::FIFO_SIZE / 1024 + 1);
}

// MIDI In bytes handed over by an endpoint, waiting to be polled.
class Queue final : public MidiIn {
 public:
  size_t Poll(MidiInByte* buf, size_t max) override {
    std::lock_guard<std::mutex> g(m);
    size_t n = 0;
    while (n < max && !bytes.empty()) {
      buf[n++] = MidiInByte{bytes.front(), 0};
      bytes.erase(bytes.begin());
    }
    return n;
  }
  void Add(std::vector<uint8_t> b) {
    std::lock_guard<std::mutex> g(m);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  bool Empty() {
    std::lock_guard<std::mutex> g(m);
    return bytes.empty();
  }
  std::mutex m;
  std::vector<uint8_t> bytes;
};

TEST(RealtimeRunner, MidiInThatArrivesWhileStoppedIsDropped) {
  JumpingClock clock;
  Capture out;
  Queue in;
  RealtimeRunner runner(clock, &out, &in, {});
  ASSERT_TRUE(runner.Start(false));
  runner.Stop();
  in.Add({0x90, 60, 100});  // while a shell runs, say
  runner.DropPendingInput();
  EXPECT_TRUE(in.Empty());
  ASSERT_TRUE(runner.Start(false));
  in.Add({0x90, 62, 100});  // after the restart: passed through as usual
  while (!in.Empty()) std::this_thread::yield();
  WaitTicks(runner, runner.Ticks() + 2);
  runner.Stop();
  std::vector<std::vector<uint8_t>> notes;
  for (const Capture::Sent& sent : out.sent) {
    if (!sent.bytes.empty() && sent.bytes[0] == 0x90) notes.push_back(sent.bytes);
  }
  EXPECT_EQ(notes, (std::vector<std::vector<uint8_t>>{{0x90, 62, 100}}));
}

}  // namespace
}  // namespace quav
