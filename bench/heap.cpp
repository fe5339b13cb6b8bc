// The handle heap against malloc/realloc on the same operation sequences.
//
// Mix: a fixed random sequence of allocations, frees and resizes over 256
// slots. StreamGrowth: one block grown by one 8-byte event at a time, the way
// an event stream grows while recording; bytes_moved counts the bytes the heap
// copied to move blocks (it must stay O(n), here 0, for a lone stream).
// TwoStreams: two streams grown in turn, each in the other's way.
// After the run, the heap/malloc time ratio of each pair is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "song/heapmem.h"

namespace {

using namespace quav;

// Eight opaque bytes: the growth runs only need something of an event's size to append, so no
// event encoding enters the times.
struct Event {
  unsigned char bytes[8];
};

// One step of the Mix sequence. What it does depends on the slot: on an empty slot either kind
// allocates, so kind counts only when the slot is occupied.
struct Op {
  int slot;
  int kind;  // 0 allocate or free, 1 resize
  uint32_t bytes;
};

// Both Mix benchmarks replay this one list, so their times differ by allocator and not by
// workload.
const std::vector<Op>& MixOps() {
  static const std::vector<Op> ops = [] {
    std::vector<Op> v;
    std::mt19937 rng(1234);
    // The braces fix the order of the draws: slot, kind, then size. About one size in eight comes
    // from 1 to 16000 bytes, the rest from 1 to 800; the added 1 keeps a size from being zero.
    for (int i = 0; i < 20000; ++i)
      v.push_back({static_cast<int>(rng() % 256), static_cast<int>(rng() % 2),
                   static_cast<uint32_t>(1 + (rng() % 8 == 0 ? rng() % 16000 : rng() % 800))});
    return v;
  }();
  return ops;
}

// A failure marks the run as skipped before its loop starts, so the loop body does not execute.
void InitHeap(benchmark::State& state) {
  if (!HeapInit(250, UINT32_MAX, 0)) state.SkipWithError("HeapInit failed");
}

void Mix_heap(benchmark::State& state) {
  InitHeap(state);
  for (auto _ : state) {
    Handle slot[256];
    // Each iteration starts with every slot empty and frees what is left at its end, so all
    // iterations replay the same states.
    std::fill(std::begin(slot), std::end(slot), NULL_HANDLE);
    for (const Op& op : MixOps()) {
      Handle& h = slot[op.slot];
      if (h == NULL_HANDLE) {
        h = AllocHandle(op.bytes);
        // Touches at most 8 bytes, fewer when the block is smaller. After a failed allocation the
        // slot stays null and the next operation on it allocates again.
        if (h != NULL_HANDLE) std::memset(HandlePtr(h), 1, std::min<uint32_t>(op.bytes, 8));
      } else if (op.kind == 0) {
        FreeHandle(h);
        h = NULL_HANDLE;
      } else {
        ResizeHandle(h, op.bytes);
        // The pointer is fetched again from the handle, since a resize may have moved the block.
        std::memset(HandlePtr(h), 2, std::min<uint32_t>(op.bytes, 8));
      }
    }
    for (Handle h : slot)
      if (h != NULL_HANDLE) FreeHandle(h);
  }
  // Given per iteration; the library multiplies by the iterations and divides by the time, which
  // shows operations per second.
  state.counters["ops"] = benchmark::Counter(static_cast<double>(MixOps().size()), benchmark::Counter::kIsIterationInvariantRate);
  HeapShutdown();
}

void Mix_malloc(benchmark::State& state) {
  for (auto _ : state) {
    void* slot[256] = {};
    for (const Op& op : MixOps()) {
      void*& p = slot[op.slot];
      if (!p) {
        p = std::malloc(op.bytes);
        std::memset(p, 1, std::min<uint32_t>(op.bytes, 8));
      } else if (op.kind == 0) {
        std::free(p);
        p = nullptr;
      } else {
        p = std::realloc(p, op.bytes);
        std::memset(p, 2, std::min<uint32_t>(op.bytes, 8));
      }
    }
    // Empty slots need no test here, as free accepts null.
    for (void* p : slot) std::free(p);
  }
  state.counters["ops"] = benchmark::Counter(static_cast<double>(MixOps().size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Appends one event to stream h holding n events; false when out of memory.
bool Append(Handle h, uint32_t n) {
  // Grows by exactly one event, with no spare room: for n = 2 the block becomes 24 bytes and the
  // new event fills bytes 16 to 23.
  if (!ResizeHandle(h, (n + 1) * sizeof(Event))) return false;
  Event* e = static_cast<Event*>(HandlePtr(h)) + n;
  std::memset(e, static_cast<int>(n), sizeof(Event));
  return true;
}

void StreamGrowth_heap(benchmark::State& state) {
  InitHeap(state);
  const auto events = static_cast<uint32_t>(state.range(0));
  uint64_t moved = 0;
  for (auto _ : state) {
    uint64_t before = HeapBytesMoved();
    // Starts from a zero-byte block, so every event, the first included, goes through the resize
    // in Append.
    Handle h = AllocHandle(0);
    for (uint32_t n = 0; n < events; ++n)
      if (!Append(h, n)) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(HandlePtr(h));
    FreeHandle(h);
    // The heap's counter runs on across iterations, so the difference covers one iteration; the
    // last one's value is reported.
    moved = HeapBytesMoved() - before;
  }
  state.counters["bytes_moved"] = static_cast<double>(moved);
  state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kIsIterationInvariantRate);
  HeapShutdown();
}

void StreamGrowth_malloc(benchmark::State& state) {
  const auto events = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    Event* p = nullptr;
    for (uint32_t n = 0; n < events; ++n) {
      // The first call passes null, which makes realloc allocate.
      p = static_cast<Event*>(std::realloc(p, (n + 1) * sizeof(Event)));
      std::memset(p + n, static_cast<int>(n), sizeof(Event));
    }
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kIsIterationInvariantRate);
}

void TwoStreams_heap(benchmark::State& state) {
  InitHeap(state);
  const auto events = static_cast<uint32_t>(state.range(0));
  uint64_t moved = 0;
  for (auto _ : state) {
    uint64_t before = HeapBytesMoved();
    Handle a = AllocHandle(0), b = AllocHandle(0);
    for (uint32_t n = 0; n < events; ++n)
      if (!Append(a, n) || !Append(b, n)) state.SkipWithError("out of memory");
    FreeHandle(a);
    FreeHandle(b);
    // Read after both frees, so bytes moved while freeing would count too.
    moved = HeapBytesMoved() - before;
  }
  state.counters["bytes_moved"] = static_cast<double>(moved);
  // Each step appends one event to each stream, so 4096 steps count as 8192 events.
  state.counters["events"] = benchmark::Counter(2.0 * events, benchmark::Counter::kIsIterationInvariantRate);
  HeapShutdown();
}

void TwoStreams_malloc(benchmark::State& state) {
  const auto events = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    Event* a = nullptr;
    Event* b = nullptr;
    for (uint32_t n = 0; n < events; ++n) {
      a = static_cast<Event*>(std::realloc(a, (n + 1) * sizeof(Event)));
      std::memset(a + n, static_cast<int>(n), sizeof(Event));
      b = static_cast<Event*>(std::realloc(b, (n + 1) * sizeof(Event)));
      std::memset(b + n, static_cast<int>(n), sizeof(Event));
    }
    std::free(a);
    std::free(b);
  }
  state.counters["events"] = benchmark::Counter(2.0 * events, benchmark::Counter::kIsIterationInvariantRate);
}

// The _heap and _malloc suffixes and equal arguments matter: RatioReporter finds the pairs by
// name.
BENCHMARK(Mix_heap);
BENCHMARK(Mix_malloc);
BENCHMARK(StreamGrowth_heap)->Arg(4096)->Arg(16384)->Arg(65535);
BENCHMARK(StreamGrowth_malloc)->Arg(4096)->Arg(16384)->Arg(65535);
BENCHMARK(TwoStreams_heap)->Arg(4096)->Arg(16384)->Arg(65535);
BENCHMARK(TwoStreams_malloc)->Arg(4096)->Arg(16384)->Arg(65535);

// Console output plus, at the end, the heap/malloc ratio of each pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so redirected output holds no escape codes.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nheap / malloc time ratio:\n");
    for (const auto& [name, t] : times_) {
      auto at = name.find("_heap");
      if (at == std::string::npos) continue;
      // Swaps the suffix and keeps what follows it: StreamGrowth_heap/4096 looks up
      // StreamGrowth_malloc/4096.
      std::string other = name.substr(0, at) + "_malloc" + name.substr(at + 5);
      // A pair is skipped when its malloc run is absent, for example filtered out on the command
      // line; the test for zero guards the division.
      if (auto it = times_.find(other); it != times_.end() && it->second > 0)
        std::printf("  %-28s %6.2f\n", name.c_str(), t / it->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// No heap is set up here, because each heap benchmark opens and shuts down its own.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
