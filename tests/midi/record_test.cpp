// Recording from scripted MIDI In on the software MPU-401: the take merged
// into the record track, punch-in, the channel table, empty and refused
// takes, the full take and the count-in.
#include <gtest/gtest.h>

#include "midi/transport_fixture.h"
#include "platform/timer.h"

namespace quav::test {
namespace {

class Record : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    realtime.count_in = 0;
  }
  // A note played on MIDI In n steps from now, let go len steps later.
  void Play(uint64_t n, uint8_t key, uint64_t len = 10, uint8_t channel = 0) {
    InAfter(n, {static_cast<uint8_t>(0x90 | channel), key, 100});
    InAfter(n + len, {static_cast<uint8_t>(0x80 | channel), key, 0});
  }
};

TEST_F(Record, KeptTakeMergesIntoTheCurrentTrackWithHeldNoteClosedAtTheStop) {
  current_track = 2;
  Add(2, Note(5, 50, 5));
  tracks[2].flags |= TRACK_MUTED;
  ASSERT_TRUE(StartRecording());
  EXPECT_TRUE(recording);
  Play(10, 60);
  InAfter(30, {0x90, 64, 90});  // still held when recording stops
  Run(50);
  RecordCommand();
  EXPECT_FALSE(recording);
  EXPECT_EQ(questions, (std::vector<std::string>{"Keep take?"}));
  std::vector<Event> ev = EventsOf(2);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1].time(), 10u);
  EXPECT_EQ(ev[1].duration, 10u);
  EXPECT_EQ(ev[2].time(), 30u);
  EXPECT_EQ(ev[2].data1, 64);
  EXPECT_EQ(ev[2].duration, 20u) << "up to the clock at the stop";
  EXPECT_FALSE(tracks[2].flags & TRACK_MUTED);
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(song_end, 30u);
}

TEST_F(Record, NoRecordTrackBeeps) {
  current_track = 0;
  SetTrackSelected(3, true);
  EXPECT_FALSE(StartRecording());
  EXPECT_EQ(term.Bells(), 1);
  EXPECT_FALSE(recording);
}

// Punch in at 2:01:000 (480), out at 3:01:000 (960) of a 4/4 song: a take
// with notes at 1:03:000, 2:02:000 and 3:01:000 keeps only 2:02:000, and the
// track's old events in the region are back if the take is refused.
TEST_F(Record, PunchKeepsTheRegionOnly) {
  for (int keep : {1, 0}) {
    SCOPED_TRACE(keep ? "kept" : "refused");
    ClearTrackTable();
    current_track = 0;
    Add(0, MakeEvent(100, 0xB0, 7, 100));
    Add(0, Note(500, 40));
    Add(0, Note(959, 41));
    Add(0, Note(960, 42));
    punch_enabled = true;
    punch_in_time = 480;
    punch_out_time = 960;
    answer = keep;
    SetNow(0);
    ASSERT_TRUE(StartRecording());
    EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{100, 960})) << "region taken out while recording";
    Play(240, 60);
    Play(600, 62);
    Play(960, 64);
    Run(1000);
    StopRecording(false);
    if (keep) {
      EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{100, 600, 960}));
      EXPECT_EQ(EventsOf(0)[1].data1, 62);
    } else {
      EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{100, 500, 959, 960}));
    }
    EXPECT_EQ(punch_backup.count, 0);
  }
}

TEST_F(Record, EmptyTakeAsksNothingAndRestoresThePunchRegion) {
  current_track = 0;
  Add(0, Note(500, 40));
  punch_enabled = true;
  punch_in_time = 480;
  punch_out_time = 960;
  ASSERT_TRUE(StartRecording());
  EXPECT_EQ(tracks[0].stream.count, 0);
  Run(100);
  StopRecording(false);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{500}));
  EXPECT_FALSE(work_changed);
}

// Channels 1 and 10 mapped to tracks 1 and 10: exactly those are unmuted.
TEST_F(Record, ChannelTableSpreadsTheTakeAndUnmutesItsTargets) {
  realtime.channel_table_on = true;
  for (int c = 0; c < 16; ++c) realtime.channel_table[c] = static_cast<uint8_t>(c);
  current_track = 5;
  Add(9, Note(20, 36));  // an old event at the tick the take also uses
  tracks[9].flags |= TRACK_MUTED;
  ASSERT_TRUE(StartRecording());
  Play(10, 60, 10, 0);
  InAfter(20, {0x99, 38, 100, 0xC9, 5});  // two events at one tick keep their order
  Play(30, 62, 10, 0);
  Run(50);
  StopRecording(false);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(!(tracks[k].flags & TRACK_MUTED), k == 0 || k == 9) << "track " << k;
  }
  EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{10, 30}));
  std::vector<Event> drums = EventsOf(9);
  ASSERT_EQ(drums.size(), 3u);
  EXPECT_EQ(drums[0].status, 0x99);
  EXPECT_EQ(drums[0].data1, 38);
  EXPECT_EQ(drums[1].status, 0xC9) << "after the take's own event, before the old one";
  EXPECT_EQ(drums[2].data1, 36);
  EXPECT_EQ(tracks[5].stream.count, 0);
}

TEST_F(Record, FullTakeStopsWithTwoBeepsAndIsOffered) {
  current_track = 0;
  // Memory for a take of about 200 events once the open-note table is made.
  Handle filler = AllocHandle(HeapLargestFree(true) - 2 * 4096 - 200 * sizeof(Event));
  ASSERT_NE(filler, NULL_HANDLE);
  ASSERT_TRUE(StartRecording());
  Bytes burst;
  for (int i = 0; i < 400; ++i) {
    burst.insert(burst.end(), {0xB0, 1, static_cast<uint8_t>(i & 0x7F)});
  }
  InAfter(5, burst);
  for (int i = 0; i < 5000 && !TakeFull(); ++i) Step();  // MIDI In runs at its baud rate
  ASSERT_TRUE(TakeFull()) << RecordedCount();
  RecordingPeriodicJob();
  EXPECT_FALSE(recording);
  EXPECT_EQ(term.Bells(), 2);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_GE(tracks[0].stream.count, TAKE_MIN_EVENTS);
  EXPECT_LT(tracks[0].stream.count, 400);
  FreeHandle(filler);
}

TEST_F(Record, StopTimeEndsTheRecording) {
  current_track = 0;
  shuttle_flags = SHUTTLE_STOP;
  shuttle_stop_time = 100;
  ASSERT_TRUE(StartRecording());
  Play(10, 60);
  while (recording && now < 200) {
    Step();
    RecordingPeriodicJob();
  }
  EXPECT_FALSE(recording);
  EXPECT_EQ(now, 100u);
  EXPECT_EQ(TimesOf(0), (std::vector<uint32_t>{10}));
}

TEST_F(Record, CountInKeepsTheEarlyDownbeatAndDropsTheRest) {
  current_track = 0;
  realtime.count_in = 1;
  SetNow(480);
  InAfter(100, {0x90, 50, 80});
  InAfter(200, {0x80, 50, 0});
  InAfter(470, {0x90, 60, 100});  // the downbeat, ten ticks early
  ASSERT_TRUE(StartRecording());
  EXPECT_EQ(messages.front(), " 1 Measure Count-In. . . .");
  EXPECT_EQ(now, 480u) << "Now is back at the record start";
  InAfter(40, {0x80, 60, 0});
  Run(60);
  StopRecording(false);
  std::vector<Event> ev = EventsOf(0);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].time(), 480u);
  EXPECT_EQ(ev[0].data1, 60);
}

TEST_F(Record, KeyDuringTheCountInStopsTheRecording) {
  current_track = 0;
  realtime.count_in = 2;
  key_at = steps + 50;
  EXPECT_FALSE(StartRecording());
  EXPECT_FALSE(recording);
  EXPECT_EQ(now, 0u);
}

TEST_F(Record, NoteFromMidiInForAPitchField) {
  ASSERT_EQ(NoteListenBegin(), 1);
  EXPECT_EQ(NoteListenPoll(), -1);
  runner.MidiIn({0xB0, 1, 2});
  EXPECT_EQ(NoteListenPoll(), -1) << "not a note";
  runner.MidiIn({0x90, 67, 100});
  EXPECT_EQ(NoteListenPoll(), 67);
  runner.MidiIn({0x80, 67, 0, 0x90, 69, 90});
  EXPECT_EQ(NoteListenPoll(), 69);
  NoteListenEnd();
  EXPECT_FALSE(RecorderRunning());
}

}  // namespace
}  // namespace quav::test
