// One-level undo: the exchange of Undo and redo must not depend on how many
// events the tracks hold, and taking the copies must cost about what copying
// the same bytes costs. Pairs are named <work>/measured and <work>/baseline;
// after the table the ratio measured/baseline is printed:
//   undo_redo_256_tracks  Undo + redo of 256 marked tracks of 65535 events,
//                         against the same with tracks of 64 events (under 2)
//   prepare_undo          the copies of 64 selected tracks of 65535 events,
//                         against memcpy of the same bytes (within 2)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/environment.h"
#include "ratio_reporter.h"
#include "song/clipboard.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/undo.h"

namespace quav {
namespace {

constexpr int COPY_TRACKS = 64;

void FillTracks(int count, uint16_t events) {
  ClearUndo();
  ClearTrackTable();
  for (int t = 0; t < count; ++t) {
    Event* e = AllocStream(tracks[static_cast<size_t>(t)].stream, events);
    if (!e) {
      std::fprintf(stderr, "bench_undo: no room for the tracks\n");
      std::exit(1);
    }
    for (uint32_t i = 0; i < events; ++i) e[i] = MakeEvent(i * 4, 0x90, static_cast<uint8_t>(i & 0x7F), 64, 60);
  }
}

void SelectFirst(int count) {
  for (int t = 0; t < TRACK_COUNT; ++t) SetTrackSelected(t, t < count);
  current_track = 0;
}

void UndoRedo(benchmark::State& st, uint16_t events) {
  FillTracks(TRACK_COUNT, events);
  SelectFirst(TRACK_COUNT);
  if (!TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize")) {
    st.SkipWithError("no room for the copies");
    return;
  }
  for (auto _ : st) {
    ApplyUndo();
    ApplyUndo();
    benchmark::DoNotOptimize(tracks[0].stream.handle);
  }
  ClearUndo();
  ClearTrackTable();
}
void UndoRedoBig(benchmark::State& st) { UndoRedo(st, MAX_STREAM_EVENTS); }
void UndoRedoSmall(benchmark::State& st) { UndoRedo(st, 64); }

void PrepareUndoCopies(benchmark::State& st) {
  FillTracks(COPY_TRACKS, MAX_STREAM_EVENTS);
  SelectFirst(COPY_TRACKS);
  for (auto _ : st) {
    if (!TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize")) {
      st.SkipWithError("no room for the copies");
      break;
    }
    benchmark::DoNotOptimize(undo_streams[0].handle);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * COPY_TRACKS * MAX_STREAM_EVENTS * 8);
  ClearUndo();
  ClearTrackTable();
}

void MemcpySameBytes(benchmark::State& st) {
  const size_t bytes = static_cast<size_t>(MAX_STREAM_EVENTS) * sizeof(Event);
  std::vector<std::vector<char>> from(COPY_TRACKS, std::vector<char>(bytes, 1));
  std::vector<std::vector<char>> to(COPY_TRACKS, std::vector<char>(bytes, 0));
  for (auto _ : st) {
    for (int t = 0; t < COPY_TRACKS; ++t) std::memcpy(to[static_cast<size_t>(t)].data(), from[static_cast<size_t>(t)].data(), bytes);
    benchmark::DoNotOptimize(to[0].data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * COPY_TRACKS * static_cast<int64_t>(bytes));
}

}  // namespace
}  // namespace quav

BENCHMARK(quav::UndoRedoBig)->Name("undo_redo_256_tracks/measured");
BENCHMARK(quav::UndoRedoSmall)->Name("undo_redo_256_tracks/baseline");
BENCHMARK(quav::PrepareUndoCopies)->Name("prepare_undo/measured")->Unit(benchmark::kMillisecond);
BENCHMARK(quav::MemcpySameBytes)->Name("prepare_undo/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // 256 full tracks and their copies: 2 x 128 MiB.
  if (!quav::EnvGet("QUAV_HEAP_KB")) quav::EnvSet("QUAV_HEAP_KB", "270000");
  if (!quav::HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "bench_undo: no heap arena\n");
    return 1;
  }
  quav::InitTrackTable();
  quav::InitClipboard();
  quav::InitUndo();
  quav::RatioReporter reporter("measured", "baseline", "measured/baseline");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::ClearUndo();
  quav::ClearTrackTable();
  quav::HeapShutdown();
  return 0;
}
