// Playback engine throughput and start-up cost on a large song: 256 tracks
// of 4096 events each (about a million: dense short notes, controllers and
// patches), a tempo change every measure and a few meter changes.
//
// Render: the whole song through the software MPU-401 in virtual time;
// reported as MIDI messages per CPU second and as the ratio to the wire rate
// of 16 MIDI ports (16 x 1042 messages a second; target at least 1000x).
// Engine: the same song with the interface left out: every channel's
// requests answered until its data end, the bytes going nowhere; this is the
// engine's own share of the render.
// Arm: PreparePlayer plus ArmPlayer at the song's middle with the controller
// search-back on (target at most 5 ms).
#include <benchmark/benchmark.h>

#include "dense_song.h"

#include <cstdint>

#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/render.h"
#include "midi/settings.h"
#include "platform/mpu401/virtual_runner.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace {

using namespace quav;

constexpr double WIRE_RATE = 16 * 1042.0;


void BM_RenderWholeSong(benchmark::State& state) {
  bench::BuildDenseSong();
  RenderOptions options;
  options.midi_clock_out = false;
  double messages = 0;
  for (auto _ : state) {
    RenderResult r;
    RenderSong(options, &r);
    messages += static_cast<double>(r.messages.size());
    benchmark::DoNotOptimize(r.messages.data());
  }
  state.counters["msgs"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
  state.counters["msgs_per_cpu_s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
  state.counters["x_16_ports"] = benchmark::Counter(messages / WIRE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderWholeSong)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineAnswersRequests(benchmark::State& state) {
  bench::BuildDenseSong();
  LockPlaybackBlocks();
  static PlayerState player;
  double messages = 0;
  for (auto _ : state) {
    PreparePlayer(player, 0);
    ArmPlayer(player);  // no interface: nothing is sent
    for (int ch = 0; ch < PLAY_CHANNELS; ++ch) {
      const MpuTrackSlot& slot = player.slots[ch];
      while (slot.message[0] != MPU_DATA_END) {
        if (slot.delta < TIMING_OVERFLOW_TICKS) messages += 1;
        OnTrackRequest(ch);
      }
    }
  }
  UnlockPlaybackBlocks();
  state.counters["msgs_per_cpu_s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
  state.counters["x_16_ports"] = benchmark::Counter(messages / WIRE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineAnswersRequests)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrepareAndArmAtMiddle(benchmark::State& state) {
  uint32_t middle = bench::BuildDenseSong() / 2;
  VirtualRunner runner;
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  MpuDetect();
  LockPlaybackBlocks();
  realtime.search_back = true;
  static PlayerState player;
  for (auto _ : state) {
    chase_needed = true;
    PreparePlayer(player, middle);
    ArmPlayer(player);
    benchmark::DoNotOptimize(player.slots[0].delta);
  }
  realtime.search_back = false;
  UnlockPlaybackBlocks();
  MpuRemove();
  SetMpuPorts(nullptr);
}
BENCHMARK(BM_PrepareAndArmAtMiddle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
