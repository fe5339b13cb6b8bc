// The driver and its receive decoder, against the software MPU-401 on the
// virtual runner and against a PC without the card.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "midi/mpu.h"
#include "time/tempo.h"
#include "time/meter.h"
#include "time/markers.h"
#include "song/heapmem.h"
#include "midi/settings.h"
#include "platform/report.h"
#include "platform/mpu401/virtual_runner.h"
#include "time/mpu_send.h"
#include "midi/logging_ports.h"

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

// What the decoder handed on; the receivers are plain functions, so the
// record lives in one place the test resets.
struct Received {
  std::vector<int> track_requests;
  int conductor_requests = 0;
  int clock_ticks = 0;
  Bytes record;
  Bytes sysex;
  std::deque<Bytes> track_replies;  // answers to track requests, in order
};
Received got;

// The receivers are lambdas without captures, so they can be stored as plain function pointers;
// whatever they learn goes into the shared got. The two request receivers also answer at once
// through MpuWriteData, because the interface expects data after it asks for it.
MpuReceivers CapturingReceivers() {
  MpuReceivers r;
  r.track_request = [](int track) {
    got.track_requests.push_back(track);
    // A test that scripts no replies, or has used them up, answers with timing 0 and 0xFC, which
    // ends the track. The reply is copied out before the pop, so the loop below doesn't read a
    // removed element.
    Bytes reply = got.track_replies.empty() ? Bytes{0x00, 0xFC} : got.track_replies.front();
    if (!got.track_replies.empty()) got.track_replies.pop_front();
    for (uint8_t b : reply) MpuWriteData(b);
  };
  r.conductor_request = [] {
    ++got.conductor_requests;
    MpuWriteData(0x00);
    MpuWriteData(0xFC);
  };
  r.clock_tick = [] { ++got.clock_ticks; };
  r.record_byte = [](uint8_t b) { got.record.push_back(b); };
  r.sysex_byte = [](uint8_t b) { got.sysex.push_back(b); };
  return r;
}

// Puts the driver on a fresh virtual runner for each test. The order in SetUp matters: the ports
// must be in place before MpuInstall and MpuDetect use them, and TearDown removes the driver while
// the ports are still set.
class MpuDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    got = Received{};
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    SetMpuReceivers(CapturingReceivers());
    ASSERT_TRUE(MpuDetect());
  }
  void TearDown() override {
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
  }
  // Drops the bytes from 0xF8 up, so that MIDI clocks, start and stop between the messages don't
  // disturb a comparison.
  std::vector<uint8_t> Channel(const Bytes& all) {
    Bytes out;
    for (uint8_t b : all) {
      if (b < 0xF8) out.push_back(b);
    }
    return out;
  }

  VirtualRunner runner;
};

// A command and a track request compete for the same data port. Had the driver taken 0xF0 for the
// acknowledge, or dropped it, either the tempo byte or the track data would have gone to the wrong
// place.
TEST_F(MpuDriver, CommandAcknowledgedAfterATrackRequestServesTheRequest) {
  ASSERT_TRUE(MpuCommand(0xEC, {0x01}));
  ASSERT_TRUE(MpuCommand(0xB8));
  // The first reply plays the note at tick 0 and the second ends it 5 ticks later. A third request
  // finds the list empty and gets the default end of data.
  got.track_replies = {{0x00, 0x90, 60, 100}, {0x05, 0x80, 60, 0}};
  PicMaskPush();
  ASSERT_TRUE(MpuCommand(0x0A));  // the request now waits behind the IRQ lock
  EXPECT_TRUE(got.track_requests.empty());
  // The next command finds 0xF0 before its 0xFE: the request is served and
  // the command still takes its data byte.
  EXPECT_TRUE(MpuCommand(0xE0, {120}));
  // One request was served inside MpuCommand while the lock was still held, and 120 still arrived
  // as the tempo's data byte.
  EXPECT_EQ(got.track_requests, (std::vector<int>{0}));
  EXPECT_EQ(runner.Core().Tempo(), 120);
  PicMaskPop();
  EXPECT_EQ(got.track_requests, (std::vector<int>{0, 0}));  // delivered on release
  // Six ticks carry playback past the second reply's timing byte of 5, so the note-off is out as
  // well.
  runner.AdvanceTicks(6);
  EXPECT_EQ(Channel(runner.OutBytes()), (Bytes{0x90, 60, 100, 0x80, 60, 0}));
  EXPECT_EQ(runner.Core().StrayDataBytes(), 0u);
}

// The mask nests: after two pushes the first pop leaves the line masked and delivers nothing. The
// second pop brings the three ticks that piled up, so none is lost, and seven more with the line
// open make 10.
TEST_F(MpuDriver, InterruptPendingWhileMaskedIsDeliveredOnRelease) {
  ASSERT_TRUE(MpuCommand(0xE7, {0x04}));  // one 0xFD per tick
  ASSERT_TRUE(MpuCommand(0x95));
  PicMaskPush();
  PicMaskPush();
  runner.AdvanceTicks(3);
  EXPECT_EQ(got.clock_ticks, 0);
  PicMaskPop();
  EXPECT_EQ(got.clock_ticks, 0);
  PicMaskPop();
  EXPECT_EQ(got.clock_ticks, 3);
  runner.AdvanceTicks(7);
  EXPECT_EQ(got.clock_ticks, 10);
}

TEST_F(MpuDriver, SetupAfterLosingTheInterfaceSaysSoOnce) {
  // The hook is a plain function pointer and can't capture a local, hence the static. It outlives
  // one run of the test, so it is cleared first.
  static std::vector<std::pair<std::string, std::string>> boxes;
  boxes.clear();
  SetErrorBoxHook([](const char* a, const char* b) { boxes.emplace_back(a, b); });
  // This local is destroyed before TearDown calls MpuRemove, which would otherwise go through a
  // dangling port pointer.
  AbsentMpuPorts absent;
  SetMpuPorts(&absent);
  MpuSetup();
  SetErrorBoxHook(nullptr);
  SetMpuPorts(&runner);  // before `absent` goes
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Lost contact with MPU-401!!!");
  EXPECT_EQ(boxes[0].second, "Play/record disabled");
  EXPECT_FALSE(mpu_present);
}

// Record data as the decoder hands it to the recorder.
TEST_F(MpuDriver, RecordDataThroughTheDecoder) {
  ASSERT_TRUE(MpuCommand(0x87));  // pressure and controllers reach the host
  ASSERT_TRUE(MpuCommand(0x8C));
  ASSERT_TRUE(MpuCommand(0xEC, {0x00}));
  ASSERT_TRUE(MpuCommand(0x8E));
  ASSERT_TRUE(MpuCommand(0x2A));
  runner.AdvanceTicks(3);
  runner.MidiIn({0xD0, 0x40});  // channel pressure, blocked by the default filter
  runner.AdvanceTicks(2);
  runner.MidiIn({0x90, 60, 100});
  runner.AdvanceTicks(1);
  runner.MidiIn({62, 90});  // running status
  runner.MidiIn({0x90, 60, 0});
  runner.MidiIn({0x80, 62, 0});
  // The blocked pressure message keeps its time as 3, 0xF8, so the clock of the take doesn't slip
  // by three ticks. The repeated 0x90 is left out as running status, which is why the velocity 0
  // note arrives as 0, 60, 0.
  EXPECT_EQ(got.record, (Bytes{3, 0xF8, 2, 0x90, 60, 100, 1, 62, 90, 0, 60, 0, 0, 0x80, 62, 0}));
  EXPECT_EQ(MpuRunningStatus(), 0x80);
  // Both notes have ended by now, key 60 through velocity 0 and key 62 through 0x80, so either
  // form must lower the count.
  EXPECT_EQ(MpuHeldNotes(), 0);
  runner.MidiIn({0x90, 64, 100});
  EXPECT_EQ(MpuHeldNotes(), 1);
  got.record.clear();
  runner.AdvanceTicks(4);
  ASSERT_TRUE(MpuCommand(0x15));
  EXPECT_EQ(got.record, (Bytes{4, 0xFC}));  // data end after the stop
  // With the filter letting pressure through, the same message is recorded.
  MpuSetRecordFilter(0xFF);
  ASSERT_TRUE(MpuCommand(0x2A));
  got.record.clear();
  runner.MidiIn({0xD0, 0x40});
  EXPECT_EQ(got.record, (Bytes{0, 0xD0, 0x40}));
}

TEST_F(MpuDriver, SongPositionIsReadAndClearedTogether) {
  // Song position is a system common message, and 0x38 has the interface pass those on to the
  // host.
  ASSERT_TRUE(MpuCommand(0x38));
  runner.MidiIn({0xF2, 0x10, 0x02});
  uint16_t pos = 0;
  ASSERT_TRUE(MpuTakeSongPosition(&pos));
  // The low seven bits come first: 0x10 and then 0x02 give 2 * 128 + 16 = 272.
  EXPECT_EQ(pos, 0x02 << 7 | 0x10);
  EXPECT_FALSE(MpuTakeSongPosition(&pos));
}

TEST_F(MpuDriver, SetupSendsItsCommandsInOrder) {
  LoggingPorts logging(runner);
  // The driver is installed and detected again through the logging wrapper. The bytes this sends
  // are cleared from the log just before MpuSetup, so the comparison covers the setup alone.
  SetMpuPorts(&logging);
  MpuInstall(2, 0x330);
  ASSERT_TRUE(MpuDetect());
  // A song in 3/4 at tempo 96, relative tempo 70, thru off, channels 2-8
  // and 16 accepted, following MIDI clock.
  static int waits = 0;
  waits = 0;
  SetPleaseWaitHook([] { ++waits; });
  ASSERT_EQ(HeapInit(250, 4096, 0), 1);
  // The second argument is the beat unit as a power of two, so 3, 2 means 3/4.
  ASSERT_TRUE(CreateMeterMap(3, 2, false));
  ASSERT_TRUE(CreateTempoMap(96, false));
  ResetNow();
  // The index 1 picks the middle of the three offsets, the 70 that follows 0xE1 in the expected
  // log.
  tempo_offsets = TempoOffsets{{32, 70, 128}, 1};
  realtime.midi_thru = false;
  // Bit n stands for channel n + 1: bits 1 to 7 and bit 15. The mask goes out as two commands, the
  // low byte 0xFE after 0xEE and the high byte 0x80 after 0xEF.
  realtime.accept_mask = 0x80FE;
  realtime.clock_source = CLOCK_MIDI;
  logging.log.clear();
  MpuSetup();
  SetPleaseWaitHook(nullptr);
  // These settings are globals that outlive the test, so they go back to their defaults before the
  // results are compared.
  realtime = RealtimeSettings{};
  ResetTempoOffsets();
  FreeMeterMap();
  FreeTempoMap();
  HeapShutdown();
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(logging.log, (Bytes{0xFF, 0xE0, 96, 0xE6, 3, 0xE4, 24, 0xE1, 70, 0x87, 0x88,
                                0xEE, 0xFE, 0xEF, 0x80, 0x82, 0xEC, 0xFF, 0xE7, 0x04, 0x34,
                                0x8C, 0x96, 0x38, 0x39, 0x8F, 0x98, 0x9A, 0x9C, 0x9E, 0x30}));
  EXPECT_EQ(runner.Core().Tempo(), 96);
  SetMpuPorts(&runner);  // before `logging` goes
}

TEST(MpuAbsent, DetectionFailsAndEverySendIsRefused) {
  AbsentMpuPorts absent;
  SetMpuPorts(&absent);
  MpuInstall(2, 0x330);
  EXPECT_FALSE(MpuDetect());
  EXPECT_FALSE(mpu_present);
  EXPECT_FALSE(MpuCommand(0x95));
  EXPECT_FALSE(MpuSend(0xE0, {100}));
  EXPECT_FALSE(MpuWriteData(0));
  EXPECT_EQ(MpuReadData(), -1);
  MpuRemove();
  // Sending stays refused after MpuRemove too, although the ports are still set.
  EXPECT_FALSE(MpuSend(0xE0, {100}));
  SetMpuPorts(nullptr);
}

// A pop too many must leave the depth at 0. If it went to -1, the next push would bring it back to
// 0 and the interrupt would count as unmasked inside a masked section.
TEST(MpuMaskStack, UnderflowIsReportedNotCounted) {
  static int reports = 0;
  SetInternalErrorHook([](const char* module, int, const char*) {
    if (std::string(module) == "mpu") ++reports;
  });
  EXPECT_EQ(PicMaskDepth(), 0);
  PicMaskPop();
  SetInternalErrorHook(nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(PicMaskDepth(), 0);
  PicMaskPush();
  EXPECT_EQ(PicMaskDepth(), 1);
  PicMaskPop();
}

// The decoder alone: byte sequences in, what each receiver got out.
struct DecodeCase {
  const char* name;
  Bytes in;
  Bytes record;
  Bytes sysex;
  int track_requests;
};

TEST(MpuDecoderTable, EveryStateHandsBytesToTheRightReceiver) {
  // Several rows end in a request byte on purpose: it counts as a request only if the message
  // before it was complete. In 0, 0xC2, 5, 0xF3 a decoder waiting for a second data byte would not
  // have reported the track request.
  const DecodeCase cases[] = {
      {"timing overflow alone", {0xF8, 0xF8}, {0xF8, 0xF8}, {}, 0},
      {"measure end and data end after timing", {5, 0xF9, 7, 0xFC}, {5, 0xF9, 7, 0xFC}, {}, 0},
      {"program change is one data byte", {0, 0xC2, 5, 0xF3}, {0, 0xC2, 5}, {}, 1},
      {"blocked key pressure", {9, 0xA0, 60, 20, 0xF0}, {9, 0xF8}, {}, 1},
      {"blocked kind keeps skipping on running status", {9, 0xA0, 60, 20, 3, 61, 21},
       {9, 0xF8, 3, 0xF8}, {}, 0},
      {"system exclusive", {0xFF, 0xF0, 0x41, 0x10, 0xF7, 0xF1}, {}, {0xF0, 0x41, 0x10, 0xF7}, 1},
      {"status without data bytes completes", {4, 0xF6, 0xF2}, {4, 0xF6}, {}, 1},
      {"data without running status", {4, 60, 0xF0}, {4, 0xF8}, {}, 1},
      {"ignored bytes in idle", {0xFA, 0xFB, 0xFF, 0xF6}, {}, {}, 0},
  };
  for (const DecodeCase& c : cases) {
    got = Received{};
    // A new decoder for each row, so no running status carries over; the row with data but no
    // running status depends on that.
    MpuDecoder d;
    d.SetReceivers(CapturingReceivers());
    for (uint8_t b : c.in) d.Feed(b);
    EXPECT_EQ(got.record, c.record) << c.name;
    EXPECT_EQ(got.sysex, c.sysex) << c.name;
    EXPECT_EQ(static_cast<int>(got.track_requests.size()), c.track_requests) << c.name;
    EXPECT_EQ(d.state(), MpuDecoder::State::Idle) << c.name;
  }
}

// The prefix 0xFF decides what the next byte means: 0xFF, 0xFC is a MIDI stop from outside, while
// a bare 0xFC in idle says that all tracks have ended.
TEST(MpuDecoderTable, RealtimeFlagsSongSelectAndUnservedCounts) {
  MpuDecoder d;
  for (uint8_t b : {0xFF, 0xFA, 0xFF, 0xF3, 0x07}) d.Feed(b);
  EXPECT_TRUE(d.MidiStartReceived());
  EXPECT_TRUE(d.ExternalRunning());
  EXPECT_EQ(d.SongSelect(), 7);
  for (uint8_t b : {0xFF, 0xFB}) d.Feed(b);
  EXPECT_TRUE(d.MidiContinueReceived());
  for (uint8_t b : {0xFF, 0xFC}) d.Feed(b);
  EXPECT_TRUE(d.MidiStopReceived());
  EXPECT_FALSE(d.ExternalRunning());
  d.ClearRealtimeFlags();
  EXPECT_FALSE(d.MidiStartReceived() || d.MidiContinueReceived() || d.MidiStopReceived());
  d.Feed(0xFC);
  EXPECT_TRUE(d.AllEnd());
  d.Feed(0xFE);
  // Taking the acknowledge also clears it, so one 0xFE can't satisfy two commands.
  EXPECT_TRUE(d.TakeAck());
  EXPECT_FALSE(d.TakeAck());
  // No receivers installed: counted, nothing else.
  for (uint8_t b : {0xF3, 0xF9, 0xFD, 0xFD, 0x05, 0xF8, 0xFF, 0xF0, 0xF7}) d.Feed(b);
  // Timing 5 with 0xF8 makes the two record bytes, and 0xF0 with 0xF7 the two exclusive bytes; the
  // prefix 0xFF is not counted.
  MpuUnserved u = d.Unserved();
  EXPECT_EQ(u.track_requests, 1u);
  EXPECT_EQ(u.conductor_requests, 1u);
  EXPECT_EQ(u.clock_ticks, 2u);
  EXPECT_EQ(u.record_bytes, 2u);
  EXPECT_EQ(u.sysex_bytes, 2u);
}

}  // namespace
}  // namespace quav
