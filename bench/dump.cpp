// quavtool dump against Debian's midicsv on the same large type-1 MIDI file
// in one run: 20 tracks of 48000 events each (960,000 events, about 3.5 MB),
// generated here into the build directory. Each program runs as a whole
// process (start, read, import or parse, write the text to a file in the
// build directory); the wall time of each run is the benchmark's time. After
// the table: quavtool's time over midicsv's (the aim is at most 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <map>

namespace {

namespace fs = std::filesystem;

fs::path BinDir() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return fs::current_path();
  exe[n] = 0;
  return fs::path(exe).parent_path();
}

void Put(std::vector<uint8_t>& v, std::initializer_list<uint8_t> b) { v.insert(v.end(), b); }
void PutVar(std::vector<uint8_t>& v, uint32_t x) {
  if (x >= 0x80) v.push_back(static_cast<uint8_t>(0x80 | x >> 7));
  v.push_back(static_cast<uint8_t>(x & 0x7F));
}
void Put32(std::vector<uint8_t>& v, uint32_t n) {
  Put(v, {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)});
}

// Per track 6000 rounds of three notes (on and off, running status, offs
// as zero velocity), a controller and a pitch bend: 48000 events.
std::vector<uint8_t> LargeFile() {
  constexpr int TRACKS = 20;
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, TRACKS, 0x01, 0xE0};
  for (int tr = 0; tr < TRACKS; ++tr) {
    std::vector<uint8_t> t;
    const auto ch = static_cast<uint8_t>(tr % 16);
    for (int i = 0; i < 6000; ++i) {
      for (int k = 0; k < 3; ++k) {
        const auto key = static_cast<uint8_t>(36 + (i * 7 + k * 5) % 60);
        PutVar(t, 0);
        Put(t, {static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(40 + k * 20)});
        PutVar(t, 120);
        Put(t, {key, 0});
      }
      PutVar(t, 10);
      Put(t, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(i & 0x7F)});
      PutVar(t, 10);
      Put(t, {static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(i & 0x7F), 0x40});
    }
    Put(t, {0, 0xFF, 0x2F, 0});
    Put(f, {'M', 'T', 'r', 'k'});
    Put32(f, static_cast<uint32_t>(t.size()));
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

struct Subject {
  fs::path file;
  fs::path out;
};

// Runs command once per iteration, timed from outside.
void RunProgram(benchmark::State& st, const std::string& command, const char* missing) {
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (rc != 0) {
      st.SkipWithError(missing);
      break;
    }
    st.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void Quavtool(benchmark::State& st, const Subject* s) {
  RunProgram(st, "'" + (BinDir() / "quavtool").string() + "' dump '" + s->file.string() + "' > '" +
                     s->out.string() + ".txt'",
             "quavtool did not run (build it in the same build directory)");
}

void Midicsv(benchmark::State& st, const Subject* s) {
  RunProgram(st, "/usr/bin/midicsv '" + s->file.string() + "' > '" + s->out.string() + ".csv'",
             "midicsv did not run (scripts/deps.sh test installs it)");
}

// The usual table, then quavtool's mean time over midicsv's.
class DumpReporter : public benchmark::ConsoleReporter {
 public:
  DumpReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (!r.error_occurred) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double q = times_["Dump/quavtool"], m = times_["Dump/midicsv"];
    if (q > 0 && m > 0) std::printf("\nquavtool dump / midicsv: %.2f (%.0f ms / %.0f ms)\n", q / m, q, m);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static Subject subject{BinDir().parent_path() / "dump-large-type1.mid", BinDir().parent_path() / "dump-large-out"};
  const std::vector<uint8_t> bytes = LargeFile();
  std::FILE* f = std::fopen(subject.file.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "bench_dump: cannot write %s\n", subject.file.c_str());
    return 1;
  }
  std::printf("file: %s, %zu bytes, 960000 events\n", subject.file.c_str(), bytes.size());
  benchmark::RegisterBenchmark("Dump/quavtool", Quavtool, &subject)
      ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Dump/midicsv", Midicsv, &subject)
      ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
  std::fflush(stdout);
  DumpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
