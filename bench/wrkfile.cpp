// Work-file load and save bandwidth against raw read()/write() of a file of
// the same size in the same run, for a song of 256 tracks x 4000 events and
// one of 16 tracks x 65535 events. Saving includes the flush to disk and the
// rename over the old file; the raw write does the same with write(),
// fsync() and rename(). After the table, wrk/raw bandwidth ratios are
// printed (the target is at least 0.25). Last, a 20 MB file of four million
// empty chunks of an unknown type without the end byte: the time to refuse
// it against one raw read of it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "files/song_session.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "files/wrkfile.h"
#include "song/stream.h"
#include "song/track.h"
#include "ratio_reporter.h"

namespace quav {
namespace {

std::string BenchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/quav_bench_" + std::to_string(getpid()) + "_" + name;
}

void BuildSong(int track_count, uint16_t events) {
  ResetSong();
  for (int t = 0; t < track_count; ++t) {
    Event* ev = AllocStream(tracks[static_cast<size_t>(t)].stream, events);
    if (!ev) std::abort();
    for (uint32_t i = 0; i < events; ++i) {
      ev[i] = MakeEvent(i * 15, static_cast<uint8_t>(0x90 | (t & 15)), static_cast<uint8_t>(i & 127),
                        100, 60);
    }
  }
}

struct Song {
  int tracks;
  uint16_t events;
};
constexpr Song SONGS[] = {{256, 4000}, {16, 65535}};

// Session and files shared by every benchmark of the run.
struct Fixture {
  Fixture() {
    if (!OpenSongSession(512u << 20)) std::abort();
  }
  ~Fixture() {
    CloseSongSession();
    for (const std::string& p : files) unlink(p.c_str());
  }
  // The work file of song i, written once.
  const std::string& WorkFile(int i) {
    std::string& p = paths[i];
    if (p.empty()) {
      p = BenchPath(i == 0 ? "a.wrk" : "b.wrk");
      BuildSong(SONGS[i].tracks, SONGS[i].events);
      if (!SaveWorkFile(p.c_str()).ok()) std::abort();
      files.push_back(p);
    }
    return p;
  }
  // Header, then empty chunks of a type no release knows, and no end byte.
  const std::string& TinyChunks() {
    if (tiny.empty()) {
      tiny = BenchPath("tiny.wrk");
      std::string bytes(WORK_FILE_SIGNATURE, sizeof WORK_FILE_SIGNATURE);
      bytes += static_cast<char>(WORK_FILE_EOF_MARK);
      bytes += static_cast<char>(WORK_FILE_VERSION & 0xFF);
      bytes += static_cast<char>(WORK_FILE_VERSION >> 8);
      const char chunk[5] = {0x7E, 0, 0, 0, 0};
      for (int i = 0; i < 4'000'000; ++i) bytes.append(chunk, 5);
      FILE* f = std::fopen(tiny.c_str(), "wb");
      if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
      files.push_back(tiny);
    }
    return tiny;
  }
  std::map<int, std::string> paths;
  std::string tiny;
  std::vector<std::string> files;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

off_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void Load(benchmark::State& state, int song) {
  const std::string& path = Shared().WorkFile(song);
  for (auto _ : state) {
    if (!LoadWorkFile(path.c_str()).ok()) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(path));
}

void RawReadOf(benchmark::State& state, const std::string& path) {
  std::vector<char> buf(static_cast<size_t>(FileSize(path)));
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    size_t got = 0;
    while (got < buf.size()) {
      ssize_t n = read(fd, buf.data() + got, buf.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(path));
}

void RawRead(benchmark::State& state, int song) { RawReadOf(state, Shared().WorkFile(song)); }

void RefuseTinyChunks(benchmark::State& state) {
  const std::string& path = Shared().TinyChunks();
  for (auto _ : state) {
    if (LoadWorkFile(path.c_str()).status != WRK_END_OF_FILE) state.SkipWithError("not refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(path));
}

void RawReadTinyChunks(benchmark::State& state) { RawReadOf(state, Shared().TinyChunks()); }

void Save(benchmark::State& state, int song) {
  const std::string& source = Shared().WorkFile(song);
  if (!LoadWorkFile(source.c_str()).ok()) state.SkipWithError("load failed");
  const std::string path = BenchPath("save.wrk");
  Shared().files.push_back(path);
  for (auto _ : state) {
    if (!SaveWorkFile(path.c_str()).ok()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(path));
}

void RawWrite(benchmark::State& state, int song) {
  const std::string& source = Shared().WorkFile(song);
  const std::vector<char> buf(static_cast<size_t>(FileSize(source)), 'x');
  const std::string path = BenchPath("raw.wrk");
  const std::string temp = path + ".new";
  Shared().files.push_back(path);
  for (auto _ : state) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t put = 0;
    while (put < buf.size()) {
      ssize_t n = write(fd, buf.data() + put, buf.size() - put);
      if (n <= 0) break;
      put += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
    rename(temp.c_str(), path.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  using namespace quav;
  const char* names[] = {"256x4000", "16x65535"};
  for (int i = 0; i < 2; ++i) {
    const std::string n = names[i];
    benchmark::RegisterBenchmark(("Load_" + n + "/wrk").c_str(), Load, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Load_" + n + "/raw").c_str(), RawRead, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Save_" + n + "/wrk").c_str(), Save, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Save_" + n + "/raw").c_str(), RawWrite, i)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Refuse_tiny_chunks/wrk", RefuseTinyChunks)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Refuse_tiny_chunks/raw", RawReadTinyChunks)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("raw", "wrk", "wrk/raw bandwidth");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
