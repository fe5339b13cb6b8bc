// Shared set-up for the song tests: a fresh heap per test and a recorder of
// internal errors.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/report.h"
#include "song/heapmem.h"
#include "song/stream.h"

namespace quav::test {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

class SongTest : public ::testing::Test {
 protected:
  // 4 MiB: room for three full streams, as a merge of two full ones needs.
  static constexpr uint32_t ARENA_PARAGRAPHS = 4u * 1024 * 1024 / PARAGRAPH;

  void SetUp() override {
    Reports().clear();
    SetInternalErrorHook([](const char* module, int, const char* message) {
      Reports().push_back(std::string(module) + ":" + message);
    });
    ASSERT_EQ(HeapInit(250, ARENA_PARAGRAPHS, 0), 1);
  }
  void TearDown() override {
    HeapShutdown();
    SetInternalErrorHook(nullptr);
  }
};

// The events of a stream the test knows to be non-empty.
inline Event* EventsOf(const Stream& s) {
  Event* ev = StreamEvents(s);
  if (!ev) {
    ADD_FAILURE() << "stream has no block";
    std::abort();
  }
  return ev;
}

// Builds a stream from times; data1 tags each event with its position in the
// list so tests can follow events through merges and shifts.
inline Stream MakeStream(std::initializer_list<uint32_t> times, uint8_t status = 0x90) {
  Stream s;
  uint8_t tag = 0;
  for (uint32_t t : times) {
    EXPECT_EQ(InsertEvent(s, s.count, MakeEvent(t, status, tag++)), 1);
  }
  return s;
}

struct TimeTag {
  uint32_t time;
  uint8_t status;
  uint8_t tag;
  bool operator==(const TimeTag&) const = default;
};

inline std::vector<TimeTag> Contents(const Stream& s) {
  std::vector<TimeTag> out;
  const Event* ev = StreamEvents(s);
  for (uint32_t i = 0; i < s.count; ++i) out.push_back({ev[i].time(), ev[i].status, ev[i].data1});
  return out;
}

inline void PrintTo(const TimeTag& t, std::ostream* os) {
  *os << "{" << t.time << ", 0x" << std::hex << int{t.status} << std::dec << ", " << int{t.tag} << "}";
}

}  // namespace quav::test
