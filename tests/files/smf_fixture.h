// Shared pieces of the MIDI file tests: a song set-up (heap, track table,
// default maps) per test, and a builder of MIDI file bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/smf_song.h"
#include "platform/report.h"
#include "song/comments.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav::test {

inline std::vector<std::string>& InternalErrors() {
  static std::vector<std::string> errors;
  return errors;
}

class SmfSongTest : public ::testing::Test {
 protected:
  static constexpr uint32_t ARENA_PARAGRAPHS = 32u * 1024 * 1024 / PARAGRAPH;

  void SetUp() override {
    InternalErrors().clear();
    SetInternalErrorHook([](const char* module, int, const char* message) {
      InternalErrors().push_back(std::string(module) + ":" + message);
    });
    ASSERT_EQ(HeapInit(250, ARENA_PARAGRAPHS, 0), 1);
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    SongClearSlots();
    SongSetKeySignature(0);
  }
  void TearDown() override {
    EXPECT_TRUE(InternalErrors().empty()) << InternalErrors().front();
    ClearTrackTable();
    SongClearSlots();  // the slots' blocks live in the heap
    comments = Comments{};  // so does the comments block an import may set
    FreeMeterMap();
    FreeTempoMap();
    HeapShutdown();
    SetInternalErrorHook(nullptr);
  }
};

// Bytes of one MTrk body, built message by message with delta times.
class Trk {
 public:
  Trk& Delta(uint32_t d) {
    uint8_t tmp[5];
    int n = 0;
    do {
      tmp[n++] = static_cast<uint8_t>(d & 0x7F);
      d >>= 7;
    } while (d);
    while (n-- > 1) b_.push_back(tmp[n] | 0x80);
    b_.push_back(tmp[0]);
    return *this;
  }
  // A message after delta d: any bytes, written as given (so running status
  // and damaged data can be built too).
  Trk& Msg(uint32_t d, std::initializer_list<uint8_t> bytes) {
    Delta(d);
    b_.insert(b_.end(), bytes);
    return *this;
  }
  Trk& On(uint32_t d, int ch, int key, int vel = 100) {
    return Msg(d, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key), static_cast<uint8_t>(vel)});
  }
  Trk& Off(uint32_t d, int ch, int key) {
    return Msg(d, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 64});
  }
  Trk& Meta(uint32_t d, uint8_t type, std::vector<uint8_t> data) {
    Delta(d);
    b_.push_back(0xFF);
    b_.push_back(type);
    Delta(static_cast<uint32_t>(data.size()));
    b_.insert(b_.end(), data.begin(), data.end());
    return *this;
  }
  Trk& Name(const std::string& s) { return Meta(0, 0x03, std::vector<uint8_t>(s.begin(), s.end())); }
  Trk& Tempo(uint32_t d, uint32_t usec) {
    return Meta(d, 0x51, {static_cast<uint8_t>(usec >> 16), static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)});
  }
  Trk& Sysex(uint32_t d, uint8_t status, std::vector<uint8_t> payload) {
    Delta(d);
    b_.push_back(status);
    Delta(static_cast<uint32_t>(payload.size()));
    b_.insert(b_.end(), payload.begin(), payload.end());
    return *this;
  }
  Trk& End(uint32_t d = 0) { return Meta(d, 0x2F, {}); }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

inline void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// A whole file; ntrks -1 writes the true track count.
inline std::vector<uint8_t> Smf(int format, uint16_t division, const std::vector<Trk>& tracks, int ntrks = -1) {
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format)};
  const int n = ntrks < 0 ? static_cast<int>(tracks.size()) : ntrks;
  f.push_back(static_cast<uint8_t>(n >> 8));
  f.push_back(static_cast<uint8_t>(n));
  f.push_back(static_cast<uint8_t>(division >> 8));
  f.push_back(static_cast<uint8_t>(division));
  for (const Trk& t : tracks) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    PutBe32(f, static_cast<uint32_t>(t.bytes().size()));
    f.insert(f.end(), t.bytes().begin(), t.bytes().end());
  }
  return f;
}

}  // namespace quav::test
