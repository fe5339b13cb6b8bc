// The software MPU-401 on wall-clock time.
//
// One thread sleeps to each tick's absolute deadline (computed from the
// intended time, never from the last wake-up), runs the tick and then the
// interrupt handler, holding the IRQ lock. MIDI Out goes to a MidiOut
// stamped with the intended time; MIDI In is polled at every wake-up (at
// least every millisecond while an input is attached), at most
// INPUT_PASS_BYTES a pass and never holding the IRQ lock. What arrives faster
// than MIDI's wire rate, beyond one burst of the interface's buffer, is
// dropped with one notice per flood, so a source that never runs dry cannot
// starve the foreground.
//
// The IRQ lock is a mutex with a per-thread nesting count. The model is only
// touched while it is held, so it is also what keeps the runner thread and
// the foreground apart. When the foreground releases the last level and the
// line is up, the pending interrupt is delivered right there, still holding
// the lock, as the hardware would interrupt the foreground.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/midiport/midi_port.h"
#include "platform/mpu401/mpu_core.h"
#include "platform/mpu401/mpu_ports.h"
#include "platform/mpu401/tick_clock.h"

namespace quav {

// The runner's time: CLOCK_MONOTONIC nanoseconds and an absolute sleep.
class RunnerClock {
 public:
  virtual ~RunnerClock() = default;
  virtual int64_t NowNs() = 0;
  virtual void SleepUntilNs(int64_t deadline_ns) = 0;
};
// clock_gettime / clock_nanosleep(TIMER_ABSTIME) on CLOCK_MONOTONIC.
RunnerClock& MonotonicClock();

class RealtimeRunner final : public MpuPorts, private MpuMidiOut {
 public:
  // out and in may be null (nothing attached); they must outlive the runner.
  RealtimeRunner(RunnerClock& clock, quav::MidiOut* out, quav::MidiIn* in,
                 const MpuCoreOptions& options = {});
  ~RealtimeRunner() override;

  // Starts the thread; asks for SCHED_FIFO when want_fifo (quietly going on
  // without it where it is not allowed). Returns false if no thread started.
  bool Start(bool want_fifo);
  void Stop();
  // While stopped: throws away what MIDI In delivered meanwhile (at most
  // one burst of the interface's buffer from a source that never runs dry).
  void DropPendingInput();
  bool RunningFifo() const { return fifo_; }

  uint8_t ReadStatus() override;
  uint8_t ReadData() override;
  void WriteData(uint8_t b) override;
  void WriteCommand(uint8_t cmd) override;
  InterruptHandler SetVector(InterruptHandler handler) override;
  void SetLineMasked(bool masked) override;
  void IrqLock() override;
  void IrqUnlock() override;
  void SetReplyPort(uint8_t port) override;
  void UseOutPorts(uint16_t ports) override;

  // Ticks run so far (any thread).
  uint64_t Ticks() const { return ticks_.load(std::memory_order_relaxed); }

 private:
  void MidiOut(const uint8_t* bytes, int n, int port) override;
  void Bell() override;
  void Run();
  void Deliver();
  // Takes what may pass from MIDI In into in_buf_; returns how many bytes.
  size_t PollInput(int64_t now_ns);

  RunnerClock& clock_;
  quav::MidiOut* out_;
  quav::MidiIn* in_;
  MpuCore core_;
  TickClock ticks_clock_;
  uint32_t rate_generation_ = 0;

  std::mutex irq_mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // touched only by the owner
  InterruptHandler vector_ = nullptr;
  bool masked_ = true;
  // While the runner thread runs a tick: the time its output is meant for.
  bool in_tick_ = false;
  int64_t tick_time_ns_ = 0;

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ticks_{0};
  bool fifo_ = false;

  // MIDI In, touched only by the runner thread.
  static constexpr size_t INPUT_PASS_BYTES = 1024;
  MidiInByte in_buf_[INPUT_PASS_BYTES];
  int64_t in_allowance_;  // bytes times 1e9 that may still pass
  int64_t in_last_ns_ = 0;
  bool in_flood_told_ = false;
};

}  // namespace quav
