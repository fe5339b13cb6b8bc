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

constexpr int EVENTS_PER_TRACK = 4096;
constexpr uint32_t STEP = 15;  // ticks between a track's events
constexpr double WIRE_RATE = 16 * 1042.0;

uint32_t BuildSong() {
  static bool built = false;
  if (built) return song_end;
  built = true;
  HeapInit(250, UINT32_MAX, 0);
  InitTrackTable();
  CreateMeterMap(4, 2, false);
  CreateTempoMap(100, false);
  ResetTempoOffsets();
  for (int k = 0; k < TRACK_COUNT; ++k) {
    Track& t = tracks[k];
    Event* ev = AllocStream(t.stream, EVENTS_PER_TRACK);
    uint8_t ch = static_cast<uint8_t>(k % 16);
    for (int i = 0; i < EVENTS_PER_TRACK; ++i) {
      uint32_t time = static_cast<uint32_t>(i) * STEP + static_cast<uint32_t>(k % 5);
      uint8_t v = static_cast<uint8_t>(i % 128);
      switch (i % 8) {
        case 3: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(i % 3 ? 7 : 1), v); break;
        case 7: ev[i] = MakeEvent(time, static_cast<uint8_t>(0xC0 | ch), v); break;
        default: ev[i] = MakeEvent(time, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(36 + i % 60), 90, 10);
      }
    }
    t.flags = 0;
  }
  ComputeSongEnd();
  for (uint32_t t = 480; t < song_end; t += 480) InsertTempoChange(t, static_cast<int>(90 + t / 480 % 60), false);
  for (uint32_t m = 9; m < 120; m += 16) InsertMeterChange(m, m % 2 ? 3 : 4, 2);
  return song_end;
}

void BM_RenderWholeSong(benchmark::State& state) {
  BuildSong();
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
  BuildSong();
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
  uint32_t middle = BuildSong() / 2;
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
