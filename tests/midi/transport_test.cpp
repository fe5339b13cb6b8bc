// Starting and stopping playback on the software MPU-401: the song
// position, the song end, the auto-shuttle, the MIDI clock stand-by and the
// controller reset, the controller search-back, and the render that must
// send what play sends.
#include <gtest/gtest.h>

#include "midi/render.h"
#include "midi/transport_fixture.h"

namespace quav::test {
namespace {

using Transport = TransportTest;

TEST_F(Transport, StartAtTick100SendsPosition3AndPlaysFrom90) {
  Add(0, Note(120, 60));
  now = 100;
  PlayCommand();
  uint64_t start = runner.Ticks();
  EXPECT_TRUE(playing);
  EXPECT_EQ(now, 90u);
  Run(40);
  EXPECT_EQ(OutWithoutClocks(), (Bytes{0xF2, 0x03, 0x00, 0xFB, 0x90, 60, 100}))
      << "position, MIDI Continue, the note";
  std::vector<Sent> notes = ChannelOut();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].tick - start, 30u) << "tick 120 is 30 ticks after 90";
}

// Ports come into use only at a start: Pt cannot change while the song
// runs. A muted track's port is made too, as it may be unmuted while
// playing; an empty track's is not.
TEST_F(Transport, EachStartMakesThePortsOfTheTracksWithEvents) {
  Add(0, Note(0, 60));
  Add(1, Note(120, 62)).flags |= TRACK_MUTED;
  tracks[1].port = 2;
  tracks[2].port = 4;
  Add(3, Note(240, 64)).port = 15;
  PlayCommand();
  EXPECT_EQ(runner.OutPortsMade(), 0b1000'0000'0000'0101);
  Run(10);
  PlayCommand();
  ASSERT_FALSE(playing);
  tracks[3].port = 7;
  PlayCommand();
  EXPECT_EQ(runner.OutPortsMade(), 0b1000'0000'1000'0101);
  Run(300);
  std::vector<std::pair<uint8_t, uint8_t>> notes;  // port, key (on and off)
  for (const MidiOutByte& b : runner.Out()) {
    if (b.byte == 64) notes.emplace_back(b.port, b.byte);
  }
  EXPECT_EQ(notes, (std::vector<std::pair<uint8_t, uint8_t>>{{7, 64}, {7, 64}}));
}

TEST_F(Transport, StartPastTheSongEndStartsAtZero) {
  Add(0, Note(0, 60));
  Add(0, Note(60, 62));
  now = 500;
  PlayCommand();
  EXPECT_EQ(now, 0u);
  Run(2);
  EXPECT_EQ(OutWithoutClocks(), (Bytes{0xF2, 0x00, 0x00, 0xFA, 0x90, 60, 100}));
}

TEST_F(Transport, AutoShuttleAfterAStop) {
  struct Case {
    const char* name;
    uint8_t flags;
    uint32_t x, y;
    bool by_user;        // stopped with Play; otherwise the stop time stops it
    uint32_t now_after;  // Now right after the stop
    bool restarted;
  };
  const Case cases[] = {
      {"Rewind returns to X", SHUTTLE_REWIND, 240, 0xFFFFFF, true, 240, false},
      {"Stop without Rewind stops at Y", SHUTTLE_STOP, 0, 200, false, 200, false},
      {"a user's stop past Y goes back to Y", SHUTTLE_STOP, 0, 50, true, 50, false},
      {"Rewind, Stop and Restart play again from X", SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART,
       60, 200, false, 60, true},
  };
  Add(0, Note(120, 60, 10));
  Add(0, Note(2000, 64));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shuttle_flags = c.flags;
    shuttle_rewind_time = c.x;
    shuttle_stop_time = c.y;
    SetNow(0);
    PlayCommand();
    if (c.by_user) {
      Run(100);
      PlayCommand();
    } else {
      while (now < c.y) Step();
      PlaybackPeriodicJob();
    }
    EXPECT_EQ(now, c.now_after);
    EXPECT_EQ(playing.load(), c.restarted);
    if (c.restarted) {
      // From the standby state prepared at X: tick 120 sounds 60 ticks on.
      runner.ClearOut();
      uint64_t start = runner.Ticks();
      Run(70);
      std::vector<Sent> out = ChannelOut();
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out[0].bytes, (Bytes{0x90, 60, 100}));
      EXPECT_EQ(out[0].tick - start, 60u);
      PlayCommand();
    }
    runner.ClearOut();
  }
}

TEST_F(Transport, MidiClockStandBy) {
  struct Case {
    const char* name;
    Bytes in;            // MIDI In while standing by
    uint32_t now_after;  // Now when play begins
    uint8_t first_key;   // the first note heard on the first clocks
  };
  const Case cases[] = {
      {"Song Position Pointer then Continue", {0xF2, 0x08, 0x00, 0xFB}, 240, 64},
      {"Start plays from 0", {0xF2, 0x08, 0x00, 0xFA}, 0, 60},
  };
  Add(0, Note(0, 60, 10));
  Add(0, Note(250, 64, 10));
  realtime.clock_source = CLOCK_MIDI;
  ASSERT_TRUE(MpuCommand(0x82));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetNow(120);
    midi_in.clear();
    InAfter(3, Bytes(c.in.begin(), c.in.end() - 1));
    InAfter(6, {c.in.back()});
    PlayCommand();
    EXPECT_TRUE(playing);
    EXPECT_EQ(now, c.now_after);
    EXPECT_EQ(messages.front(), "\aStanding by for MIDI Start or Continue...");
    runner.ClearOut();
    for (int i = 0; i < 6; ++i) InAfter(1 + 5 * i, {0xF8});  // six MIDI clocks: 30 ticks
    Run(40);
    std::vector<Sent> out = ChannelOut();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].bytes[1], c.first_key);
    InAfter(1, {0xFC});  // MIDI Stop ends it through the periodic job
    Run(2);
    PlaybackPeriodicJob();
    EXPECT_FALSE(playing);
    messages.clear();
  }
}

// A sequencer that sends its first clock right behind the Continue: the
// interface starts at once, and what it plays first must already come from
// the song position, not from the start of the song.
TEST_F(Transport, ContinueWithAClockRightBehindItPlaysFromThePosition) {
  Add(0, Note(0, 60, 10));
  Add(0, Note(250, 64, 10));
  realtime.clock_source = CLOCK_MIDI;
  ASSERT_TRUE(MpuCommand(0x82));
  SetNow(120);
  midi_in.clear();
  InAfter(3, {0xF2, 0x08, 0x00});
  InAfter(6, {0xFB, 0xF8});
  PlayCommand();
  EXPECT_TRUE(playing);
  EXPECT_EQ(now, 240u);
  for (int i = 0; i < 6; ++i) InAfter(1 + 5 * i, {0xF8});
  Run(40);
  std::vector<Sent> out = ChannelOut();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].bytes, (Bytes{0x90, 64, 100}));
  for (const Sent& s : out) EXPECT_NE(s.bytes[1], 60) << "a note from the start of the song";
  InAfter(1, {0xFC});
  Run(2);
  PlaybackPeriodicJob();
  EXPECT_FALSE(playing);
}

TEST_F(Transport, KeyWhileStandingByCancels) {
  Add(0, Note(0, 60));
  realtime.clock_source = CLOCK_MIDI;
  key_at = steps + 5;
  EXPECT_FALSE(StartPlayback(false));
  EXPECT_FALSE(playing);
}

TEST_F(Transport, StopZeroesTheControllersOfEveryChannel) {
  Add(0, Note(0, 60, 10));
  realtime.zero_controllers = true;
  PlayCommand();
  Run(20);
  runner.ClearOut();
  PlayCommand();
  std::vector<Bytes> expected;
  for (uint8_t c = 0; c < 16; ++c) {
    expected.push_back({static_cast<uint8_t>(0xE0 | c), 0x00, 0x40});
    expected.push_back({static_cast<uint8_t>(0xB0 | c), 1, 0});
    expected.push_back({static_cast<uint8_t>(0xB0 | c), 64, 0});
    expected.push_back({static_cast<uint8_t>(0xB0 | c), 121, 0});
  }
  std::vector<Bytes> got;
  for (const Sent& s : ChannelOut()) got.push_back(s.bytes);
  EXPECT_EQ(got, expected);
}

TEST_F(Transport, RewindButtonStopsAndGoesToTheRewindTime) {
  Add(0, Note(0, 60));
  Add(0, Note(900, 60));
  PlayCommand();
  Run(100);
  RewindButton();
  EXPECT_FALSE(playing);
  EXPECT_EQ(now, 0u);
  shuttle_flags = SHUTTLE_REWIND;
  shuttle_rewind_time = 480;
  RewindButton();
  EXPECT_EQ(now, 480u);
}

TEST_F(Transport, SearchBackWhenNowMovedAndNotAtTheStart) {
  realtime.search_back = true;
  Add(0, MakeEvent(0, 0xC0, 5));
  Add(0, Note(600, 60));
  // Starts, plays 20 ticks, stops: the messages other than notes and the
  // song position.
  auto not_notes = [this] {
    PlayCommand();
    Run(20);
    PlayCommand();
    std::vector<Bytes> out;
    for (const Sent& s : ChannelOut()) {
      if ((s.bytes[0] & 0xF0) != 0x90 && s.bytes[0] != 0xF2) out.push_back(s.bytes);
    }
    runner.ClearOut();
    return out;
  };
  SetNow(480);  // moving Now makes the chase due
  EXPECT_EQ(not_notes(), (std::vector<Bytes>{{0xC0, 5}}));
  EXPECT_FALSE(chase_needed);
  now = 480;  // the same start, Now not moved: nothing is due
  EXPECT_TRUE(not_notes().empty());
  SetNow(0);
  EXPECT_EQ(not_notes(), (std::vector<Bytes>{{0xC0, 5}}));  // played, not chased
  EXPECT_FALSE(chase_needed);
  realtime.search_back = false;
  SetNow(480);
  EXPECT_TRUE(not_notes().empty());
  EXPECT_TRUE(chase_needed);  // left for the next start with the setting on
}

TEST_F(Transport, RenderSendsWhatPlaySends) {
  realtime.search_back = true;
  realtime.zero_controllers = true;
  Add(0, MakeEvent(10, 0xC0, 5));
  Add(1, MakeEvent(20, 0xB1, 7, 90));
  Add(0, Note(500, 60, 200));
  Add(1, Note(530, 64, 30, 1));
  Add(0, Note(900, 62));
  // F4 at 500 (the song position rounds it to 480), stopped 150 ticks later
  // while key 60 sounds.
  SetNow(500);
  PlayCommand();
  Run(150);
  PlayCommand();
  Bytes played = OutWithoutClocks();

  RenderOptions options;
  options.from = 500;
  options.thru = 630;
  options.midi_clock_out = false;
  RenderResult r;
  ASSERT_TRUE(RenderSong(options, &r));
  EXPECT_EQ(r.bytes, played);
  // What both sent: position 16, the chase, Continue, the notes, Stop, the
  // end of key 60, then the controller reset.
  Bytes head = {0xF2, 16, 0, 0xC0, 5, 0xB1, 7, 90, 0xFB, 0x90, 60, 100, 0x91, 64, 100, 0x91, 64, 0, 0xFC, 0x90, 60, 0};
  ASSERT_GE(played.size(), head.size());
  EXPECT_EQ(Bytes(played.begin(), played.begin() + static_cast<long>(head.size())), head);
}

}  // namespace
}  // namespace quav::test
