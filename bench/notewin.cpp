// Note view: one roll redraw (roll, cursor, header, bars, screen update)
// with Now in the middle of a track of 65535 events against the same on a
// track of 64. The visible notes are found by time search, so the ratio
// stays near 1 (a scan of the stream would make it about 1000).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "view_bench.h"
#include "platform/term/fake_terminal.h"
#include "platform/term/termdev.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "views/note_cells.h"
#include "views/notewin.h"
#include "views/view_window.h"

namespace quav {
namespace {

FakeTerminal term;
constexpr uint32_t STEP = 15;  // ticks between the track's notes

void BuildTrack(int n) {
  ClearTrackTable();
  Event* ev = AllocStream(tracks[0].stream, static_cast<uint16_t>(n));
  for (int i = 0; i < n; ++i)
    ev[i] = MakeEvent(static_cast<uint32_t>(i) * STEP, 0x90, static_cast<uint8_t>(57 + i % 16), 90, 40);
  current_track = 0;
  ComputeSongEnd();
  now = song_end / 2;
  ResetNoteView();
  OpenNoteView();
  term.ClearOutput();
}

void Redraw(benchmark::State& state, int n) {
  BuildTrack(n);
  unsigned count = 0;
  for (auto _ : state) {
    RedrawNoteView();
    if (++count % 1024 == 0) term.ClearOutput();
  }
  CloseNoteView();
}

void RedrawBig(benchmark::State& s) { Redraw(s, 65535); }
void RedrawSmall(benchmark::State& s) { Redraw(s, 64); }

BENCHMARK(RedrawBig)->Name("RollRedraw/65535")->Unit(benchmark::kMicrosecond);
BENCHMARK(RedrawSmall)->Name("RollRedraw/64")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  return quav::RunViewBenchmarks(argc, argv, quav::term, "bench_notewin", "65535", "64", "65535/64 (under 3)");
}
