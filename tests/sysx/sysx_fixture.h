// The librarian's tests: the toolkit on the fake terminal, the driver on
// the software MPU-401 in virtual time with the librarian's receive buffer
// as its system-exclusive receiver, the slots empty.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "midi/mpu.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/progstate.h"
#include "song/sysx_slots.h"
#include "sysx/sysx.h"
#include "ui/ui_fixture.h"

namespace quav {

using Bytes = std::vector<uint8_t>;

class LibrarianTest : public UiTest {
 public:
  static LibrarianTest* self;  // for the instrument callback

  void SetUp() override {
    UiTest::SetUp();
    self = this;
    EmptySlots();
    ResetLibrarian();
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    MpuReceivers receivers;
    receivers.sysex_byte = SysexByteReceived;
    SetMpuReceivers(receivers);
    ASSERT_TRUE(MpuDetect());
    mpu_present = true;
    runner.ClearOut();
  }
  void TearDown() override {
    FreeSlots();
    ResetLibrarian();
    MpuRemove();
    SetMpuReceivers(MpuReceivers{});
    SetMpuPorts(nullptr);
    mpu_present = false;
    UiTest::TearDown();
  }
  void Fill(int n, const Bytes& bytes) {
    SysxSlot& s = sysx_slots[static_cast<size_t>(n)];
    s.data = AllocHandle(static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(s.data, NULL_HANDLE);
    std::memcpy(HandlePtr(s.data), bytes.data(), bytes.size());
    s.byte_count = static_cast<uint16_t>(bytes.size());
  }
  static Bytes SlotBytes(int n) {
    const SysxSlot& s = sysx_slots[static_cast<size_t>(n)];
    if (!s.byte_count) return {};
    const auto* p = static_cast<const uint8_t*>(HandlePtr(s.data));
    return Bytes(p, p + s.byte_count);
  }
  // What the user does while the dump comes in: the instrument sends
  // `incoming`, time passes, the user presses a key.
  static int Instrument(uint32_t (*received)()) {
    self->runner.MidiIn(self->incoming.data(), self->incoming.size());
    self->runner.AdvanceNs(int64_t{1000000} * (1000 + static_cast<int64_t>(self->incoming.size()) / 3));
    self->count_seen = received();
    return 1;
  }
  bool ErrorShown(const char* text) const {
    for (const Snapshot& s : snapshots) {
      for (const std::string& row : s.rows)
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  VirtualRunner runner;
  Bytes incoming;
  uint32_t count_seen = 0;
};
inline LibrarianTest* LibrarianTest::self = nullptr;

}  // namespace quav
