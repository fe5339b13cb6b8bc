#include "platform/mpu401/virtual_runner.h"

#include <climits>

namespace quav {
namespace {
// An interrupt handler that leaves the line up is called again at most this
// often before the runner moves on (a handler that does not drain the
// interface must not hang the test).
constexpr int MAX_DELIVERIES = 64;
}  // namespace

VirtualRunner::VirtualRunner(const MpuCoreOptions& options) : core_(*this, options) {
  SetStatusCell(core_.StatusCell());
  Reanchor();
}

void VirtualRunner::Reanchor() {
  clock_.Anchor(clock_.LastDeadline(), core_.TicksPerMinuteX64());
  rate_generation_ = core_.RateGeneration();
}

// Port accesses made without the lock behave as if the lock were taken and
// released around them, so a byte they make readable interrupts at once.
uint8_t VirtualRunner::ReadStatus() { return core_.ReadStatus(); }

uint8_t VirtualRunner::ReadData() {
  uint8_t b = core_.ReadData();
  DeliverIfUnlocked();
  return b;
}

void VirtualRunner::WriteData(uint8_t b) {
  core_.WriteData(b);
  DeliverIfUnlocked();
}

void VirtualRunner::WriteCommand(uint8_t cmd) {
  core_.WriteCommand(cmd);
  DeliverIfUnlocked();
}

MpuPorts::InterruptHandler VirtualRunner::SetVector(InterruptHandler handler) {
  InterruptHandler old = vector_;
  vector_ = handler;
  return old;
}

void VirtualRunner::SetLineMasked(bool masked) {
  IrqLock();
  masked_ = masked;
  IrqUnlock();
}

// Called holding the lock (depth 1): the handler runs as interrupt time.
void VirtualRunner::Deliver() {
  for (int i = 0; i < MAX_DELIVERIES && vector_ && !masked_ && core_.IrqLine(); ++i) vector_();
}

int64_t VirtualRunner::NextTickNs() {
  if (core_.RateGeneration() != rate_generation_) Reanchor();
  if (core_.ExternalClock()) return core_.NextExternalTickNs();
  return clock_.NextDeadline();
}

void VirtualRunner::RunTick() {
  IrqLock();
  ++ticks_;
  clock_.Advance();
  core_.Tick();
  IrqUnlock();
}

void VirtualRunner::AdvanceNs(int64_t ns) {
  int64_t until = now_ns_ + ns;
  for (int64_t next = NextTickNs(); next <= until; next = NextTickNs()) {
    if (next > now_ns_) now_ns_ = next;
    RunTick();
  }
  now_ns_ = until;
}

void VirtualRunner::AdvanceTicks(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    int64_t next = NextTickNs();
    if (next == INT64_MAX) return;  // MIDI clock source and no clock received
    if (next > now_ns_) now_ns_ = next;
    RunTick();
  }
}

void VirtualRunner::MidiIn(const uint8_t* bytes, size_t n) {
  IrqLock();
  for (size_t i = 0; i < n; ++i) core_.MidiInByte(bytes[i], now_ns_);
  IrqUnlock();
}

void VirtualRunner::MidiOut(const uint8_t* bytes, int n, int port) {
  for (int i = 0; i < n; ++i) out_.push_back({bytes[i], ticks_, now_ns_, messages_, static_cast<uint8_t>(port)});
  ++messages_;
}

std::vector<uint8_t> VirtualRunner::OutBytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(out_.size());
  for (const MidiOutByte& b : out_) bytes.push_back(b.byte);
  return bytes;
}

}  // namespace quav
