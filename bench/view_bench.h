// The set-up every view benchmark shares: a heap, the screen on a fake
// terminal, the track table, 4/4 at tempo 100 and the view windows; then the
// registered benchmarks with their big/small ratio, and everything freed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "platform/term/fake_terminal.h"
#include "platform/term/termdev.h"
#include "ratio_reporter.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "views/view_window.h"

namespace quav {

// name: the program's name in messages; big and small: the two sizes the
// ratio compares (in the benchmarks' names); label: how the ratio is shown.
inline int RunViewBenchmarks(int argc, char** argv, FakeTerminal& term, const char* name, const char* big,
                             const char* small, const char* label) {
  benchmark::Initialize(&argc, argv);
  if (!HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "%s: no heap arena\n", name);
    return 1;
  }
  SetActiveTerminal(&term);
  if (!InitScreenWith(nullptr) || !InitTrackTable() || !CreateMeterMap(4, 2, false) ||
      !CreateTempoMap(100, false) || !CreateViewWindows()) {
    std::fprintf(stderr, "%s: no screen or song\n", name);
    return 1;
  }
  RatioReporter reporter(big, small, label);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  ClearTrackTable();
  DeleteViewWindows();
  ShutdownScreen();
  SetActiveTerminal(nullptr);
  HeapShutdown();
  return 0;
}

}  // namespace quav
