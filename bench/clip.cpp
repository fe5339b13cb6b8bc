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
#include <cstring>
#include <vector>

#include "edit/clip.h"
#include "ratio_reporter.h"
#include "selected_song.h"
#include "song/clipboard.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"

namespace quav {
namespace {

constexpr uint16_t EVENTS = bench::SONG_EVENTS;
constexpr uint32_t FROM = EVENTS / 4 * bench::SONG_STEP;  // the region: the middle half of every track
constexpr uint32_t THRU = FROM + EVENTS / 2 * bench::SONG_STEP - 1;
constexpr uint16_t TAKEN = EVENTS / 2;
constexpr const char* PROGRAM = "bench_clip";

[[noreturn]] void NoRoom() { bench::NoRoomForSong(PROGRAM); }
void Restore() { bench::RestoreSelectedSong(PROGRAM); }
const Event* Pristine(int t) { return bench::PristineTrack(t); }
// The region's events are positions FIRST .. FIRST + TAKEN - 1 of every track.
constexpr uint16_t FIRST = EVENTS / 4;
static_assert(FIRST * bench::SONG_STEP == FROM && (FIRST + TAKEN) * bench::SONG_STEP == THRU + 1);

// e with time moved by delta, in one 8-byte load and store.
Event Moved(const Event& e, int32_t delta) {
  uint64_t raw;
  std::memcpy(&raw, &e, sizeof raw);
  const uint64_t time = (raw + static_cast<uint64_t>(static_cast<int64_t>(delta))) & TIME_MASK;
  raw = (raw & ~uint64_t{TIME_MASK}) | time;
  Event out;
  std::memcpy(&out, &raw, sizeof out);
  return out;
}
// A region event as the clipboard holds it.
Event Taken(const Event& e) { return Moved(e, -static_cast<int32_t>(FROM)); }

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
      for (uint16_t i = FIRST; i < FIRST + TAKEN; ++i) *o++ = Taken(in[i]);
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
      for (uint16_t i = 0; i < FIRST; ++i) *b++ = in[i];
      for (uint16_t i = FIRST; i < FIRST + TAKEN; ++i) *a++ = Taken(in[i]);
      for (uint16_t i = FIRST + TAKEN; i < EVENTS; ++i) *b++ = in[i];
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
      // The pasted events: the clipboard's times moved back to the paste time.
      for (uint16_t i = FIRST; i < FIRST + TAKEN; ++i) *o++ = Moved(Taken(in[i]), static_cast<int32_t>(FROM));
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
  quav::bench::MakeSelectedSong(quav::PROGRAM);
  quav::RegisterAll();
  quav::RatioReporter reporter("measured", "floor", "measured/floor");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::FreeClipboard();
  quav::ClearTrackTable();
  quav::HeapShutdown();
  return 0;
}
