// Measure view: one full redraw (header, 16 rows of 50 measure cells, both
// scroll bars) on a 256-track song of 65535 events per track against the
// same on a 16-track song of 64 events per track. In both songs nearly every
// cell on screen holds events. The cells cost one time search per marked
// cell, so the big song should cost less than 3 times the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/term/fake_terminal.h"
#include "ratio_reporter.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "views/measure_cells.h"
#include "views/measwin.h"
#include "views/view_window.h"

namespace quav {
namespace {

enum class Song { NONE, BIG, SMALL };
Song loaded = Song::NONE;

// tracks x events notes, `step` ticks apart, then Now at measure `at` (index).
bool Build(int track_count, uint16_t events, uint32_t step, uint32_t at) {
  CloseMeasureView();
  ClearTrackTable();
  for (int k = 0; k < track_count; ++k) {
    Track& t = tracks[static_cast<size_t>(k)];
    Event* ev = AllocStream(t.stream, events);
    if (!ev) return false;
    for (uint32_t i = 0; i < events; ++i)
      ev[i] = MakeEvent(i * step + static_cast<uint32_t>(k % 5), static_cast<uint8_t>(0x90 | (k % 16)),
                        static_cast<uint8_t>(36 + i % 60), 90, 10);
    t.flags = 0;
  }
  ComputeSongEnd();
  now = MeasureIndexStart(at);
  return OpenMeasureView();
}

void Load(benchmark::State& state, Song song) {
  if (loaded == song) return;
  // Big: 65535 events 15 ticks apart, about 2000 measures; the strip in
  // the middle. Small: 64 events over the first 50 measures.
  const bool ok = song == Song::BIG ? Build(TRACK_COUNT, MAX_STREAM_EVENTS, 15, 1000) : Build(16, 64, 375, 0);
  if (!ok) state.SkipWithError("the song does not fit in the heap");
  loaded = song;
}

void Redraw(benchmark::State& state, Song song) {
  Load(state, song);
  for (auto _ : state) {
    RedrawMeasureView();
    benchmark::ClobberMemory();
  }
}

void BM_RedrawBig(benchmark::State& state) { Redraw(state, Song::BIG); }
void BM_RedrawSmall(benchmark::State& state) { Redraw(state, Song::SMALL); }

BENCHMARK(BM_RedrawBig)->Name("MeasureRedraw/256x65535")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawSmall)->Name("MeasureRedraw/16x64")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // 256 x 65535 events take 128 MiB.
  setenv("QUAV_HEAP_KB", "262144", 0);
  if (!quav::HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "bench_measwin: no heap arena\n");
    return 1;
  }
  quav::FakeTerminal term;
  quav::SetActiveTerminal(&term);
  if (!quav::InitScreenWith(nullptr) || !quav::CreateViewWindows() || !quav::InitTrackTable() ||
      !quav::CreateMeterMap(4, 2, false) || !quav::CreateTempoMap(100, false)) {
    std::fprintf(stderr, "bench_measwin: no screen or song\n");
    return 1;
  }
  quav::RatioReporter reporter("256x65535", "16x64", "big/small");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::CloseMeasureView();
  quav::ClearTrackTable();
  quav::ShutdownScreen();
  quav::SetActiveTerminal(nullptr);
  quav::HeapShutdown();
  return 0;
}
