// quavtool dump against Debian's midicsv on the same large type-1 MIDI file
// in one run: 20 tracks of 48000 events each (960,000 events, about 3.5 MB),
// generated here into the build directory. Each program runs as a whole
// process (start, read, import or parse, write the text to a file in the
// build directory); the wall time of each run is the benchmark's time. After
// the table: quavtool's time over midicsv's (the aim is at most 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <map>

#include "bench_files.h"

namespace {

namespace fs = std::filesystem;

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
  RunProgram(st, "'" + (quav::bench::ProgramDir() / "quavtool").string() + "' dump '" + s->file.string() + "' > '" +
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
  const fs::path build = quav::bench::ProgramDir().parent_path();
  static Subject subject{build / "dump-large-type1.mid", build / "dump-large-out"};
  const std::vector<uint8_t> bytes = quav::bench::SyntheticSmf(20, 6000, 3);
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
