// The event transforms over one region of 256 selected tracks x 4096 events
// against a floor: a plain loop applying the same per-event rule to an array
// of the same events. Pairs are <transform>/measured and <transform>/floor;
// the ratio measured/floor is printed after the table (target: at most 3).
// <transform>+undo/measured adds the undo copies the command takes first,
// against the same floor. The events are put back untimed before each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "edit/search.h"
#include "edit/transform.h"
#include "ratio_reporter.h"
#include "selected_song.h"
#include "song/clipboard.h"
#include "song/heapmem.h"
#include "song/keysig.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/undo.h"

namespace quav {
namespace {

constexpr uint16_t EVENTS = bench::SONG_EVENTS;
constexpr TransformRegion REGION{0, TIME_MASK, false};
using bench::pristine;

void Restore() { bench::RestoreSelectedSong("bench_transform"); }

template <typename Transform>
void Measured(benchmark::State& st, Transform transform, bool with_undo) {
  for (auto _ : st) {
    st.PauseTiming();
    ClearUndo();
    Restore();
    st.ResumeTiming();
    if (with_undo) TakeUndoCopies(UNDO_SELECTED_TRACKS, "bench");
    transform();
    benchmark::ClobberMemory();
  }
  ClearUndo();
}

template <typename Change>
void Floor(benchmark::State& st, Change change) {
  std::vector<Event> events;
  for (auto _ : st) {
    st.PauseTiming();
    events = pristine;
    st.ResumeTiming();
    for (Event& e : events) change(e);
    benchmark::DoNotOptimize(events.data());
    benchmark::ClobberMemory();
  }
}

bool IsNote(const Event& e) { return (e.status & 0xF0) == 0x90; }

// The resolution as the command has it: read at run time, so the floor's
// divisions are divisions too.
uint32_t resolution = 120;

void RegisterAll() {
  struct Work {
    const char* name;
    void (*transform)();
    void (*change)(Event&);
  };
  static const Work works[] = {
      {"quantize", [] { QuantizeRegion(REGION, resolution, true, true); },
       [](Event& e) {
         if (!IsNote(e)) return;
         e.set_time(QuantizedTime(e.time(), resolution));
         e.duration = QuantizedDuration(e.duration, resolution);
       }},
      {"slide", [] { SlideRegion(REGION, 480); }, [](Event& e) { e.set_time(e.time() + 480); }},
      {"velocity_scale", [] { ScaleVelocities(REGION, 10, 120); },
       [](Event& e) {
         if (IsNote(e)) e.data2 = ScaledVelocity(e.time(), REGION.from, REGION.thru, 10, 120);
       }},
      {"controller_fill",
       [] {
         for (int t = 0; t < TRACK_COUNT; ++t) FillControllers(t, 7, 0, 0, 127, 0, EVENTS * 30);
       },
       [](Event& e) {
         if ((e.status & 0xF0) == 0xB0 && e.data1 == 7) e.status = 0;  // marked for removal
       }},
      {"pitch_transpose", [] { TransposeRegion(REGION, 3, true); },
       [](Event& e) {
         if (IsNote(e)) e.data1 = TransposedKey(e.data1, 3, true, 0);
       }},
      {"length", [] { LengthenRegion(REGION, 150, true, true); },
       [](Event& e) {
         e.set_time(LengthenedTime(e.time(), 0, 1.5));
         if (IsNote(e)) e.duration = LengthenedDuration(e.duration, 1.5);
       }},
      {"retrograde", [] { RetrogradeRegion({0, EVENTS * 30, false}); },
       [](Event& e) { e.set_time(RetrogradeTime(e.time(), 0, EVENTS * 30)); }},
  };
  for (const Work& w : works) {
    const std::string name = w.name;
    benchmark::RegisterBenchmark((name + "/measured").c_str(), [&w](benchmark::State& st) {
      Measured(st, w.transform, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/floor").c_str(), [&w](benchmark::State& st) {
      Floor(st, w.change);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "+undo/measured").c_str(), [&w](benchmark::State& st) {
      Measured(st, w.transform, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "+undo/floor").c_str(), [&w](benchmark::State& st) {
      Floor(st, w.change);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // No meter map: 256 tracks and their 256 undo copies take every handle.
  if (!quav::HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "bench_transform: no heap arena\n");
    return 1;
  }
  quav::InitTrackTable();
  quav::InitClipboard();
  quav::InitUndo();
  quav::InitSearch();
  quav::key_signature = 0;
  benchmark::DoNotOptimize(quav::resolution);
  quav::bench::MakeSelectedSong("bench_transform");
  quav::RegisterAll();
  quav::RatioReporter reporter("measured", "floor", "measured/floor");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::ClearUndo();
  quav::ClearTrackTable();
  quav::HeapShutdown();
  return 0;
}
