// The software MPU-401 on virtual time, for tests and offline rendering.
//
// Time moves only when the caller says so. The interrupt handler runs inline:
// after each tick, after each port access made without the IRQ lock, and
// when the last IRQ lock is released. Every MIDI Out byte is recorded with
// the tick count and the virtual nanosecond at which it left. Fully
// deterministic; single-threaded (the foreground and "interrupt time" are the
// same thread here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/mpu401/mpu_core.h"
#include "platform/mpu401/mpu_ports.h"
#include "platform/mpu401/tick_clock.h"

namespace quav {

struct MidiOutByte {
  uint8_t byte;
  uint64_t tick;     // clock ticks run since the runner was made
  int64_t time_ns;   // virtual time
  uint32_t message;  // index of the message the byte belongs to
  uint8_t port;      // MIDI Out port 0-15
};

class VirtualRunner final : public MpuPorts, private MpuMidiOut {
 public:
  explicit VirtualRunner(const MpuCoreOptions& options = {});

  uint8_t ReadStatus() override;
  uint8_t ReadData() override;
  void WriteData(uint8_t b) override;
  void WriteCommand(uint8_t cmd) override;
  InterruptHandler SetVector(InterruptHandler handler) override;
  void SetLineMasked(bool masked) override;
  void SetReplyPort(uint8_t port) override { core_.SetReplyPort(port); }
  // Kept as an endpoint keeps the ports it has made: they add up.
  void UseOutPorts(uint16_t ports) override { out_ports_ = static_cast<uint16_t>(out_ports_ | ports); }
  void IrqLock() override { ++depth_; }
  void IrqUnlock() override {
    if (depth_ == 1) Deliver();
    if (depth_ > 0) --depth_;
  }

  // Runs every tick whose deadline is at or before now + ns.
  void AdvanceNs(int64_t ns);
  // Runs exactly n ticks, moving time to each one's deadline.
  void AdvanceTicks(uint64_t n);
  // Bytes arriving on MIDI In now.
  void MidiIn(std::initializer_list<uint8_t> bytes) { MidiIn(bytes.begin(), bytes.size()); }
  void MidiIn(const uint8_t* bytes, size_t n);

  int64_t NowNs() const { return now_ns_; }
  uint64_t Ticks() const { return ticks_; }
  const std::vector<MidiOutByte>& Out() const { return out_; }
  std::vector<uint8_t> OutBytes() const;
  void ClearOut() { out_.clear(); }
  // MIDI Out (and the bell) go straight to out as they leave, in place of
  // the runner's own record (Out() and Bells() stay as they are meanwhile);
  // out reads the time from Ticks() and NowNs(). nullptr: back to the record.
  void SetMidiOut(MpuMidiOut* out) {
    core_.SetMidiOut(out ? *out : *this);
    ++messages_;  // no message recorded later shares an index with one before
  }
  uint32_t Bells() const { return bells_; }
  // The MIDI Out ports announced so far (bit n = port n).
  uint16_t OutPortsMade() const { return out_ports_; }
  MpuCore& Core() { return core_; }

 private:
  void MidiOut(const uint8_t* bytes, int n, int port) override;
  void Bell() override { ++bells_; }
  void RunTick();
  void Deliver();
  // After a port access made without the lock: as if the lock had been
  // taken and released around it.
  void DeliverIfUnlocked() {
    if (depth_ != 0) return;
    ++depth_;
    Deliver();
    if (depth_ > 0) --depth_;
  }
  void Reanchor();
  int64_t NextTickNs();

  MpuCore core_;
  TickClock clock_;
  uint32_t rate_generation_ = 0;
  InterruptHandler vector_ = nullptr;
  bool masked_ = true;
  int depth_ = 0;
  int64_t now_ns_ = 0;
  uint64_t ticks_ = 0;
  uint32_t messages_ = 0;
  uint32_t bells_ = 0;
  uint16_t out_ports_ = 1;  // port 0 always exists
  std::vector<MidiOutByte> out_;
};

}  // namespace quav
