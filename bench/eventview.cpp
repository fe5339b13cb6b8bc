// Event view: the cost of one step (Down then Up, each with its row redraw)
// and of one seek (Now moved, the list re-positioned and every row redrawn)
// with all 256 tracks listed, on tracks of 4096 events against tracks of 64.
// The walk keeps an index per track, so both may grow with the track count
// and the log of the events, never with the events: the ratio stays near 1.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "view_bench.h"
#include "platform/term/fake_terminal.h"
#include "platform/term/keycodes.h"
#include "platform/term/termdev.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "views/event_cells.h"
#include "views/eventview.h"
#include "views/view_window.h"

namespace quav {
namespace {

FakeTerminal term;
constexpr uint32_t STEP = 15;  // ticks between a track's events

// Every track selected, n events each, a track's times offset by its number
// so that the merge has work at every step; Now in the middle of the song.
void BuildSong(int n) {
  ClearTrackTable();
  for (int k = 0; k < TRACK_COUNT; ++k) {
    Event* ev = AllocStream(tracks[static_cast<size_t>(k)].stream, static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i)
      ev[i] = MakeEvent(static_cast<uint32_t>(i) * STEP + static_cast<uint32_t>(k % 7),
                        static_cast<uint8_t>(0x90 | k % 16), static_cast<uint8_t>(36 + i % 60), 90, 10);
    tracks[static_cast<size_t>(k)].flags = TRACK_SELECTED;
  }
  RecountSelected();
  ComputeSongEnd();
  now = song_end / 2;
  OpenEventView();
  term.ClearOutput();
}

void Step(benchmark::State& state, int n) {
  BuildSong(n);
  Window* w = ViewWindow();
  unsigned count = 0;
  for (auto _ : state) {
    for (int key : {KEY_DOWN, KEY_UP}) {
      EventViewChange ch;
      EventViewKey(key, &ch);
      DrawEventRow(ch.old_row, ch.old, false);
      DrawEventRow(event_view.cursor_row, CurrentRowRef(), true);
      RefreshWindow(w);
    }
    if (++count % 1024 == 0) term.ClearOutput();
  }
  CloseEventView();
}

void Seek(benchmark::State& state, int n) {
  BuildSong(n);
  const uint32_t a = song_end / 3, b = song_end * 2 / 3;
  bool flip = false;
  unsigned count = 0;
  for (auto _ : state) {
    flip = !flip;
    SetNow(flip ? a : b);
    RefreshEventViewForNow();
    if (++count % 1024 == 0) term.ClearOutput();
  }
  CloseEventView();
}

void StepBig(benchmark::State& s) { Step(s, 4096); }
void StepSmall(benchmark::State& s) { Step(s, 64); }
void SeekBig(benchmark::State& s) { Seek(s, 4096); }
void SeekSmall(benchmark::State& s) { Seek(s, 64); }

BENCHMARK(StepBig)->Name("StepDownUp256/4096")->Unit(benchmark::kMicrosecond);
BENCHMARK(StepSmall)->Name("StepDownUp256/64")->Unit(benchmark::kMicrosecond);
BENCHMARK(SeekBig)->Name("SeekNow256/4096")->Unit(benchmark::kMicrosecond);
BENCHMARK(SeekSmall)->Name("SeekNow256/64")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  return quav::RunViewBenchmarks(argc, argv, quav::term, "bench_eventview", "4096", "64", "4096/64 (under 3)");
}
