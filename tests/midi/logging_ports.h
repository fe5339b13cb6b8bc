// The software interface behind a port wrapper that logs every byte the host
// writes (commands and data, in order), for tests of what the program sends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mpu401/mpu_ports.h"
#include "platform/mpu401/virtual_runner.h"

namespace quav {

class LoggingPorts final : public MpuPorts {
 public:
  explicit LoggingPorts(VirtualRunner& r) : runner_(r) {}
  uint8_t ReadStatus() override { return runner_.ReadStatus(); }
  uint8_t ReadData() override { return runner_.ReadData(); }
  void WriteData(uint8_t b) override {
    log.push_back(b);
    runner_.WriteData(b);
  }
  void WriteCommand(uint8_t c) override {
    log.push_back(c);
    runner_.WriteCommand(c);
  }
  InterruptHandler SetVector(InterruptHandler h) override { return runner_.SetVector(h); }
  void SetLineMasked(bool m) override { runner_.SetLineMasked(m); }
  void IrqLock() override { runner_.IrqLock(); }
  void IrqUnlock() override { runner_.IrqUnlock(); }
  void SetReplyPort(uint8_t port) override { runner_.SetReplyPort(port); }

  std::vector<uint8_t> log;

 private:
  VirtualRunner& runner_;
};

}  // namespace quav
