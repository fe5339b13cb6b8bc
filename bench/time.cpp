// Cost of the musical-time conversions on meter and tempo maps of 1, 100 and
// 10000 entries. Each conversion is one binary search plus arithmetic, so the
// time per call should grow with log(entries).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "song/heapmem.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace {

using namespace quav;

// Installs maps of n entries the way a loaded work file does: one block
// filled in place, then the derived fields recomputed.
void BuildMaps(int n) {
  static bool heap_ready = false;
  if (!heap_ready) heap_ready = HeapInit(250, 0xFFFF, 0) == 1;
  FreeMeterMap();
  FreeTempoMap();
  Handle mh = AllocHandle(static_cast<uint32_t>(n) * sizeof(MeterEntry));
  Handle th = AllocHandle(static_cast<uint32_t>(n) * sizeof(TempoEntry));
  auto* m = static_cast<MeterEntry*>(HandlePtr(mh));
  for (int i = 0; i < n; ++i) {
    m[i] = MeterEntry{0, static_cast<uint16_t>(1 + 3 * i), static_cast<uint8_t>(2 + i % 6),
                      static_cast<uint8_t>(1 + i % 3), 0, 0, 0};
  }
  meter_map = {static_cast<uint16_t>(n), mh};
  RecomputeMeterStarts(0);
  auto* t = static_cast<TempoEntry*>(HandlePtr(th));
  for (int i = 0; i < n; ++i) {
    t[i] = TempoEntry{static_cast<uint32_t>(i) * 1000, 0, static_cast<int16_t>(60 + i % 120), 0.0};
  }
  tempo_map = {static_cast<uint16_t>(n), th};
  RecomputeTempoFrames(0);
  SetTimeFormat(TIME_MBT);
}

// Song positions spread over the whole map and a little beyond.
std::vector<uint32_t> Probes(uint32_t end) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<uint32_t> dist(0, end);
  std::vector<uint32_t> v(4096);
  for (uint32_t& x : v) x = dist(rng);
  return v;
}

uint32_t MapEnd() {
  uint32_t meter_end = MeterEntries()[meter_map.count - 1].start + 10000;
  uint32_t tempo_end = TempoEntries()[tempo_map.count - 1].start + 10000;
  return meter_end > tempo_end ? meter_end : tempo_end;
}

void BM_TickToMusical(benchmark::State& state) {
  BuildMaps(static_cast<int>(state.range(0)));
  std::vector<uint32_t> p = Probes(MapEnd());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TickToMusical(p[i++ & 4095]));
  }
}

void BM_MusicalToTick(benchmark::State& state) {
  BuildMaps(static_cast<int>(state.range(0)));
  std::vector<MusicalTime> p;
  for (uint32_t t : Probes(MapEnd())) p.push_back(TickToMusical(t));
  size_t i = 0;
  for (auto _ : state) {
    const MusicalTime& m = p[i++ & 4095];
    benchmark::DoNotOptimize(MusicalToTick(m.measure, m.beat, m.tick));
  }
}

void BM_FormatTime(benchmark::State& state) {
  BuildMaps(static_cast<int>(state.range(0)));
  SetTimeFormat(static_cast<int>(state.range(1)));
  std::vector<uint32_t> p = Probes(MapEnd());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatTime(p[i++ & 4095]));
  }
}

void BM_TickToFrames(benchmark::State& state) {
  BuildMaps(static_cast<int>(state.range(0)));
  std::vector<uint32_t> p = Probes(MapEnd());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TickToFrames(p[i++ & 4095]));
  }
}

// A map built one change after another at its end, as the MIDI file and
// release-1 readers build it: each insertion should cost the same however
// many entries are already there.
void BM_AppendTempoChanges(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildMaps(1);
  for (auto _ : state) {
    CreateTempoMap(100, false);
    for (int i = 1; i < n; ++i) InsertTempoChange(static_cast<uint32_t>(i) * 10, 60 + i % 120, false);
    benchmark::DoNotOptimize(tempo_map.count);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_TickToMusical)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_MusicalToTick)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_FormatTime)
    ->Args({1, TIME_MBT})
    ->Args({100, TIME_MBT})
    ->Args({10000, TIME_MBT})
    ->Args({1, TIME_SMPTE30})
    ->Args({100, TIME_SMPTE30})
    ->Args({10000, TIME_SMPTE30});
BENCHMARK(BM_TickToFrames)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_AppendTempoChanges)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
