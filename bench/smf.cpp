// MIDI file import speed: the largest of the real files fetched from Debian
// packages (tests/files/fetch_smf.sh) and a synthetic file of one million
// events, each imported from memory (decode and install into the song),
// read raw from the page cache, and parsed by mido under Debian's python3 in
// the same run. After the table: MB/s of each and import/mido.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_files.h"
#include "files/smf_import.h"
#include "files/smf_read.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {
namespace {

namespace fs = std::filesystem;

// Two parent steps lead from bench/smf.cpp to the source root, where both helper scripts are
// found. If the compiler was given a relative path, the program must start in the directory that
// path counts from.
const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

std::string ReadFile(const fs::path& p) {
  std::string bytes, error;
  ReadWholeFile(p.c_str(), SMF_MAX_FILE_BYTES, &bytes, &error);
  return bytes;
}

// Import decodes bytes while RawRead and Mido open path, and all three rates are worked out from
// bytes.size(), so both must hold the same data.
struct Subject {
  std::string name;
  fs::path path;
  std::string bytes;
};

void Import(benchmark::State& st, const Subject* s) {
  for (auto _ : st) {
    SmfSummary summary;
    std::string error;
    if (!ImportMidiBytes(reinterpret_cast<const uint8_t*>(s->bytes.data()), s->bytes.size(), &summary, &error)) {
      // SkipWithError does not leave a range-for loop by itself, hence the break. The run is then
      // marked as an error and RateReporter passes over it.
      st.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(song_end);
  }
  // The library divides this total by the measured time and stores it as the counter
  // bytes_per_second, which RateReporter looks up by that name.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s->bytes.size()));
}

void RawRead(benchmark::State& st, const Subject* s) {
  for (auto _ : st) {
    const std::string bytes = ReadFile(s->path);
    benchmark::DoNotOptimize(bytes.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s->bytes.size()));
}

// mido's own timing of one parse, so that the interpreter's start-up is
// left out.
void Mido(benchmark::State& st, const Subject* s) {
  for (auto _ : st) {
    // Folding stderr into the pipe means a Python error message reaches the scan below, fails to
    // parse as a number and ends the run as skipped.
    const std::string cmd = "/usr/bin/python3 '" + (kSource / "bench/smf_mido.py").string() + "' '" +
                            s->path.string() + "' 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    double seconds = 0;
    // Success is judged by the number alone. The pipe is closed before the check so that the child
    // is also reaped when nothing could be read.
    const bool ok = p && std::fscanf(p, "%lf", &seconds) == 1;
    if (p) pclose(p);
    if (!ok || seconds <= 0) {
      st.SkipWithError("mido under /usr/bin/python3 did not run (scripts/deps.sh installs python3-mido)");
      break;
    }
    st.SetIterationTime(seconds);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s->bytes.size()));
}

std::vector<Subject> Subjects() {
  std::vector<Subject> out;
  const fs::path corpus = bench::ProgramDir().parent_path() / "smf-corpus";
  const std::string fetch = "sh '" + (kSource / "tests/files/fetch_smf.sh").string() + "' '" + corpus.string() + "'";
  if (std::system(fetch.c_str()) == 0) {
    fs::path largest;
    // The empty test comes first because file_size throws on an empty path. Of files equal in
    // size, the first one met stays.
    for (const auto& e : fs::directory_iterator(corpus / "files")) {
      if (largest.empty() || e.file_size() > fs::file_size(largest)) largest = e.path();
    }
    out.push_back({"largest_real", largest, ReadFile(largest)});
  } else {
    std::fprintf(stderr, "bench_smf: the real MIDI files could not be downloaded; synthetic file only\n");
  }
  // One buffer serves both sides: it is written to disk for RawRead and Mido and copied into the
  // Subject for Import.
  const std::vector<uint8_t> synth = bench::SyntheticSmf(20, 5000, 4);
  const fs::path synth_path = bench::ProgramDir().parent_path() / "smf-synthetic-1M.mid";
  if (std::FILE* f = std::fopen(synth_path.c_str(), "wb")) {
    std::fwrite(synth.data(), 1, synth.size(), f);
    std::fclose(f);
  }
  out.push_back({"synthetic_1M", synth_path, std::string(synth.begin(), synth.end())});
  return out;
}

// The usual table, then MB/s per subject and the import/mido ratio.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos || r.error_occurred) continue;
      const auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end()) continue;
      // Registration options add to the name, so the subject ends at the next slash:
      // "Mido/synthetic_1M/iterations:1/manual_time" gives "synthetic_1M" under the key "Mido".
      std::string subject = name.substr(slash + 1);
      subject = subject.substr(0, subject.find('/'));
      // The counter is already a rate here; 250,000,000 bytes a second is stored as 250 MB/s.
      rates_[subject][name.substr(0, slash)] = it->second.value / 1e6;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-14s %12s %12s %12s %12s\n", "file", "import MB/s", "mido MB/s", "raw MB/s", "import/mido");
    for (const auto& [subject, r] : rates_) {
      // A benchmark that was filtered out or skipped has no entry and shows as 0.0; the test on
      // mido below keeps the ratio from dividing by that zero.
      auto get = [&](const char* k) { return r.count(k) ? r.at(k) : 0.0; };
      const double mido = get("Mido");
      std::printf("%-14s %12.1f %12.2f %12.1f %12.1f\n", subject.c_str(), get("Import"), mido, get("RawRead"),
                  mido > 0 ? get("Import") / mido : 0.0);
    }
  }

 private:
  // Subject name, then benchmark name, to MB/s. ReportRuns fills it as runs finish and Finalize
  // reads it after the last one.
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The heap comes first, and the chain stops at the first step that fails, before any file is
  // fetched or built.
  if (!quav::HeapInit(250, UINT32_MAX, 0) || !quav::InitTrackTable() || !quav::CreateMeterMap(4, 2, false) ||
      !quav::CreateTempoMap(100, false)) {
    std::fprintf(stderr, "bench_smf: no heap arena\n");
    return 1;
  }
  // The registered benchmarks keep pointers to these elements, so the vector must outlive the runs
  // and must not grow after registration.
  static const std::vector<quav::Subject> subjects = quav::Subjects();
  for (const quav::Subject& s : subjects) {
    benchmark::RegisterBenchmark(("Import/" + s.name).c_str(), quav::Import, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RawRead/" + s.name).c_str(), quav::RawRead, &s)->Unit(benchmark::kMillisecond);
    // Manual time makes the library use the seconds given to SetIterationTime. The single
    // iteration stops it from starting the interpreter again and again to fill its minimum time.
    benchmark::RegisterBenchmark(("Mido/" + s.name).c_str(), quav::Mido, &s)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  quav::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quav::ClearTrackTable();
  quav::HeapShutdown();
  return 0;
}
