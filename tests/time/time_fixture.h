// Fixture for the musical-time tests: a fresh heap whose blocks move on every
// allocation (so stale map addresses show up), captured interface commands
// and status refreshes, and the song defaults (4/4, tempo 100, 30 fps).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report.h"
#include "song/heapmem.h"
#include "song/status_hook.h"
#include "time/meter.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav::test {

struct SentCommand {
  uint8_t cmd;
  std::vector<uint8_t> data;
  bool operator==(const SentCommand&) const = default;
};

inline std::vector<SentCommand> sent;
inline std::vector<uint8_t> status_refreshes;
inline std::vector<std::string> internal_errors;

inline std::ostream& operator<<(std::ostream& os, const SentCommand& c) {
  os << std::hex << "0x" << int{c.cmd};
  for (uint8_t b : c.data) os << " " << int{b};
  return os << std::dec;
}

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeapInit(250, 4096, 0), 1);
    HeapSetCompactEveryAlloc(true);
    // A freed block below the maps leaves a gap, so the next allocation
    // compacts and moves them.
    spacer_ = AllocHandle(256);
    sent.clear();
    status_refreshes.clear();
    internal_errors.clear();
    SetMpuSendHook([](uint8_t cmd, const uint8_t* d, int n) {
      sent.push_back({cmd, std::vector<uint8_t>(d, d + n)});
      return true;
    });
    SetRefreshStatusHook([](uint8_t bits, bool) { status_refreshes.push_back(bits); });
    SetInternalErrorHook([](const char* module, int, const char* message) {
      internal_errors.push_back(std::string(module) + ": " + message);
    });
    ClearMetronomeCache();
    ClearTempoCache();
    ResetTempoOffsets();
    SetFrameRate(30);
    ASSERT_TRUE(CreateMeterMap(4, 2, true));
    ASSERT_TRUE(CreateTempoMap(100, true));
    FreeHandle(spacer_);
    sent.clear();
    status_refreshes.clear();
  }

  void TearDown() override {
    FreeMeterMap();
    FreeTempoMap();
    SetTimeFormat(TIME_MBT);
    SetFrameRate(30);
    SetMpuSendHook(nullptr);
    SetRefreshStatusHook(nullptr);
    SetInternalErrorHook(nullptr);
    HeapSetCompactEveryAlloc(false);
    HeapShutdown();
  }

  Handle spacer_ = NULL_HANDLE;
};

}  // namespace quav::test
