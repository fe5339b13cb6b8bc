// Event streams in the handle heap against a plain std::vector<Event> doing
// the same work in the same run. Each pair is named <work>/stream and
// <work>/vector; after the usual table the ratio stream/vector is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "song/heapmem.h"
#include "song/stream.h"
#include "song/timeindex.h"
#include "ratio_reporter.h"

namespace quav {
namespace {

// The benchmark names at the end spell out the event counts as literals, so they have to be
// changed by hand if this limit or FRONT changes.
constexpr uint16_t FULL = MAX_STREAM_EVENTS;
// In the vector, 16384 inserts at the front move 16384 x 16383 / 2, about 134 million, events; a
// full stream's count would take about 16 times as many.
constexpr uint16_t FRONT = 16384;  // front insertion is quadratic in both

// Times run 100, 104, 108 and so on. The mask keeps the data byte within MIDI's 0 to 127, so i =
// 130 gives 2.
Event At(uint32_t i) { return MakeEvent(100 + 4 * i, 0x90, static_cast<uint8_t>(i & 0x7F), 64, 120); }

// The caller owns the result and must pass it to FreeStream. A first of 1 starts the times at 104
// instead of 100.
Stream FilledStream(uint16_t n, uint32_t first = 0) {
  Stream s;
  Event* ev = AllocStream(s, n);
  for (uint32_t i = 0; i < n; ++i) ev[i] = At(first + i);
  return s;
}

std::vector<Event> FilledVector(uint16_t n, uint32_t first = 0) {
  std::vector<Event> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back(At(first + i));
  return v;
}

void AppendStream(benchmark::State& st) {
  for (auto _ : st) {
    Stream s;
    for (uint32_t i = 0; i < FULL; ++i) InsertEvent(s, s.count, At(i));
    benchmark::DoNotOptimize(s.count);
    FreeStream(s);
  }
}
void AppendVector(benchmark::State& st) {
  for (auto _ : st) {
    std::vector<Event> v;
    for (uint32_t i = 0; i < FULL; ++i) v.insert(v.end(), At(i));
    benchmark::DoNotOptimize(v.data());
  }
}

void FrontStream(benchmark::State& st) {
  for (auto _ : st) {
    Stream s;
    // Counting down puts the latest event in first, so each insert at index 0 keeps the stream in
    // time order. The test runs before the decrement, which lets the unsigned i reach 0 and stop.
    for (uint32_t i = FRONT; i-- > 0;) InsertEvent(s, 0, At(i));
    benchmark::DoNotOptimize(s.count);
    FreeStream(s);
  }
}
// GCC 12 sees a null dereference inside std::vector::insert at the front
// that cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
void FrontVector(benchmark::State& st) {
  for (auto _ : st) {
    std::vector<Event> v;
    for (uint32_t i = FRONT; i-- > 0;) v.insert(v.begin(), At(i));
    benchmark::DoNotOptimize(v.data());
  }
}
#pragma GCC diagnostic pop

// Two interleaved streams whose merge is a full stream (the count limit
// allows no larger result).
constexpr uint16_t MERGE_A = FULL / 2 + 1;
// FULL is odd, so the halves are 32768 and 32767 and their sum is exactly FULL.
constexpr uint16_t MERGE_B = FULL / 2;

void MergeStream(benchmark::State& st) {
  Stream a = FilledStream(MERGE_A);
  Stream b = FilledStream(MERGE_B, 1);
  for (auto _ : st) {
    Stream out;
    MergeStreams(out, a, false, b, false, -2);
    benchmark::DoNotOptimize(out.count);
    FreeStream(out);
  }
  FreeStream(a);
  FreeStream(b);
}
void MergeVector(benchmark::State& st) {
  const std::vector<Event> a = FilledVector(MERGE_A);
  const std::vector<Event> b = FilledVector(MERGE_B, 1);
  // Stream b starts at 104 and moves to 102, 106, 110, which falls between a's 100, 104, 108, so
  // the merge switches source at every event.
  const int32_t offset = -2;
  for (auto _ : st) {
    std::vector<Event> out(a.size() + b.size());
    auto to = out.begin();
    auto pa = a.begin();
    auto pb = b.begin();
    while (pa != a.end() || pb != b.end()) {
      // On equal times the event from b goes first. The sums use 64 bits because adding a negative
      // offset to an unsigned 32-bit time would wrap. When a has run out, the loop condition
      // guarantees that b has not.
      if (pa == a.end() || (pb != b.end() && int64_t{pb->time()} + offset <= int64_t{pa->time()})) {
        Event e = *pb++;
        e.set_time(static_cast<uint32_t>(int64_t{e.time()} + offset));
        *to++ = e;
      } else {
        *to++ = *pa++;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}

std::vector<uint32_t> Queries() {
  std::mt19937 rng(1);
  std::vector<uint32_t> q(4096);
  // The fixed seed gives both benchmarks the same queries. They span 0 to 262247 while events lie
  // at 100 to 262236, so some fall before the first event, between two, or after the last.
  for (uint32_t& t : q) t = static_cast<uint32_t>(rng() % (100 + 4 * FULL + 8));
  return q;
}

void FindStream(benchmark::State& st) {
  Stream s = FilledStream(FULL);
  const std::vector<uint32_t> q = Queries();
  size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(FindTimeIndex(s, q[i]));
    i = (i + 1) % q.size();
  }
  FreeStream(s);
}
void FindVector(benchmark::State& st) {
  const std::vector<Event> v = FilledVector(FULL);
  const std::vector<uint32_t> q = Queries();
  size_t i = 0;
  for (auto _ : st) {
    // Finds the first event at or after the query: 100 gives index 0, 101 gives index 1 (time
    // 104), and a time past the last event gives the end.
    auto it = std::lower_bound(v.begin(), v.end(), q[i],
                               [](const Event& e, uint32_t t) { return e.time() < t; });
    benchmark::DoNotOptimize(it);
    i = (i + 1) % q.size();
  }
}

// Everything from the middle on moves 10 ticks earlier: the first events
// moved pass their predecessors (spaced 4 apart) and are put back in order.
constexpr uint32_t SHIFT_FROM = 100 + 4 * (FULL / 2);
// SHIFT_FROM is 131168, the time of event 32767. That event moves to 131158, ahead of 131160 and
// 131164; the next moves to 131162, ahead of 131164; the third lands on 131166, already in order.
constexpr uint32_t SHIFT_DELTA = 10;

void ShiftEarlierStream(benchmark::State& st) {
  Stream s = FilledStream(FULL);
  const std::vector<Event> original = FilledVector(FULL);
  for (auto _ : st) {
    ShiftStreamTimesEarlier(s, SHIFT_FROM, SHIFT_DELTA);
    // The events are put back outside the timed part. Without this, the next pass would start from
    // times that had already been shifted.
    st.PauseTiming();
    std::memcpy(StreamEvents(s), original.data(), original.size() * sizeof(Event));
    st.ResumeTiming();
  }
  FreeStream(s);
}
void ShiftEarlierVector(benchmark::State& st) {
  std::vector<Event> v = FilledVector(FULL);
  const std::vector<Event> original = v;
  // upper_bound passes the value first and the element second, the reverse of lower_bound, so the
  // two lambdas cannot be swapped.
  const auto by_time = [](uint32_t t, const Event& e) { return t < e.time(); };
  for (auto _ : st) {
    auto it = std::lower_bound(v.begin(), v.end(), SHIFT_FROM,
                               [](const Event& e, uint32_t t) { return e.time() < t; });
    for (; it != v.end(); ++it) {
      it->set_time(it->time() - SHIFT_DELTA);
      if (it != v.begin() && (it - 1)->time() > it->time()) {
        // Everything before it is already sorted, so a binary search is valid there. The rotate
        // drops the one event into its slot, after any of equal time, and moves those it passed up
        // by one.
        auto to = std::upper_bound(v.begin(), it, it->time(), by_time);
        std::rotate(to, it, it + 1);
      }
    }
    benchmark::DoNotOptimize(v.data());
    st.PauseTiming();
    v = original;
    st.ResumeTiming();
  }
}

// RatioReporter pairs names by what follows the last slash, so an option that extends the name,
// such as Iterations, would break the match. Both halves of a pair also need the same unit, since
// their times are divided as reported.
BENCHMARK(AppendStream)->Name("Append65535/stream")->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendVector)->Name("Append65535/vector")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrontStream)->Name("InsertFront16384/stream")->Unit(benchmark::kMillisecond);
BENCHMARK(FrontVector)->Name("InsertFront16384/vector")->Unit(benchmark::kMillisecond);
BENCHMARK(MergeStream)->Name("Merge32768+32767/stream")->Unit(benchmark::kMicrosecond);
BENCHMARK(MergeVector)->Name("Merge32768+32767/vector")->Unit(benchmark::kMicrosecond);
BENCHMARK(FindStream)->Name("FindTimeIndex65535/stream");
BENCHMARK(FindVector)->Name("FindTimeIndex65535/vector");
BENCHMARK(ShiftEarlierStream)->Name("ShiftEarlier65535/stream")->Unit(benchmark::kMicrosecond);
BENCHMARK(ShiftEarlierVector)->Name("ShiftEarlier65535/vector")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The stream benchmarks allocate from this heap, so it has to exist before they run and stay
  // until the last has freed its streams.
  if (!quav::HeapInit(250, UINT32_MAX, 0)) {
    std::fprintf(stderr, "bench_stream: no heap arena\n");
    return 1;
  }
  quav::RatioReporter reporter("stream", "vector", "stream/vector");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::HeapShutdown();
  return 0;
}
