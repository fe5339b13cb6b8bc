// Fixture for the transport and record tests: an empty 4/4 song at tempo
// 100, the driver on the software MPU-401 in virtual time with playback and
// the recorder as its receivers, and a scripted user: while the transport
// waits, each "key check" is one step: the MIDI In scripted for that step
// arrives, the interface runs one tick (on the MIDI clock only when clocks
// granted one), and a key is reported when one is due.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/record.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/clock.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/fake_terminal.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav::test {

using Bytes = std::vector<uint8_t>;

struct Sent {
  uint64_t tick;  // interface ticks since the runner was made
  Bytes bytes;
  bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << "@" << s.tick << std::hex;
  for (uint8_t b : s.bytes) os << " " << int{b};
  return os << std::dec;
}

class TransportTest : public ::testing::Test {
 protected:
  static TransportTest* self;

  void SetUp() override {
    self = this;
    ASSERT_EQ(HeapInit(250, 16384, 0), 1);
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    ResetTempoOffsets();
    realtime = RealtimeSettings{};
    realtime.metronome_record = false;
    ResetAutoShuttle();
    ResetPunch();
    now = 0;
    work_changed = false;
    InstallClock(&clock);
    SetActiveTerminal(&term);
    SetInternalErrorHook([](const char* module, int, const char* message) {
      self->reports.push_back(std::string(module) + ":" + message);
    });
    SetErrorBoxHook([](const char* l1, const char* l2) {
      self->error_boxes.push_back(std::string(l1) + "/" + l2);
    });
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    MpuReceivers receivers;
    SetPlaybackReceivers(receivers);
    receivers.record_byte = RecordByte;
    SetMpuReceivers(receivers);
    ASSERT_TRUE(MpuDetect());
    MpuCommand(0xC5);
    MpuSendFixedSetup();
    MpuCommand(0x87);  // bender on, as a new song has it
    TransportUi ui;
    ui.show_message = [](const char* text) { self->messages.push_back(text); };
    ui.take_key = [] { return self->Step(); };
    ui.ask_yes_no = [](const char* q, int) {
      self->questions.push_back(q);
      return self->answer;
    };
    SetTransportUi(ui);
  }

  void TearDown() override {
    if (playing) StopPlayback(false);
    if (recording) StopRecording(false);
    SetTransportUi({});
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    FreeStream(punch_backup);
    ClearTrackTable();
    FreeMeterMap();
    FreeTempoMap();
    realtime = RealtimeSettings{};
    ResetAutoShuttle();
    ResetPunch();
    SetInternalErrorHook(nullptr);
    SetErrorBoxHook(nullptr);
    SetActiveTerminal(nullptr);
    InstallClock(nullptr);
    HeapShutdown();
    EXPECT_TRUE(reports.empty()) << reports.front();
  }

  // One step; true when a key is scripted for it.
  bool Step() {
    uint64_t t = steps++;
    if (auto it = midi_in.find(t); it != midi_in.end()) {
      runner.MidiIn(it->second.data(), it->second.size());
    }
    runner.AdvanceTicks(1);
    return key_at == t;
  }
  // Runs the interface n ticks with the scripted MIDI In.
  void Run(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) Step();
  }
  // MIDI In scripted for a step counted from now.
  void InAfter(uint64_t n, Bytes bytes) {
    Bytes& at = midi_in[steps + n];
    at.insert(at.end(), bytes.begin(), bytes.end());
  }

  Track& Add(int k, Event e) {
    Track& t = tracks[k];
    EXPECT_EQ(InsertEvent(t.stream, t.stream.count, e), 1);
    t.flags &= static_cast<uint8_t>(~TRACK_MUTED);
    ComputeSongEnd();
    return t;
  }
  static Event Note(uint32_t t, uint8_t key, uint16_t duration = 60, uint8_t channel = 0) {
    return MakeEvent(t, static_cast<uint8_t>(0x90 | channel), key, 100, duration);
  }
  // Channel messages MIDI Out carried (clocks, start, stop left out).
  std::vector<Sent> ChannelOut() const {
    std::vector<Sent> out;
    uint32_t last = UINT32_MAX;
    for (const MidiOutByte& b : runner.Out()) {
      if (b.message != last) {
        last = b.message;
        out.push_back({b.tick, {}});
      }
      out.back().bytes.push_back(b.byte);
    }
    std::erase_if(out, [](const Sent& s) { return s.bytes[0] >= 0xF8; });
    return out;
  }
  // Every MIDI Out byte, in order, real-time ones but clocks included.
  Bytes OutWithoutClocks() const {
    Bytes out;
    for (const MidiOutByte& b : runner.Out()) {
      if (b.byte != 0xF8) out.push_back(b.byte);
    }
    return out;
  }
  std::vector<Event> EventsOf(int k) const {
    const Stream& s = tracks[k].stream;
    const Event* e = StreamEvents(s);
    return e ? std::vector<Event>(e, e + s.count) : std::vector<Event>{};
  }
  std::vector<uint32_t> TimesOf(int k) const {
    std::vector<uint32_t> out;
    for (const Event& e : EventsOf(k)) out.push_back(e.time());
    return out;
  }

  VirtualRunner runner{[] {
    MpuCoreOptions o;
    o.metronome = MetronomeSound::Off;
    o.midi_clock_out = false;
    return o;
  }()};
  FakeClock clock;
  FakeTerminal term;
  uint64_t steps = 0;
  std::map<uint64_t, Bytes> midi_in;  // by step
  uint64_t key_at = UINT64_MAX;
  int answer = 1;
  std::vector<std::string> messages, questions, reports, error_boxes;
};

inline TransportTest* TransportTest::self = nullptr;

}  // namespace quav::test
