// The software MPU-401 through its ports, with a scripted host answering
// requests from the interrupt handler on the virtual runner.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "platform/mpu401/virtual_runner.h"

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

// A scripted host: its interrupt handler reads every byte, keeps them, and
// answers each request with the next reply queued for that slot (8 is the
// conductor). Replies can be held back to answer late.
class Host {
 public:
  explicit Host(VirtualRunner& r) : runner(r) {
    current = this;
    runner.SetVector(&Isr);
    runner.SetLineMasked(false);
  }
  ~Host() { current = nullptr; }

  void Command(uint8_t cmd, Bytes bytes = {}) {
    runner.IrqLock();
    runner.WriteCommand(cmd);
    while (!(runner.ReadStatus() & MPU_STATUS_EMPTY)) Take(runner.ReadData());
    for (uint8_t b : bytes) runner.WriteData(b);
    runner.IrqUnlock();
  }
  void Reply(int slot, Bytes reply) { replies[slot].push_back(std::move(reply)); }
  void AnswerHeld() {
    runner.IrqLock();
    held = false;
    for (int slot : waiting) Answer(slot);
    waiting.clear();
    runner.IrqUnlock();
  }
  // Bytes received other than acknowledges and requests.
  Bytes Data() const { return data; }

  VirtualRunner& runner;
  std::map<int, std::deque<Bytes>> replies;
  std::vector<int> requests;  // slots in the order asked
  Bytes data;
  bool held = false;
  std::vector<int> waiting;

 private:
  static void Isr() {
    do {
      current->Take(current->runner.ReadData());
    } while (!(current->runner.ReadStatus() & MPU_STATUS_EMPTY));
  }
  // Splits what arrives into requests and other data, following the
  // message structure (timing byte + message, 0xFF + system message).
  void Take(uint8_t b) {
    if (b == 0xFE && step == Step::None) return;
    switch (step) {
      case Step::None:
        if ((b >= 0xF0 && b <= 0xF7) || b == 0xF9) {
          int slot = b == 0xF9 ? 8 : b - 0xF0;
          requests.push_back(slot);
          if (held) {
            waiting.push_back(slot);
          } else {
            Answer(slot);
          }
          return;
        }
        if (b <= 0xEF) step = Step::AfterTiming;
        if (b == 0xFF) step = Step::System;
        break;
      case Step::AfterTiming:
        if (b >= 0x80 && b <= 0xEF) {
          running = b;
          need = (b & 0xE0) == 0xC0 ? 1 : 2;
          step = Step::Data;
        } else if (b < 0x80) {
          need = ((running & 0xE0) == 0xC0 ? 1 : 2) - 1;
          step = need ? Step::Data : Step::None;
        } else {
          step = Step::None;
        }
        break;
      case Step::Data:
        if (--need == 0) step = Step::None;
        break;
      case Step::System:
        step = b == 0xF0 ? Step::Sysex : Step::None;
        if (b == 0xF2 || b == 0xF3) {
          need = b == 0xF2 ? 2 : 1;
          step = Step::Data;
        }
        break;
      case Step::Sysex:
        if (b == 0xF7) step = Step::None;
        break;
    }
    data.push_back(b);
  }
  void Answer(int slot) {
    std::deque<Bytes>& q = replies[slot];
    Bytes reply = q.empty() ? Bytes{0x00, 0xFC} : q.front();
    if (!q.empty()) q.pop_front();
    for (uint8_t b : reply) runner.WriteData(b);
  }

  enum class Step { None, AfterTiming, Data, System, Sysex };
  Step step = Step::None;
  uint8_t running = 0;
  int need = 0;
  static Host* current;
};
Host* Host::current = nullptr;

struct Msg {
  Bytes bytes;
  uint64_t tick;
};

// MIDI Out grouped into messages, ticks relative to `start`.
std::vector<Msg> Messages(const VirtualRunner& r, uint64_t start = 0, bool channel_only = true) {
  std::vector<Msg> out;
  uint32_t last = UINT32_MAX;
  for (const MidiOutByte& b : r.Out()) {
    if (b.message != last) {
      out.push_back({{}, b.tick - start});
      last = b.message;
    }
    out.back().bytes.push_back(b.byte);
  }
  if (channel_only) {
    std::erase_if(out, [](const Msg& m) { return m.bytes[0] >= 0xF0; });
  }
  return out;
}

class MpuModel : public ::testing::Test {
 protected:
  // Tracks in `mask` active, conductor off, play counters cleared, playing.
  void StartPlay(uint8_t mask, bool conductor = false) {
    host.Command(0xEC, {mask});
    host.Command(conductor ? 0x8F : 0x8E);
    host.Command(0xB8);
    start_tick = runner.Ticks();
    host.Command(0x0A);
  }

  VirtualRunner runner;
  Host host{runner};
  uint64_t start_tick = 0;
};

TEST_F(MpuModel, RequestsAreSerialisedConductorFirstAndRepeatedWhenPlayed) {
  host.Reply(8, {0x00, 0xFC});
  host.Reply(0, {0x00, 0x90, 60, 100});
  host.Reply(0, {0x0A, 0x80, 60, 0});
  host.Reply(1, {0x05, 0x91, 64, 90});
  host.held = true;
  StartPlay(0x03, true);
  // Only one request is outstanding until its reply is complete.
  EXPECT_EQ(host.requests, (std::vector<int>{8}));
  host.AnswerHeld();
  // Track 0's first message plays on receipt (timing 0), so it is asked again
  // before track 1.
  EXPECT_EQ(host.requests, (std::vector<int>{8, 0, 0, 1}));
  runner.AdvanceTicks(12);
  std::vector<Msg> m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].bytes, (Bytes{0x90, 60, 100}));
  EXPECT_EQ(m[0].tick, 0u);
  EXPECT_EQ(m[1].bytes, (Bytes{0x91, 64, 90}));
  EXPECT_EQ(m[1].tick, 5u);
  EXPECT_EQ(m[2].bytes, (Bytes{0x80, 60, 0}));
  EXPECT_EQ(m[2].tick, 10u);
  // Track 0 was asked again only when its second message played, at tick 10.
  EXPECT_EQ(host.requests, (std::vector<int>{8, 0, 0, 1, 1, 0}));
}

TEST_F(MpuModel, OverflowMarksCount240TicksOnTracksAndConductor) {
  host.Reply(0, {0xF8});
  host.Reply(0, {0xF8});
  host.Reply(0, {120, 0x90, 60, 100});
  host.Reply(8, {0xF8});
  host.Reply(8, {0x00, 0xE0, 200});  // data bytes of conductor commands use all 8 bits
  StartPlay(0x01, true);
  runner.AdvanceTicks(239);
  EXPECT_EQ(runner.Core().Tempo(), 100);
  runner.AdvanceTicks(1);
  EXPECT_EQ(runner.Core().Tempo(), 200);
  runner.AdvanceTicks(400);
  std::vector<Msg> m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].tick, 600u);
  // A timing byte with 0xF8 is a no-operation that still counts its ticks.
  host.Reply(0, {30, 0xF8});
  host.Reply(0, {10, 0x90, 62, 100});
  runner.ClearOut();
  StartPlay(0x01);
  runner.AdvanceTicks(50);
  m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].tick, 40u);
}

TEST_F(MpuModel, ClearingPlayCountersVoidsARequestNotYetRead) {
  host.Reply(0, {0, 0x90, 60, 100});  // answers the void request: stray
  host.Reply(0, {0, 0x90, 62, 100});
  host.Command(0xEC, {0x01});
  host.Command(0xB8);
  start_tick = runner.Ticks();
  runner.IrqLock();
  runner.WriteCommand(0x0A);
  EXPECT_EQ(runner.ReadData(), 0xFE);  // the request for track 0 stays unread
  runner.WriteCommand(0xB8);
  runner.IrqUnlock();  // the host now finds the void request, the acknowledge, a new request
  runner.AdvanceTicks(2);
  std::vector<Msg> m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].bytes, (Bytes{0x90, 62, 100}));
  EXPECT_EQ(runner.Core().StrayDataBytes(), 4u);
}

TEST_F(MpuModel, ChordOfTimingZeroMessagesPlaysInsideOneTick) {
  host.Reply(0, {5, 0x90, 60, 100});
  for (uint8_t key : {64, 67, 71, 74}) host.Reply(0, {0, key, 100});  // running status
  host.Reply(0, {0, 0xFC});
  StartPlay(0x01);
  runner.AdvanceTicks(10);
  std::vector<Msg> m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 5u);
  for (const Msg& msg : m) {
    EXPECT_EQ(msg.tick, 5u);
    EXPECT_EQ(msg.bytes[0], 0x90);
  }
  EXPECT_EQ(m[4].bytes, (Bytes{0x90, 74, 100}));
}

TEST_F(MpuModel, LateReplyPlaysLateWithoutShiftingLaterMessages) {
  host.Reply(0, {10, 0x90, 60, 100});
  host.Reply(0, {2, 0x90, 62, 100});  // due at 12, answered at 15
  host.Reply(0, {5, 0x90, 64, 100});  // due at 17
  StartPlay(0x01);
  runner.AdvanceTicks(9);
  host.held = true;
  runner.AdvanceTicks(6);  // the request at tick 10 waits
  host.held = false;
  host.AnswerHeld();
  runner.AdvanceTicks(10);
  std::vector<Msg> m = Messages(runner, start_tick);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].tick, 10u);
  EXPECT_EQ(m[1].tick, 15u);
  EXPECT_EQ(m[2].tick, 17u);
}

TEST_F(MpuModel, AllEndOnceEveryActiveTrackAndTheConductorEnded) {
  host.Reply(0, {3, 0xFC});
  host.Reply(2, {6, 0xFC});
  host.Reply(8, {9, 0xFC});
  StartPlay(0x05, true);
  runner.AdvanceTicks(8);
  EXPECT_EQ(host.Data(), Bytes{});
  runner.AdvanceTicks(1);
  EXPECT_EQ(host.Data(), Bytes{0xFC});
  runner.AdvanceTicks(100);
  EXPECT_EQ(host.Data(), Bytes{0xFC});
  EXPECT_TRUE(runner.Core().Playing());  // play goes on until the host stops it
  EXPECT_EQ(host.requests, (std::vector<int>{8, 0, 2}));
}

TEST_F(MpuModel, RecordStreamWithOverflowAndDataEndAfterStop) {
  host.Command(0x87);  // bender on: controllers reach the host
  host.Command(0x8C);
  host.Command(0xEC, {0x00});
  host.Command(0x2A);
  runner.AdvanceTicks(10);
  runner.MidiIn({0x90, 60, 100});
  runner.AdvanceTicks(5);
  runner.MidiIn({62, 100});  // running status in, running status out
  runner.MidiIn({0xB0, 7, 90});
  runner.AdvanceTicks(250);
  runner.MidiIn({0x80, 60, 0});
  runner.AdvanceTicks(3);
  host.Command(0x15);
  EXPECT_EQ(host.Data(), (Bytes{10, 0x90, 60, 100, 5, 62, 100, 0, 0xB0, 7, 90, 0xF8, 10, 0x80,
                                60, 0, 3, 0xFC}));
  EXPECT_FALSE(runner.Core().Recording());
  // MIDI Stop went out for the combined stop.
  EXPECT_EQ(Messages(runner, 0, false).back().bytes, Bytes{0xFC});
}

TEST_F(MpuModel, StopModeInputFilteredByBenderAndChannelMasks) {
  struct Case {
    uint8_t low_mask, high_mask;
    bool bender;
    Bytes in;
    Bytes to_host;  // with the stop-mode timing byte 0
    bool thru;
  };
  const Case cases[] = {
      {0xFF, 0xFF, false, {0x90, 60, 100}, {0, 0x90, 60, 100}, true},
      {0xFE, 0xFF, false, {0x90, 60, 100}, {}, false},          // channel 1 refused
      {0xFF, 0x7F, false, {0x9F, 60, 100}, {}, false},          // channel 16 refused
      {0xFF, 0x80, false, {0x9F, 60, 100}, {0, 0x9F, 60, 100}, true},
      {0xFF, 0xFF, false, {0xE0, 0, 64}, {}, true},             // bender off: thru only
      {0xFF, 0xFF, true, {0xE0, 0, 64}, {0, 0xE0, 0, 64}, true},
      {0xFF, 0xFF, false, {0xC3, 5}, {0, 0xC3, 5}, true},
  };
  for (const Case& c : cases) {
    VirtualRunner r;
    Host h(r);
    h.Command(0x8B);
    h.Command(0x34);
    h.Command(0xEE, {c.low_mask});
    h.Command(0xEF, {c.high_mask});
    h.Command(c.bender ? 0x87 : 0x86);
    r.MidiIn(c.in.data(), c.in.size());
    EXPECT_EQ(h.Data(), c.to_host) << int(c.in[0]);
    EXPECT_EQ(r.OutBytes(), c.thru ? c.in : Bytes{}) << int(c.in[0]);
  }
}

TEST_F(MpuModel, ThruOffKeepsMidiOutQuiet) {
  runner.MidiIn({0x90, 60, 100});
  EXPECT_EQ(runner.OutBytes(), (Bytes{0x90, 60, 100}));  // power-on: thru on
  host.Command(0x88);
  runner.ClearOut();
  runner.MidiIn({0x90, 62, 100});
  EXPECT_EQ(runner.OutBytes(), Bytes{});
}

TEST_F(MpuModel, WantToSendDataWithRunningStatusAndSystemExclusive) {
  host.Command(0xD0, {0x90, 60, 100});
  host.Command(0xD0, {62, 101});
  host.Command(0xD3, {0xC1, 7});
  host.Command(0xDF, {0xF0, 0x41, 0x10, 0x42, 0xF7});
  host.Command(0xDF, {0xF2, 0x10, 0x02});
  std::vector<Msg> m = Messages(runner, 0, false);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].bytes, (Bytes{0x90, 60, 100}));
  EXPECT_EQ(m[1].bytes, (Bytes{0x90, 62, 101}));
  EXPECT_EQ(m[2].bytes, (Bytes{0xC1, 7}));
  EXPECT_EQ(m[3].bytes, (Bytes{0xF0, 0x41, 0x10, 0x42, 0xF7}));
  EXPECT_EQ(m[4].bytes, (Bytes{0xF2, 0x10, 0x02}));
}

TEST_F(MpuModel, MetronomeBeatsWithAccentOnEachMeasure) {
  host.Command(0xE6, {3});   // three beats a measure
  host.Command(0xE4, {24});  // a beat every 24 MIDI clocks = 120 ticks
  StartPlay(0x00);
  host.Command(0x85);
  runner.AdvanceTicks(480);
  std::vector<Msg> m = Messages(runner, start_tick);
  std::vector<std::pair<uint64_t, uint8_t>> clicks;
  for (const Msg& msg : m) {
    if (msg.bytes[0] == 0x99) clicks.push_back({msg.tick, msg.bytes[1]});
  }
  MpuCoreOptions o;
  EXPECT_EQ(clicks, (std::vector<std::pair<uint64_t, uint8_t>>{{0, o.accent_key},
                                                                {120, o.metronome_key},
                                                                {240, o.metronome_key},
                                                                {360, o.accent_key},
                                                                {480, o.metronome_key}}));
  runner.ClearOut();
  host.Command(0x83);  // without accents; the beat count restarts
  runner.AdvanceTicks(360);
  int plain_clicks = 0;
  for (const Msg& msg : Messages(runner)) {
    if (msg.bytes[0] != 0x99) continue;
    EXPECT_EQ(msg.bytes[1], o.metronome_key);
    ++plain_clicks;
  }
  EXPECT_EQ(plain_clicks, 4);  // at 0 (switched on), 120, 240, 360
}

TEST_F(MpuModel, MidiClockOutWhilePlayingAndClockToHostAtItsRate) {
  host.Command(0xE7, {0x08});  // one 0xFD every two ticks
  host.Command(0x95);
  runner.AdvanceTicks(10);
  EXPECT_EQ(host.Data(), Bytes(5, 0xFD));  // also when not playing
  EXPECT_EQ(runner.OutBytes(), Bytes{});
  StartPlay(0x00);
  runner.AdvanceTicks(20);
  std::vector<Msg> m = Messages(runner, start_tick, false);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0].bytes, Bytes{0xFA});
  std::vector<uint64_t> clocks;
  for (const Msg& msg : m) {
    if (msg.bytes == Bytes{0xF8}) clocks.push_back(msg.tick);
  }
  EXPECT_EQ(clocks, (std::vector<uint64_t>{0, 5, 10, 15, 20}));
}

TEST_F(MpuModel, TickDeadlinesFollowTempoWithoutDrift) {
  runner.AdvanceTicks(1);
  EXPECT_EQ(runner.NowNs(), 5'000'000);  // tempo 100, 120 per quarter: 5 ms
  host.Command(0xE0, {120});
  runner.AdvanceTicks(1);
  EXPECT_EQ(runner.NowNs(), 5'000'000 + 4'166'666);
  runner.AdvanceTicks(1199);
  EXPECT_EQ(runner.NowNs(), 5'000'000 + 5'000'000'000);  // 1200 ticks at 240 a second
  host.Command(0xE1, {0x80});  // relative tempo 2.0
  runner.AdvanceNs(1'000'000'000);
  EXPECT_EQ(runner.Ticks(), 1201u + 480u);
}

TEST_F(MpuModel, MidiClockSourceSpreadsTicksBetweenClocks) {
  host.Command(0x82);
  runner.AdvanceNs(100'000'000);
  EXPECT_EQ(runner.Ticks(), 0u);  // no clock, no tick
  runner.MidiIn({0xF8});
  runner.AdvanceNs(20'000'000);
  runner.MidiIn({0xF8});
  uint64_t before = runner.Ticks();
  EXPECT_EQ(before, 5u);
  runner.AdvanceNs(4'000'000);  // 20 ms between clocks: a tick every 4 ms
  EXPECT_EQ(runner.Ticks(), before + 2);
  runner.AdvanceNs(100'000'000);
  EXPECT_EQ(runner.Ticks(), 10u);  // never ahead of the clocks received
}

TEST_F(MpuModel, SystemMessagesFromMidiInReachTheHostWhenEnabled) {
  runner.MidiIn({0xF0, 1, 2, 0xF7, 0xF2, 0x10, 0x02, 0xFA});
  EXPECT_EQ(host.Data(), Bytes{});
  host.Command(0x97);
  host.Command(0x38);
  host.Command(0x39);
  runner.MidiIn({0xF0, 1, 2, 0xF7, 0xF2, 0x10, 0x02, 0xF3, 4, 0xFA, 0xFC});
  EXPECT_EQ(host.Data(), (Bytes{0xFF, 0xF0, 1, 2, 0xF7, 0xFF, 0xF2, 0x10, 0x02, 0xFF, 0xF3, 4, 0xFF,
                                0xFA, 0xFF, 0xFC}));
}

TEST_F(MpuModel, RealtimeAffectionStartsAndStopsFromMidiIn) {
  host.Command(0xEC, {0x00});
  runner.MidiIn({0xFA});
  EXPECT_FALSE(runner.Core().Playing());
  host.Command(0x91);
  host.Command(0x20);  // record standby: starts with the next start
  runner.MidiIn({0xFA});
  EXPECT_TRUE(runner.Core().Playing());
  EXPECT_TRUE(runner.Core().Recording());
  runner.AdvanceTicks(4);
  runner.MidiIn({0xFC});
  EXPECT_FALSE(runner.Core().Playing());
  host.Command(0x14);  // the data end still comes when the host stops recording
  EXPECT_EQ(host.Data(), (Bytes{4, 0xFC}));
}

TEST_F(MpuModel, ResetAcknowledgesAndRestoresPowerOnState) {
  host.Command(0xE0, {150});
  host.Command(0xC8);
  runner.IrqLock();
  runner.WriteCommand(0xFF);
  EXPECT_EQ(runner.ReadStatus() & MPU_STATUS_EMPTY, 0);
  EXPECT_EQ(runner.ReadData(), 0xFE);
  EXPECT_NE(runner.ReadStatus() & MPU_STATUS_EMPTY, 0);
  runner.IrqUnlock();
  EXPECT_EQ(runner.Core().Tempo(), 100);
  EXPECT_EQ(runner.Core().Timebase(), 120);
}

}  // namespace
}  // namespace quav
