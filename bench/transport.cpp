// Transport and recording timing.
//
// PlayToFirstNote: Play (F4) on a song of 256 tracks x 4096 events (about a
// million: dense notes, controllers and patches) from its middle, through
// the driver and the software MPU-401 on virtual time: the CPU time from the
// command until the first note has left on MIDI Out (it plays on receipt,
// so nothing waits for a tick), with and without the controller
// search-back. Target: at most 5 ms.
//
// RecordLateness: the software MPU-401 on its real-time runner at tempo 250
// (2 ms a tick) records notes sent on a scripted MIDI In at known
// CLOCK_MONOTONIC times; each recorded event's tick is compared with the
// tick its send time falls in. Reported: p50, p99 and worst lateness in
// ticks (target p99 <= 1).
#include <benchmark/benchmark.h>

#include "dense_song.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/midiport/midi_port.h"
#include "platform/progstate.h"
#include "platform/mpu401/realtime_runner.h"
#include "platform/mpu401/virtual_runner.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace {

using namespace quav;


bool NoteOut(const VirtualRunner& runner) {
  for (const MidiOutByte& b : runner.Out()) {
    if ((b.byte & 0xF0) == 0x90) return true;
  }
  return false;
}

void BM_PlayToFirstNote(benchmark::State& state) {
  bench::BuildDenseSong();
  MpuCoreOptions options;
  options.metronome = MetronomeSound::Off;
  options.midi_clock_out = false;
  VirtualRunner runner(options);
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  MpuReceivers receivers;
  SetPlaybackReceivers(receivers);
  SetMpuReceivers(receivers);
  MpuDetect();
  MpuCommand(0xC5);
  MpuSendFixedSetup();
  mpu_present = true;  // the search-back runs only with an interface
  realtime = RealtimeSettings{};
  realtime.search_back = state.range(0) != 0;
  const uint32_t middle = 2048 * bench::STEP;  // a note of track 0, on a MIDI beat (30 ticks)
  int missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetNow(middle);  // also marks the controller state stale
    runner.ClearOut();
    state.ResumeTiming();
    PlayCommand();
    state.PauseTiming();
    if (!NoteOut(runner)) ++missed;
    StopPlayback(false);
    state.ResumeTiming();
  }
  state.counters["no_note_yet"] = missed;
  realtime = RealtimeSettings{};
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
}
BENCHMARK(BM_PlayToFirstNote)->Arg(0)->Arg(1)->ArgName("search_back")->Unit(benchmark::kMillisecond);

// MIDI In that delivers each scripted byte once its send time has come.
class ScriptedIn final : public MidiIn {
 public:
  explicit ScriptedIn(std::vector<MidiInByte> script) : script_(std::move(script)) {}
  size_t Poll(MidiInByte* buf, size_t max) override {
    int64_t t = EndpointNowNs();
    size_t n = 0;
    size_t next = next_.load();
    while (n < max && next < script_.size() && script_[next].time_ns <= t) buf[n++] = script_[next++];
    next_.store(next);
    return n;
  }
  bool Done() const { return next_.load() == script_.size(); }

 private:
  std::vector<MidiInByte> script_;
  std::atomic<size_t> next_{0};
};

constexpr int64_t TICK_NS = 2'000'000;  // tempo 250, 120 ticks a quarter

void BM_RecordLateness(benchmark::State& state) {
  constexpr int NOTES = 400;
  constexpr int64_t GAP_NS = 7'300'000;  // not a whole number of ticks: sends fall all over a tick
  HeapInit(250, 1u << 16, 0);
  std::vector<int64_t> lateness;
  for (auto _ : state) {
    const int64_t t0 = EndpointNowNs() + 50'000'000;
    std::vector<MidiInByte> script;
    std::vector<int64_t> sent;
    for (int i = 0; i < NOTES; ++i) {
      int64_t at = t0 + i * GAP_NS;
      sent.push_back(at);
      uint8_t key = static_cast<uint8_t>(40 + i % 40);
      for (uint8_t b : {uint8_t{0x90}, key, uint8_t{100}}) script.push_back({b, at});
      for (uint8_t b : {uint8_t{0x80}, key, uint8_t{0}}) script.push_back({b, at + GAP_NS / 2});
    }
    ScriptedIn in(script);
    MpuCoreOptions options;
    options.metronome = MetronomeSound::Off;
    options.midi_clock_out = false;
    RealtimeRunner runner(MonotonicClock(), nullptr, &in, options);
    runner.Start(true);
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    MpuReceivers receivers;
    receivers.record_byte = RecordByte;
    SetMpuReceivers(receivers);
    MpuDetect();
    MpuCommand(0xC5);
    MpuSendFixedSetup();
    MpuCommand(0xE0, {250});
    MpuCommand(0xEC, {0x00});  // MIDI In only
    MpuCommand(0x8E);
    Stream take;
    StartLiveRecord(take, 0, 0);
    // Recording starts on a tick boundary: its tick 0 is the tick after
    // this one, so wait for a fresh tick to know where it lies.
    uint64_t before = runner.Ticks();
    while (runner.Ticks() == before) std::this_thread::yield();
    const int64_t start_ns = EndpointNowNs();
    MpuCommand(0x2A);
    while (!in.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MpuCommand(0x15);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint16_t n = StopLiveRecord();
    runner.Stop();
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    const Event* ev = StreamEvents(take);
    // The tick each send fell in, counted from the record start (which lies
    // just after a tick boundary).
    for (uint16_t i = 0; i < n && i < NOTES; ++i) {
      int64_t expected = (sent[i] - start_ns) / TICK_NS;
      lateness.push_back(static_cast<int64_t>(ev[i].time()) - expected);
    }
    state.counters["recorded"] = n;
    FreeStream(take);
  }
  std::sort(lateness.begin(), lateness.end());
  auto at = [&](double q) {
    return static_cast<double>(lateness[static_cast<size_t>(q * static_cast<double>(lateness.size() - 1))]);
  };
  if (!lateness.empty()) {
    state.counters["p50_ticks"] = at(0.5);
    state.counters["p99_ticks"] = at(0.99);
    state.counters["max_ticks"] = static_cast<double>(lateness.back());
    state.counters["min_ticks"] = static_cast<double>(lateness.front());
  }
  HeapShutdown();
}
BENCHMARK(BM_RecordLateness)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
