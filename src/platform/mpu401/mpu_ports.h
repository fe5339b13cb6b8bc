// The MPU-401's ports and interrupt line as the program's driver sees them.
//
// The driver (midi/mpu) reads and writes bytes through this interface and
// never learns whether a software model, a test double or nothing at all is
// behind it. Byte values and status bits are the interface's own:
// status bit 6 (0x40) set = cannot accept a byte now, bit 7 (0x80) set = no
// byte waiting.
//
// Threads: any port access may come from the foreground or from interrupt
// time. The IRQ lock is nestable per thread; while anyone holds it the
// interrupt stays pending and is delivered when the last holder releases it.
// The interrupt handler always runs holding the IRQ lock.
#pragma once

#include <cstdint>

namespace quav {

inline constexpr uint8_t MPU_STATUS_BUSY = 0x40;   // cannot accept a byte
inline constexpr uint8_t MPU_STATUS_EMPTY = 0x80;  // nothing to read

class MpuPorts {
 public:
  using InterruptHandler = void (*)();

  virtual ~MpuPorts() = default;

  virtual uint8_t ReadStatus() = 0;
  virtual uint8_t ReadData() = 0;
  virtual void WriteData(uint8_t b) = 0;
  virtual void WriteCommand(uint8_t cmd) = 0;

  // The interrupt vector: installs handler, returns the one it replaces.
  virtual InterruptHandler SetVector(InterruptHandler handler) = 0;
  // The line's bit in the interrupt controller's mask register (true = masked).
  virtual void SetLineMasked(bool masked) = 0;

  // The IRQ lock (nestable, counted per thread).
  virtual void IrqLock() = 0;
  virtual void IrqUnlock() = 0;

  // Beyond the hardware, for several MIDI Out ports behind one interface:
  // the port (0-15) of the track reply or want-to-send channel message
  // written next (with the IRQ lock held), and the ports a song about to play uses, so that an
  // endpoint can make them beforehand (foreground, bit n = port n).
  virtual void SetReplyPort(uint8_t) {}
  virtual void UseOutPorts(uint16_t) {}

  // Where the status byte can be read without calling ReadStatus, for an
  // interface whose status read is a plain look at memory it keeps current
  // (no lock, no side effect) and whose port calls all come from one thread;
  // nullptr when ReadStatus must be called. Fixed for the ports' lifetime.
  const uint8_t* StatusCell() const { return status_cell_; }

 protected:
  void SetStatusCell(const uint8_t* cell) { status_cell_ = cell; }

 private:
  const uint8_t* status_cell_ = nullptr;
};

// A PC without the card: nothing is ever readable and nothing is accepted,
// so every poll of the driver runs out and detection fails.
class AbsentMpuPorts final : public MpuPorts {
 public:
  uint8_t ReadStatus() override { return MPU_STATUS_BUSY | MPU_STATUS_EMPTY; }
  uint8_t ReadData() override { return 0xFF; }
  void WriteData(uint8_t) override {}
  void WriteCommand(uint8_t) override {}
  InterruptHandler SetVector(InterruptHandler handler) override {
    InterruptHandler old = vector_;
    vector_ = handler;
    return old;
  }
  void SetLineMasked(bool) override {}
  void IrqLock() override {}
  void IrqUnlock() override {}

 private:
  InterruptHandler vector_ = nullptr;
};

}  // namespace quav
