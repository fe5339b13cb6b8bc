// Fixture for the playback tests: a fresh heap whose blocks move on every
// allocation, an empty song (4/4, tempo 100), and a render through the
// software MPU-401 that keeps both what MIDI Out carried and every reply the
// engine wrote to the interface's data port.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi/playback.h"
#include "midi/render.h"
#include "midi/settings.h"
#include "platform/progstate.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav::test {

using Bytes = std::vector<uint8_t>;

struct Played {
  uint32_t tick;
  Bytes bytes;
  bool operator==(const Played&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Played& p) {
  os << "@" << p.tick << std::hex;
  for (uint8_t b : p.bytes) os << " " << int{b};
  return os << std::dec;
}

// One answer to a request (0xF0 + channel, or 0xF9), as written.
struct Reply {
  uint8_t request;
  uint32_t tick;  // song tick when it was written
  Bytes bytes;
};

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeapInit(250, 16384, 0), 1);
    HeapSetCompactEveryAlloc(true);
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    ResetTempoOffsets();
    realtime = RealtimeSettings{};
    option_o = option_r = false;
    chase_needed = false;
  }

  void TearDown() override {
    ClearTrackTable();
    FreeMeterMap();
    FreeTempoMap();
    realtime = RealtimeSettings{};
    option_o = option_r = false;
    HeapSetCompactEveryAlloc(false);
    HeapShutdown();
  }

  // Appends e to track k and makes the track play.
  Track& Add(int k, Event e) {
    Track& t = tracks[k];
    EXPECT_EQ(InsertEvent(t.stream, t.stream.count, e), 1);
    t.flags &= static_cast<uint8_t>(~TRACK_MUTED);
    return t;
  }
  static Event Note(uint32_t t, uint8_t key, uint16_t duration = 60, uint8_t velocity = 100,
                    uint8_t channel = 0) {
    return MakeEvent(t, static_cast<uint8_t>(0x90 | channel), key, velocity, duration);
  }

  RenderResult Render(uint32_t from = 0, uint32_t thru = RENDER_NO_END,
                      void (*send_bank)(int) = nullptr) {
    ComputeSongEnd();
    RenderOptions options;
    options.from = from;
    options.thru = thru;
    options.midi_clock_out = false;
    options.send_bank = send_bank;
    replies_.clear();
    options.tap = [this](RenderOptions::PortByte kind, uint8_t b, uint32_t tick) {
      if (kind == RenderOptions::PortByte::Read) {
        open_ = (b >= 0xF0 && b <= 0xF7) || b == 0xF9;
        if (open_) replies_.push_back({b, tick, {}});
      } else if (kind == RenderOptions::PortByte::Command) {
        open_ = false;
      } else if (open_) {
        replies_.back().bytes.push_back(b);
      }
    };
    RenderResult r;
    EXPECT_TRUE(RenderSong(options, &r));
    return r;
  }

  // The channel and system-exclusive messages MIDI Out carried (the song
  // position, start, stop and clocks left out).
  static std::vector<Played> Channel(const RenderResult& r) {
    std::vector<Played> out;
    for (const RenderedMessage& m : r.messages) {
      if (r.First(m) < 0xF8 && r.First(m) != 0xF2) out.push_back({m.tick, r.Bytes(m)});
    }
    return out;
  }

  // The replies to one request byte (0xF0 + channel or 0xF9), in order.
  std::vector<Reply> RepliesTo(uint8_t request) const {
    std::vector<Reply> out;
    for (const Reply& r : replies_) {
      if (r.request == request) out.push_back(r);
    }
    return out;
  }
  std::vector<Bytes> ReplyBytes(uint8_t request) const {
    std::vector<Bytes> out;
    for (const Reply& r : RepliesTo(request)) out.push_back(r.bytes);
    return out;
  }

  std::vector<Reply> replies_;
  bool open_ = false;
};

}  // namespace quav::test
