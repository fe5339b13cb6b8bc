// Copy, Cut and Paste of a region holding half of a song of 256 selected
// tracks x 4096 events, against floors that copy the same events between
// plain arrays: Copy the region's events into a second array, Cut the
// region's events into one array and the rest into another, Paste the taken
// events and the track's own into one array. Pairs are <command>/measured and
// <command>/floor; the ratio measured/floor is printed after the table
// (target: at most 3). The song and the clipboard are put back untimed
// before each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "edit/clip.h"
#include "ratio_reporter.h"
#include "song/clipboard.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"

namespace quav {
namespace {

constexpr uint16_t EVENTS = 4096;
constexpr uint32_t STEP = 30;                // ticks between a track's events
constexpr uint32_t FROM = EVENTS / 4 * STEP;  // the region: the middle half of every track
constexpr uint32_t THRU = FROM + EVENTS / 2 * STEP - 1;
constexpr uint16_t TAKEN = EVENTS / 2;

Event Made(int t, uint32_t i) {
  const uint32_t time = i * STEP + static_cast<uint32_t>(t % 7);
  if (i % 8 == 7) return MakeEvent(time, 0xB0, 7, static_cast<uint8_t>(i & 0x7F));
  return MakeEvent(time, 0x90, static_cast<uint8_t>(36 + i % 48), static_cast<uint8_t>(i & 0x7F), 100);
}

std::vector<Event> pristine;  // TRACK_COUNT x EVENTS

[[noreturn]] void NoRoom() {
  std::fprintf(stderr, "bench_clip: no room for the song\n");
  std::exit(1);
}

void MakeSong() {
  pristine.resize(static_cast<size_t>(TRACK_COUNT) * EVENTS);
  for (int t = 0; t < TRACK_COUNT; ++t) {
    for (uint32_t i = 0; i < EVENTS; ++i) pristine[static_cast<size_t>(t) * EVENTS + i] = Made(t, i);
    if (!AllocStream(tracks[static_cast<size_t>(t)].stream, EVENTS)) NoRoom();
    SetTrackSelected(t, true);
  }
}

void Restore() {
  for (int t = 0; t < TRACK_COUNT; ++t) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    if (s.count != EVENTS) {
      FreeStream(s);
      if (!AllocStream(s, EVENTS)) NoRoom();
    }
    std::memcpy(StreamEvents(s), &pristine[static_cast<size_t>(t) * EVENTS], EVENTS * sizeof(Event));
  }
}

const Event* Pristine(int t) { return &pristine[static_cast<size_t>(t) * EVENTS]; }
bool InRegion(const Event& e) { return e.time() >= FROM && e.time() <= THRU; }

void CopyMeasured(benchmark::State& st) {
  Restore();
  for (auto _ : st) {
    if (!CopyToClipboard({FROM, THRU, false, nullptr})) NoRoom();
    benchmark::ClobberMemory();
  }
}

void CutMeasured(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    Restore();
    st.ResumeTiming();
    if (!CutToClipboard({FROM, THRU, false, nullptr})) NoRoom();
    benchmark::ClobberMemory();
  }
}

void PasteMeasured(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    FreeClipboard();
    Restore();
    if (!CopyToClipboard({FROM, THRU, false, nullptr})) NoRoom();
    st.ResumeTiming();
    if (PasteClipboard({FROM, 1, false, PASTE_HOLE_NONE, -1}) != PASTE_DONE) NoRoom();
    benchmark::ClobberMemory();
  }
}

// The floors: each track's events read from one plain array and written to
// others, with the same time arithmetic.
void CopyFloor(benchmark::State& st) {
  std::vector<Event> out(static_cast<size_t>(TRACK_COUNT) * TAKEN);
  for (auto _ : st) {
    Event* o = out.data();
    for (int t = 0; t < TRACK_COUNT; ++t) {
      const Event* in = Pristine(t);
      for (uint16_t i = 0; i < EVENTS; ++i) {
        if (!InRegion(in[i])) continue;
        Event e = in[i];
        e.set_time(e.time() - FROM);
        *o++ = e;
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void CutFloor(benchmark::State& st) {
  std::vector<Event> taken(static_cast<size_t>(TRACK_COUNT) * TAKEN);
  std::vector<Event> kept(static_cast<size_t>(TRACK_COUNT) * (EVENTS - TAKEN));
  for (auto _ : st) {
    Event* a = taken.data();
    Event* b = kept.data();
    for (int t = 0; t < TRACK_COUNT; ++t) {
      const Event* in = Pristine(t);
      for (uint16_t i = 0; i < EVENTS; ++i) {
        if (InRegion(in[i])) {
          Event e = in[i];
          e.set_time(e.time() - FROM);
          *a++ = e;
        } else {
          *b++ = in[i];
        }
      }
    }
    benchmark::DoNotOptimize(taken.data());
    benchmark::DoNotOptimize(kept.data());
    benchmark::ClobberMemory();
  }
}

void PasteFloor(benchmark::State& st) {
  std::vector<Event> out(static_cast<size_t>(TRACK_COUNT) * (EVENTS + TAKEN));
  for (auto _ : st) {
    Event* o = out.data();
    for (int t = 0; t < TRACK_COUNT; ++t) {
      const Event* in = Pristine(t);
      for (uint16_t i = 0; i < EVENTS; ++i) *o++ = in[i];
      for (uint16_t i = 0; i < EVENTS; ++i) {
        if (InRegion(in[i])) *o++ = in[i];
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void RegisterAll() {
  benchmark::RegisterBenchmark("copy/measured", CopyMeasured)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("copy/floor", CopyFloor)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cut/measured", CutMeasured)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cut/floor", CutFloor)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paste/measured", PasteMeasured)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paste/floor", PasteFloor)->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // No meter map: 256 tracks and their 256 clipboard streams take every handle.
  if (!quav::HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "bench_clip: no heap arena\n");
    return 1;
  }
  quav::InitTrackTable();
  quav::InitClipboard();
  quav::MakeSong();
  quav::RegisterAll();
  quav::RatioReporter reporter("measured", "floor", "measured/floor");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::FreeClipboard();
  quav::ClearTrackTable();
  quav::HeapShutdown();
  return 0;
}
