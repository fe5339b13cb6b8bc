// A dense song rendered whole and from its middle, compared by checksum with
// the render recorded before the driver, the interface model and the
// virtual runner were tuned for speed: every MIDI Out byte, its tick and its
// microsecond must stay exactly as they were. (Recorded again when a key
// struck anew at the tick it ends began to send its note-off first: the
// same messages, only those pairs in the other order.)
#include <gtest/gtest.h>

#include <cstdint>

#include "playback_fixture.h"

namespace quav::test {
namespace {

using RenderGolden = PlaybackTest;

constexpr int SONG_TRACKS = 24;  // more than the interface's eight play tracks
constexpr uint16_t SONG_EVENTS = 400;

// Chords across tracks, overlapping notes of several lengths, controllers,
// patches and pitch bend; tracks start a few ticks apart.
void BuildDenseSong() {
  for (int k = 0; k < SONG_TRACKS; ++k) {
    Track& t = tracks[k];
    Event* ev = AllocStream(t.stream, SONG_EVENTS);
    ASSERT_NE(ev, nullptr);
    auto ch = static_cast<uint8_t>(k % 16);
    for (uint16_t i = 0; i < SONG_EVENTS; ++i) {
      uint32_t time = i * 12u + static_cast<uint32_t>(k % 3) * (i % 4 == 0 ? 0u : 5u);
      auto v = static_cast<uint8_t>((i * 7 + k) % 128);
      switch (i % 10) {
        case 2: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xB0 | ch), 7, v); break;
        case 5: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xE0 | ch), 0, v); break;
        case 9: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xC0 | ch), v); break;
        default:
          ev[i] = MakeEvent(time, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(30 + (i + k) % 70),
                            static_cast<uint8_t>(1 + v % 127), static_cast<uint16_t>(3 + (i * 13 + k) % 200));
      }
    }
    t.flags = 0;
  }
  ComputeSongEnd();
  for (uint32_t t = 240; t < song_end; t += 360) {
    ASSERT_TRUE(InsertTempoChange(t, static_cast<int>(60 + t / 120 % 150), false));
  }
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(11, 7, 3));
}

// FNV-1a over every message (tick, microseconds, bytes) and how the run ended.
uint64_t Checksum(const RenderResult& r) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h ^= (x >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  for (const RenderedMessage& m : r.messages) {
    mix(m.tick, 4);
    mix(static_cast<uint64_t>(m.usec), 8);
    mix(m.length, 4);
    for (uint8_t b : r.Bytes(m)) mix(b, 1);
  }
  mix(r.end_tick, 4);
  mix(r.all_end, 1);
  return h;
}

TEST_F(RenderGolden, DenseSongRendersAsRecorded) {
  HeapSetCompactEveryAlloc(false);
  BuildDenseSong();
  struct Case {
    uint32_t from;
    bool midi_clock_out;
    size_t messages;
    uint64_t checksum;
  };
  const Case cases[] = {
      {0, false, 16322, 9195776444032296414ull},
      {0, true, 17320, 3680467548466085140ull},
      {2400, true, 8680, 11529751508162057473ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    RenderOptions options;
    options.from = c.from;
    options.midi_clock_out = c.midi_clock_out;
    RenderResult r;
    ASSERT_TRUE(RenderSong(options, &r));
    EXPECT_TRUE(r.all_end);
    EXPECT_EQ(r.messages.size(), c.messages);
    EXPECT_EQ(Checksum(r), c.checksum);
  }
}

}  // namespace
}  // namespace quav::test
