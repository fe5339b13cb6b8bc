// Timing of the real-time MPU-401 runner against a bare absolute-deadline
// clock_nanosleep loop running in the same process at the same period.
//
// The runner plays, through the driver and its interrupt service, one
// message every tick at tempo 250 (500 ticks a second, 2 ms), or a chord of
// 16 notes every tick, into an in-memory capture endpoint that stamps each
// write with CLOCK_MONOTONIC. Lateness = write time - intended time. Each
// condition runs idle and with one busy thread per core, with and without
// SCHED_FIFO. Then a 60 s run with a tempo change every second measures
// drift: the last message's time against the ideal one.
//
// Usage: bench_timing [seconds per condition, default 4] [drift seconds, default 60]
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "midi/mpu.h"
#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"

namespace quav {
namespace {

constexpr int BENCH_TEMPO = 250;
constexpr int64_t BENCH_PERIOD_NS = 2'000'000;  // one tick at tempo 250, 120 per quarter
constexpr int FIFO_PRIORITY = 70;

// Stamps every write; storage is reserved up front so Send never allocates.
class StampingCapture final : public MidiOut {
 public:
  explicit StampingCapture(size_t capacity) { samples_.reserve(capacity); }
  void Send(const uint8_t*, size_t, int64_t when_ns, int) override {
    int64_t now = EndpointNowNs();
    if (samples_.size() < samples_.capacity()) samples_.push_back({when_ns, now});
    count_.store(samples_.size(), std::memory_order_release);
  }
  size_t Count() const { return count_.load(std::memory_order_acquire); }
  struct Sample {
    int64_t intended;
    int64_t written;
  };
  const std::vector<Sample>& Samples() const { return samples_; }

 private:
  std::vector<Sample> samples_;
  std::atomic<size_t> count_{0};
};

// ---- the host side: what playback would answer, one script per run ----

enum class Workload { Steady, Chord16 };
std::atomic<Workload> workload{Workload::Steady};
uint32_t chord_position = 0;
uint64_t messages_left = UINT64_MAX;  // then the track ends
uint8_t key = 60;

void OnTrackRequest(int) {
  if (messages_left == 0) {
    MpuWriteData(0);
    MpuWriteData(0xFC);
    return;
  }
  --messages_left;
  bool chord = workload.load(std::memory_order_relaxed) == Workload::Chord16;
  uint8_t timing = 1;
  if (chord) {
    timing = chord_position == 0 ? 1 : 0;
    chord_position = (chord_position + 1) % 16;
  }
  key = static_cast<uint8_t>(key == 90 ? 60 : key + 1);
  MpuWriteData(timing);
  MpuWriteData(0x90);
  MpuWriteData(key);
  MpuWriteData(64);
}

// Conductor: a tempo change every second (2 x tempo ticks at 120 per quarter).
const uint8_t TEMPOS[] = {250, 200, 160, 240, 180, 220, 125, 230};
int conductor_step = 0;
uint32_t conductor_delta = 0;
bool conductor_drift = false;

void OnConductorRequest() {
  if (!conductor_drift) {
    MpuWriteData(0);
    MpuWriteData(0xFC);
    return;
  }
  if (conductor_delta >= 240) {
    MpuWriteData(0xF8);
    conductor_delta -= 240;
    return;
  }
  MpuWriteData(static_cast<uint8_t>(conductor_delta));
  ++conductor_step;
  uint8_t tempo = TEMPOS[conductor_step % 8];
  MpuWriteData(0xE0);
  MpuWriteData(tempo);
  conductor_delta = 2u * tempo;
}

// ---- load and the bare loop ----

class BusyThreads {
 public:
  explicit BusyThreads(bool on) {
    if (!on) return;
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

bool MakeFifo(pthread_t thread) {
  sched_param p{};
  p.sched_priority = std::min(sched_get_priority_max(SCHED_FIFO), FIFO_PRIORITY);
  return pthread_setschedparam(thread, SCHED_FIFO, &p) == 0;
}

// Lateness of each wake-up of a plain absolute-deadline loop.
std::vector<int64_t> BareLoop(int64_t start_ns, int64_t period_ns, int64_t count, bool fifo,
                              bool* got_fifo) {
  std::vector<int64_t> late;
  late.reserve(static_cast<size_t>(count));
  std::thread t([&] {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // as the runner's thread does
    for (int64_t i = 1; i <= count; ++i) {
      int64_t deadline = start_ns + i * period_ns;
      timespec ts{static_cast<time_t>(deadline / 1'000'000'000),
                  static_cast<long>(deadline % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
      }
      late.push_back(EndpointNowNs() - deadline);
    }
  });
  *got_fifo = fifo && MakeFifo(t.native_handle());
  t.join();
  return late;
}

struct Stats {
  double p50, p99, p999, max;  // microseconds
  size_t n;
};

Stats Summarise(std::vector<int64_t> v) {
  Stats s{0, 0, 0, 0, v.size()};
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
    return static_cast<double>(v[i]) / 1000.0;
  };
  s.p50 = at(0.50);
  s.p99 = at(0.99);
  s.p999 = at(0.999);
  s.max = static_cast<double>(v.back()) / 1000.0;
  return s;
}

// ---- one runner session ----

struct Session {
  Session(size_t capacity, bool fifo)
      : capture(capacity), runner(MonotonicClock(), &capture, nullptr, Options()) {
    runner.Start(fifo);
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    MpuReceivers r;
    r.track_request = &OnTrackRequest;
    r.conductor_request = &OnConductorRequest;
    SetMpuReceivers(r);
    MpuDetect();
    MpuCommand(0x30);
  }
  ~Session() {
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    runner.Stop();
  }
  static MpuCoreOptions Options() {
    MpuCoreOptions o;
    o.midi_clock_out = false;  // only the messages under test reach the capture
    return o;
  }
  // Starts play with track 0 and, when wanted, the conductor.
  void Play(uint8_t tempo, bool conductor) {
    MpuCommand(0xE0, {tempo});
    // A tempo set from the foreground is seen by the clock thread when it
    // next wakes; give it a few ticks so play starts on the steady clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MpuCommand(0xEC, {0x01});
    MpuCommand(conductor ? 0x8F : 0x8E);
    MpuCommand(0xB8);
    MpuCommand(0x08);  // play start without MIDI Start: only the messages under test go out
  }
  void StopPlay() { MpuCommand(0x04); }

  StampingCapture capture;
  RealtimeRunner runner;
};

struct Row {
  std::string condition;
  Stats bare;
  Stats runner;
  bool fifo_granted;
};

Row RunCondition(Workload w, bool loaded, bool fifo, double seconds) {
  workload = w;
  chord_position = 0;
  messages_left = UINT64_MAX;
  conductor_drift = false;
  int64_t ticks = static_cast<int64_t>(seconds * 1e9) / BENCH_PERIOD_NS;
  size_t per_tick = w == Workload::Chord16 ? 16 : 1;
  BusyThreads load(loaded);
  // One after the other under the same load, so neither disturbs the other.
  bool bare_fifo = false;
  std::vector<int64_t> bare = BareLoop(EndpointNowNs(), BENCH_PERIOD_NS, ticks, fifo, &bare_fifo);
  Session s(static_cast<size_t>(ticks + 64) * per_tick, fifo);
  s.Play(BENCH_TEMPO, false);
  std::this_thread::sleep_for(std::chrono::nanoseconds(ticks * BENCH_PERIOD_NS));
  s.StopPlay();
  std::vector<int64_t> late;
  const auto& samples = s.capture.Samples();
  // The first tick's messages are left out: play starts between ticks.
  for (size_t i = per_tick; i < samples.size(); ++i) {
    late.push_back(samples[i].written - samples[i].intended);
  }
  Row row;
  row.condition = std::string(loaded ? "loaded" : "idle") + (fifo ? ", FIFO" : ", normal") +
                  (w == Workload::Chord16 ? ", chord 16" : ", 1/tick");
  row.bare = Summarise(std::move(bare));
  row.runner = Summarise(std::move(late));
  row.fifo_granted = !fifo || (bare_fifo && s.runner.RunningFifo());
  return row;
}

struct Drift {
  double seconds;
  int64_t intended_error_ns;  // intended time of the last message against the ideal
  int64_t written_error_ns;   // its write time against the ideal
  uint64_t messages;
};

Drift RunDrift(int seconds, bool fifo) {
  workload = Workload::Steady;
  // One message per tick; tempo changes every second through the conductor.
  uint64_t ticks = 0;
  for (int i = 0; i < seconds; ++i) ticks += 2u * TEMPOS[i % 8];
  messages_left = ticks;
  conductor_drift = true;
  conductor_step = 0;
  conductor_delta = 2u * TEMPOS[0];
  Session s(ticks + 64, fifo);
  s.Play(TEMPOS[0], true);
  while (s.capture.Count() < ticks) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Grab the two samples we need under the lock (Send runs under it).
  s.runner.IrqLock();
  StampingCapture::Sample first = s.capture.Samples().front();
  StampingCapture::Sample last = s.capture.Samples()[ticks - 1];
  s.runner.IrqUnlock();
  s.StopPlay();
  // Ideal: from the first message (play tick 1) to the last (tick `ticks`),
  // each interval 5e8 / tempo ns, the tempo changing after each second's ticks.
  long double ideal = 0;
  uint64_t tick = 1;
  for (int i = 0; i < seconds && tick < ticks; ++i) {
    uint64_t end = tick + 2u * TEMPOS[i % 8];
    if (i == 0) end -= 1;  // the first second counts from tick 1, not 0
    uint64_t intervals = std::min(end, ticks) - tick;
    ideal += static_cast<long double>(intervals) * 5e8L / TEMPOS[i % 8];
    tick += intervals;
  }
  Drift d;
  d.seconds = static_cast<double>(ideal / 1e9L);
  d.intended_error_ns = (last.intended - first.intended) - static_cast<int64_t>(ideal + 0.5L);
  d.written_error_ns = (last.written - first.intended) - static_cast<int64_t>(ideal + 0.5L);
  d.messages = ticks;
  return d;
}

void PrintStats(const char* what, const Stats& s) {
  std::printf("  %-7s %8.1f %8.1f %9.1f %9.1f %8zu\n", what, s.p50, s.p99, s.p999, s.max, s.n);
}

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  using namespace quav;
  double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  int drift_seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  std::printf("Real-time MPU-401 runner vs bare clock_nanosleep loop, period %.1f ms (tempo %d)\n",
              static_cast<double>(BENCH_PERIOD_NS) / 1e6, BENCH_TEMPO);
  std::printf("lateness in microseconds, %.0f s per condition, %u cores\n\n", seconds,
              std::thread::hardware_concurrency());
  std::vector<Row> rows;
  for (bool loaded : {false, true}) {
    for (bool fifo : {false, true}) {
      for (Workload w : {Workload::Steady, Workload::Chord16}) {
        rows.push_back(RunCondition(w, loaded, fifo, seconds));
        const Row& r = rows.back();
        std::printf("%s%s\n", r.condition.c_str(), r.fifo_granted ? "" : "  (SCHED_FIFO refused)");
        std::printf("  %-7s %8s %8s %9s %9s %8s\n", "", "p50", "p99", "p99.9", "max", "samples");
        PrintStats("bare", r.bare);
        PrintStats("runner", r.runner);
        std::printf("  p99 runner/bare %.2f\n\n", r.bare.p99 > 0 ? r.runner.p99 / r.bare.p99 : 0.0);
        std::fflush(stdout);
      }
    }
  }
  Drift d = RunDrift(drift_seconds, true);
  std::printf("Drift: %llu messages over %.3f s, tempo changed every second\n",
              static_cast<unsigned long long>(d.messages), d.seconds);
  std::printf("  intended time of the last message vs ideal: %lld ns (%.2e of the duration)\n",
              static_cast<long long>(d.intended_error_ns),
              static_cast<double>(d.intended_error_ns) / (d.seconds * 1e9));
  std::printf("  written time of the last message vs ideal:  %lld ns (%.2e of the duration)\n\n",
              static_cast<long long>(d.written_error_ns),
              static_cast<double>(d.written_error_ns) / (d.seconds * 1e9));
  std::printf("Targets: p99 runner <= 1.2 x bare p99 in each condition; p99.9 < 320 us with\n"
              "SCHED_FIFO; drift < 1e-6 of the duration.\n");
  for (const Row& r : rows) {
    bool ratio_ok = r.runner.p99 <= 1.2 * r.bare.p99;
    bool fifo_cond = r.condition.find("FIFO") != std::string::npos;
    std::printf("  %-26s p99 ratio %s%s\n", r.condition.c_str(), ratio_ok ? "met" : "MISSED",
                fifo_cond ? (r.runner.p999 < 320 ? ", p99.9 met" : ", p99.9 MISSED") : "");
  }
  double drift_ratio = std::abs(static_cast<double>(d.written_error_ns)) / (d.seconds * 1e9);
  std::printf("  drift %s\n", drift_ratio < 1e-6 ? "met" : "MISSED");
  return 0;
}
