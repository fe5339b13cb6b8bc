// The render's two output forms: timed text and a type-0 Standard MIDI File.
#include <gtest/gtest.h>

#include <algorithm>

#include "playback_fixture.h"

namespace quav::test {
namespace {

using RenderOutput = PlaybackTest;

TEST_F(RenderOutput, TextHasOneLinePerMessageWithTickAndMicroseconds) {
  Add(0, Note(0, 60, 60));
  Add(1, MakeEvent(30, 0xB1, 7, 90));
  auto r = Render();
  EXPECT_EQ(RenderText(r),
            "# tick usec bytes\n"
            "0 0 FA\n"
            "0 0 90 3C 64\n"
            "30 150000 B1 07 5A\n"
            "60 300000 90 3C 00\n"
            "60 300000 FC\n");
}

TEST_F(RenderOutput, TracksPlayOnTheirPortsWithTheSameBytesAsOnOnePort) {
  // Tracks 1 and 9 share an interface channel, so the second note's status
  // would run on from the first across the port change.
  Add(0, Note(0, 60, 20));
  Add(8, Note(10, 64, 20));
  Add(8, MakeEvent(40, 0xB0, 7, 90));
  auto one_port = Render();
  tracks[8].port = 1;  // Pt 2
  auto two_ports = Render();
  EXPECT_EQ(RenderText(two_ports),
            "# tick usec bytes\n"
            "0 0 FA\n"
            "0 0 90 3C 64\n"
            "10 50000 P2 90 40 64\n"
            "20 100000 90 3C 00\n"
            "30 150000 P2 90 40 00\n"
            "40 200000 P2 B0 07 5A\n"
            "40 200000 FC\n");
  EXPECT_EQ(one_port.bytes, two_ports.bytes);
  for (const RenderedMessage& m : one_port.messages) EXPECT_EQ(m.port, 0);
}

TEST_F(RenderOutput, MidiClockIsPartOfWhatTheInterfaceSends) {
  Add(0, Note(0, 60, 10));
  ComputeSongEnd();
  RenderOptions options;  // the interface's default: MIDI clock on MIDI Out
  RenderResult r;
  ASSERT_TRUE(RenderSong(options, &r));
  int clocks = 0;
  for (const RenderedMessage& m : r.messages) clocks += r.Bytes(m) == Bytes{0xF8};
  EXPECT_EQ(clocks, 3);  // at play start, ticks 5 and 10
}

TEST_F(RenderOutput, SmfHoldsTheMapsAndTheMessagesFromTheStart) {
  ASSERT_TRUE(InsertTempoChange(600, 120, false));
  ASSERT_TRUE(InsertMeterChange(2, 3, 3));  // 3/8 from tick 480
  Add(0, Note(360, 60, 300));
  Add(0, MakeEvent(700, 0xC2, 5));
  auto r = Render(240);
  // From 240: tempo 100 and 4/4 at 0, the note at 120, 3/8 at 240, tempo
  // 120 at 360, the patch at 460, the note's end at 420.
  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // 600000 us a quarter
                 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,
                 0x78, 0x90, 60, 100,
                 0x78, 0xFF, 0x58, 0x04, 3, 3, 12, 8,
                 0x78, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000
                 0x3C, 0x90, 60, 0,
                 0x28, 0xC2, 5,
                 0x00, 0xFF, 0x2F, 0x00};
  Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120,
                    'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
  expected.insert(expected.end(), track.begin(), track.end());
  EXPECT_EQ(RenderSmf(r), expected);
}

TEST_F(RenderOutput, SmfTempoFollowsTheRelativeTempo) {
  tempo_offsets.current = 2;  // 2.00
  Add(0, Note(0, 60, 10));
  auto smf = RenderSmf(Render());
  // 300000 us a quarter at tempo 100 played twice as fast.
  Bytes tempo = {0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0};
  EXPECT_NE(std::search(smf.begin(), smf.end(), tempo.begin(), tempo.end()), smf.end());
}

}  // namespace
}  // namespace quav::test
