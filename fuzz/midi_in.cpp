// Fuzz target: any bytes on MIDI In while recording, as an endpoint hands
// them over, through the software MPU-401's input, the driver's decoding of
// what the interface sends and the recorder, into the song.
//
// Input: one byte of choices (bit 0: keep the take; bit 1: record on track
// 5 instead of 1; bit 2: the interface sends system exclusive on to the
// host; bit 3: start 200 ticks before the last tick an event can have),
// then pieces, each a header byte (low 6 bits: how many MIDI bytes follow;
// high 2 bits: 0, 1, 5 or 40 interface ticks to run after them) and its
// bytes. Every run starts from a fresh song memory and clock. Afterwards
// every track's events must be in time order, and nothing may have
// reported an internal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace {

std::unique_ptr<quav::VirtualRunner> runner;
int keep_take = 1;

// Time moves on by a millisecond at every look, as it does for the program
// while it waits for the interface, so every bounded wait ends.
class MovingClock final : public quav::Clock {
 public:
  uint64_t MonotonicNs() override { return ns_ += 1'000'000; }
  int64_t RealtimeSeconds() override { return static_cast<int64_t>(ns_ / 1'000'000'000); }
  void SleepUntilNs(uint64_t deadline_ns) override {
    if (ns_ < deadline_ns) ns_ = deadline_ns;
  }
  void Restart() { ns_ = 0; }

 private:
  uint64_t ns_ = 0;
};

MovingClock moving_clock;

bool Prepare() {
  static quav::FakeTerminal term;
  quav::InstallClock(&moving_clock);
  quav::SetActiveTerminal(&term);
  quav::SetInternalErrorHook([](const char*, int, const char*) { std::abort(); });
  quav::SetErrorBoxHook([](const char*, const char*) {});
  quav::TransportUi ui;
  ui.show_message = [](const char*) {};
  ui.take_key = [] { return false; };
  ui.ask_yes_no = [](const char*, int) { return keep_take; };
  quav::SetTransportUi(ui);
  return true;
}

// A fresh interface for every input, so each run starts from the same state.
bool StartInterface(bool sysex_to_host) {
  quav::MpuCoreOptions o;
  o.metronome = quav::MetronomeSound::Off;
  o.midi_clock_out = false;
  runner = std::make_unique<quav::VirtualRunner>(o);
  quav::SetMpuPorts(runner.get());
  quav::MpuInstall(2, 0x330);
  quav::MpuReceivers receivers;
  quav::SetPlaybackReceivers(receivers);
  receivers.record_byte = quav::RecordByte;
  quav::SetMpuReceivers(receivers);
  if (!quav::MpuDetect()) return false;
  quav::MpuCommand(0xC5);
  quav::MpuSendFixedSetup();
  quav::MpuCommand(0x87);                         // bender on
  if (sysex_to_host) quav::MpuCommand(0x97);  // system exclusive to the host
  return true;
}

void CheckSong() {
  for (size_t k = 0; k < quav::tracks.size(); ++k) {
    const quav::Stream& s = quav::tracks[k].stream;
    const quav::Event* e = quav::StreamEvents(s);
    for (uint32_t i = 1; i < s.count; ++i) {
      if (e[i].time() >= e[i - 1].time()) continue;
      std::fprintf(stderr, "track %zu: event %u at %u before event %u at %u\n", k + 1, i, e[i].time(), i - 1,
                   e[i - 1].time());
      for (uint32_t j = 0; j < s.count; ++j)
        std::fprintf(stderr, "  %u: t %u  %02X %02X %02X dur %u\n", j, e[j].time(), e[j].status, e[j].data1,
                     e[j].data2, e[j].duration);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Prepare();
  if (!ready || size == 0) return 0;
  const uint8_t choices = data[0];
  keep_take = choices & 1;
  // Every run from the same start: a fresh song memory, the clock at zero.
  moving_clock.Restart();
  if (!quav::HeapInit(250, 16384, 0) || !quav::InitTrackTable()) std::abort();
  if (!quav::CreateMeterMap(4, 2, false) || !quav::CreateTempoMap(100, false)) std::abort();
  quav::ResetTempoOffsets();
  quav::realtime = quav::RealtimeSettings{};
  quav::realtime.metronome_record = false;
  quav::realtime.count_in = 0;
  quav::ResetAutoShuttle();
  quav::ResetPunch();
  quav::current_track = (choices & 2) ? 4 : 0;
  quav::SetNow((choices & 8) ? quav::TIME_MASK - 200 : 0);
  if (!StartInterface((choices & 4) != 0)) std::abort();
  if (quav::StartRecording()) {
    static constexpr uint64_t TICKS[4] = {0, 1, 5, 40};
    for (size_t p = 1; p < size;) {
      const uint8_t header = data[p++];
      const size_t n = std::min<size_t>(header & 0x3F, size - p);
      runner->MidiIn(data + p, n);
      p += n;
      runner->AdvanceTicks(TICKS[header >> 6]);
    }
    quav::StopRecording(false);
  }
  quav::FreeStream(quav::punch_backup);
  CheckSong();
  quav::MpuRemove();
  quav::SetMpuPorts(nullptr);
  runner.reset();
  quav::ClearTrackTable();
  quav::FreeMeterMap();
  quav::FreeTempoMap();
  quav::HeapShutdown();
  return 0;
}
