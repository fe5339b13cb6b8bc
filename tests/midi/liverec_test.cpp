// The live recorder: bytes as the receive decoder hands them on, and a take
// recorded from scripted MIDI In on the software MPU-401.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/report.h"
#include "song/heapmem.h"

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> reports;

struct Ev {
  uint32_t time;
  uint8_t status, data1, data2;
  uint16_t duration;
  bool operator==(const Ev&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << "{" << e.time << ", 0x" << std::hex << int{e.status} << std::dec << ", "
            << int{e.data1} << ", " << int{e.data2} << ", " << e.duration << "}";
}

class LiveRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    SetInternalErrorHook([](const char* module, int, const char* message) {
      reports.push_back(std::string(module) + ":" + message);
    });
    ASSERT_EQ(HeapInit(250, 1u << 16, 0), 1);
  }
  void TearDown() override {
    if (RecorderRunning()) StopLiveRecord();
    FreeStream(take);
    HeapShutdown();
    SetInternalErrorHook(nullptr);
  }
  void Feed(const Bytes& bytes) {
    for (uint8_t b : bytes) RecordByte(b);
  }
  // Stops the recorder and returns what it kept.
  std::vector<Ev> Stop() {
    uint16_t n = StopLiveRecord();
    std::vector<Ev> out;
    const Event* e = StreamEvents(take);
    for (uint16_t i = 0; i < n; ++i) {
      out.push_back({e[i].time(), e[i].status, e[i].data1, e[i].data2, e[i].duration});
    }
    return out;
  }

  Stream take;
};

struct FeedCase {
  const char* name;
  uint32_t start;
  Bytes bytes;
  std::vector<Ev> expected;
};

TEST_F(LiveRecord, RecordsMessagesWithTheirTimes) {
  const FeedCase cases[] = {
      {"held note across the stop gets the duration up to the clock at the stop", 1000,
       {10, 0x90, 60, 100, 0xF8, 50, 0xF8},
       {{1010, 0x90, 60, 100, 290}}},
      {"second note-on of a key closes the first at its time", 0,
       {0, 0x90, 64, 90, 30, 64, 70, 20, 0x80, 64, 0},
       {{0, 0x90, 64, 90, 30}, {30, 0x90, 64, 70, 20}}},
      {"note-on with velocity 0 ends a note as a note-off does", 0,
       {5, 0x91, 40, 80, 15, 0x91, 40, 0, 10, 0x81, 41, 64},
       {{5, 0x91, 40, 80, 15}}},
      {"running status after a timing byte, one-byte kinds, 0xF8 no-op", 120,
       {0, 0xB0, 7, 100, 10, 64, 127, 0, 0xC3, 5, 20, 0xF8, 0, 0xE0, 0, 0x40},
       {{120, 0xB0, 7, 100, 0}, {130, 0xB0, 64, 127, 0}, {130, 0xC3, 5, 0, 0},
        {150, 0xE0, 0, 0x40, 0}}},
      {"the same key on two channels is two notes", 0,
       {0, 0x90, 60, 100, 0, 0x93, 60, 90, 10, 0x80, 60, 0, 5, 0x93, 60, 0},
       {{0, 0x90, 60, 100, 10}, {0, 0x93, 60, 90, 15}}},
      {"data end sets the flag and moves the clock by its timing byte", 0,
       {0, 0x90, 50, 60, 7, 0xFC},
       {{0, 0x90, 50, 60, 7}}},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartLiveRecord(take, c.start, 0));
    EXPECT_GE(take.count, TAKE_MIN_EVENTS);
    Feed(c.bytes);
    EXPECT_EQ(EndSeen(), c.bytes.back() == 0xFC);
    EXPECT_EQ(Stop(), c.expected);
    FreeStream(take);
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(LiveRecord, SeededRunningStatusCarriesTheFirstMessage) {
  ASSERT_TRUE(StartLiveRecord(take, 0, 0x92));
  Feed({4, 70, 99, 6, 70, 0});
  EXPECT_EQ(Stop(), (std::vector<Ev>{{4, 0x92, 70, 99, 6}}));
}

TEST_F(LiveRecord, FullTakeParsesOnButStoresNothingMore) {
  ASSERT_TRUE(StartLiveRecordSized(take, 2, 0, 0));
  Feed({0, 0x90, 60, 100, 0, 0xB0, 1, 5, 10, 0xB0, 1, 6});
  EXPECT_TRUE(TakeFull());
  // Still in step with the bytes: the note-off is found after the dropped message.
  Feed({10, 0x80, 60, 0});
  EXPECT_EQ(Stop(), (std::vector<Ev>{{0, 0x90, 60, 100, 20}, {0, 0xB0, 1, 5, 0}}));
}

// The last tick an event can have: a note there is kept and ends at the
// stop; what comes later is not stored (its time would wrap to the start of
// the song) and the take counts as full.
TEST_F(LiveRecord, NothingIsStoredPastTheLastTick) {
  ASSERT_TRUE(StartLiveRecord(take, TIME_MASK - 10, 0));
  Feed({10, 0x90, 60, 100});
  EXPECT_FALSE(TakeFull());
  Feed({5, 0xB0, 7, 90, 0, 0x90, 62, 100, 20, 0x80, 60, 0});
  EXPECT_TRUE(TakeFull());
  EXPECT_EQ(Stop(), (std::vector<Ev>{{TIME_MASK, 0x90, 60, 100, 25}}));
}

// A long take: notes stored past the first 32767 events still get their
// lengths when they end, at a note-off or at the stop.
TEST_F(LiveRecord, NotesLateInALongTakeKeepTheirLengths) {
  constexpr uint16_t FILLER = 40000;
  ASSERT_TRUE(StartLiveRecordSized(take, FILLER + 2, 0, 0xB0));
  for (uint16_t i = 0; i < FILLER; ++i) Feed({0, 1, 5});
  Feed({0, 0x90, 60, 100, 0, 62, 90, 30, 0x80, 60, 0, 20, 0xF8});  // 20 ticks, no-op
  const std::vector<Ev> kept = Stop();
  ASSERT_EQ(kept.size(), FILLER + 2u);
  EXPECT_EQ(kept[FILLER], (Ev{0, 0x90, 60, 100, 30}));
  EXPECT_EQ(kept[FILLER + 1], (Ev{0, 0x90, 62, 90, 50}));  // held to the stop
}

TEST_F(LiveRecord, CountInKeepsOnlyNotesStillHeldWhenRecordingStarts) {
  ASSERT_TRUE(StartLiveRecord(take, 480, 0));
  SetCountIn(true);
  // Stop-mode timing bytes are 0: the clock stays at the record start.
  Feed({0, 0x90, 50, 80, 0, 0x80, 50, 0,    // played and let go during the count-in
        0, 0x90, 62, 90,                     // the downbeat, a little early
        0, 0xB0, 64, 127});                  // sustain pedal down before the start
  SetCountIn(false);
  Feed({60, 0x80, 62, 0});
  EXPECT_EQ(Stop(), (std::vector<Ev>{{480, 0xB0, 64, 127, 0}, {480, 0x90, 62, 90, 60}}));
}

TEST_F(LiveRecord, StepModeGivesFixedDurationsAndIgnoresTiming) {
  ASSERT_TRUE(StartStepRecord(take, 4, 0, 0));
  SetStepPosition(240, 60);
  Feed({0, 0x90, 60, 100, 30, 0x90, 64, 100, 0xF8, 0, 0x80, 60, 0});
  SetStepPosition(300, 30);
  Feed({0, 64, 0, 0, 0x90, 67, 80});
  EXPECT_EQ(Stop(), (std::vector<Ev>{{240, 0x90, 60, 100, 60}, {240, 0x90, 64, 100, 60},
                                     {300, 0x90, 67, 80, 30}}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(LiveRecord, StepPositionInLiveModeIsAnInternalError) {
  ASSERT_TRUE(StartLiveRecord(take, 0, 0));
  SetStepPosition(10, 10);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LiveRecord, ShortMemoryLeavesNothingAllocated) {
  HeapShutdown();
  ASSERT_EQ(HeapInit(250, 512, 0), 1);  // 8 KB: no room for a 100-event take after the table
  uint32_t free_before = HeapFreeBytes();
  EXPECT_FALSE(StartLiveRecord(take, 0, 0));
  EXPECT_EQ(take.handle, NULL_HANDLE);
  EXPECT_FALSE(RecorderRunning());
  EXPECT_EQ(HeapFreeBytes(), free_before);
}

// The whole path: MIDI In on the software interface, the driver's decoder,
// the recorder.
TEST_F(LiveRecord, ScriptedMidiInLandsAtTheTicksItWasPlayed) {
  VirtualRunner runner;
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  MpuReceivers receivers;
  receivers.record_byte = RecordByte;
  SetMpuReceivers(receivers);
  ASSERT_TRUE(MpuDetect());
  MpuSendFixedSetup();
  ASSERT_TRUE(MpuCommand(0xEC, {0x00}));  // no play tracks: MIDI In only
  ASSERT_TRUE(MpuCommand(0x8E));          // conductor off

  ASSERT_TRUE(StartLiveRecord(take, 960, MpuRunningStatus()));
  ASSERT_TRUE(MpuCommand(0x2A));
  runner.AdvanceTicks(100);
  runner.MidiIn({0x90, 60, 100});
  runner.AdvanceTicks(300);  // past a timing overflow
  runner.MidiIn({0x90, 60, 0, 0x99, 36, 127});
  runner.AdvanceTicks(25);
  runner.MidiIn({0x89, 36, 0, 0x90, 67, 80});  // 67 still held at the stop
  runner.AdvanceTicks(40);
  ASSERT_TRUE(MpuCommand(0x15));
  runner.AdvanceTicks(1);
  EXPECT_TRUE(EndSeen());
  EXPECT_EQ(Stop(), (std::vector<Ev>{{1060, 0x90, 60, 100, 300}, {1360, 0x99, 36, 127, 25},
                                     {1385, 0x90, 67, 80, 40}}));
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
}

}  // namespace
}  // namespace quav
