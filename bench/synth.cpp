// Offline render to WAV: a 3-minute song on 16 channels played by
// `quavtool render --wav` and by Debian's `fluidsynth -F` on the same song
// exported as a MIDI file, with the same SoundFont, in the same run. Each
// is a whole program run (start, SoundFont load, render, write). After the
// table: each one's speed as a multiple of real time and ours as a share of
// fluidsynth's speed (the target: at least 0.9).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "files/smf_write.h"
#include "files/workfile.h"
#include "platform/midiport/synth/port.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {
namespace {

namespace fs = std::filesystem;

constexpr double SONG_SECONDS = 180;

// Mean wall-clock seconds of one render: [0] ours, [1] fluidsynth.
double seconds_per_render[2] = {0, 0};

struct Files {
  fs::path dir;
  std::string work, mid, soundfont;
  bool ok = false;
};

// Tempo 120 at 120 ticks a quarter (240 ticks a second): 16 tracks, one per
// channel, each with its own program, a note every eighth or quarter,
// chords on some, drums on channel 10 and a controller sweep.
const Files& SongFiles() {
  static Files f;
  if (!f.dir.empty()) return f;
  f.dir = fs::temp_directory_path() / ("quav-bench-synth-" + std::to_string(getpid()));
  fs::create_directories(f.dir);
  f.work = (f.dir / "song.wrk").string();
  f.mid = (f.dir / "song.mid").string();
  f.soundfont = midiport::synth::DefaultSoundFont();
  HeapInit(250, UINT32_MAX, 0);
  InitTrackTable();
  CreateMeterMap(4, 2, false);
  CreateTempoMap(120, false);
  ResetTempoOffsets();
  const uint32_t end = static_cast<uint32_t>(SONG_SECONDS * 240);
  for (int k = 0; k < 16; ++k) {
    const uint8_t ch = static_cast<uint8_t>(k);
    const uint32_t step = k % 3 == 0 ? 60 : 120;
    const int notes = static_cast<int>(end / step);
    Track& t = tracks[k];
    Event* ev = AllocStream(t.stream, static_cast<uint16_t>(notes * 2 + 1));
    uint32_t n = 0;
    ev[n++] = MakeEvent(0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(k * 8));
    for (int i = 0; i < notes; ++i) {
      const uint32_t time = static_cast<uint32_t>(i) * step;
      const uint8_t key = ch == 9 ? static_cast<uint8_t>(35 + i % 12) : static_cast<uint8_t>(40 + (i * 5 + k * 3) % 40);
      ev[n++] = MakeEvent(time, static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(70 + i % 50),
                          static_cast<uint16_t>(step - 10));
      ev[n++] = MakeEvent(time + step / 2, static_cast<uint8_t>(0xB0 | ch), 11, static_cast<uint8_t>(64 + i % 64));
    }
    t.flags = 0;
  }
  ComputeSongEnd();
  std::string error;
  f.ok = !f.soundfont.empty() && SaveWorkFile(f.work.c_str()).ok() &&
         ExportMidiFile(f.mid.c_str(), SmfExportOptions{}, &error) == 1;
  return f;
}

bool RunQuiet(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

void Render(benchmark::State& state, bool ours) {
  const Files& f = SongFiles();
  if (!f.ok) {
    state.SkipWithError("no song files or no SoundFont (scripts/deps.sh)");
    return;
  }
  const std::string wav = (f.dir / (ours ? "ours.wav" : "theirs.wav")).string();
  const std::string cmd =
      ours ? (bench::ProgramDir() / "quavtool").string() + " render " + f.work + " --soundfont " + f.soundfont + " --wav " + wav
           : "fluidsynth -ni -F " + wav + " -r 44100 " + f.soundfont + " " + f.mid;
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!RunQuiet(cmd)) {
      state.SkipWithError(("failed: " + cmd).c_str());
      return;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  double mean = total / static_cast<double>(state.iterations());
  seconds_per_render[ours ? 0 : 1] = mean;
  state.counters["x_realtime"] = SONG_SECONDS / mean;
}

void BM_RenderWav_Ours(benchmark::State& state) { Render(state, true); }
void BM_RenderWav_Fluidsynth(benchmark::State& state) { Render(state, false); }
BENCHMARK(BM_RenderWav_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_RenderWav_Fluidsynth)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double* s = quav::seconds_per_render;
  if (s[0] > 0 && s[1] > 0) {
    std::printf("\n3-minute song to WAV: ours %.1fx real time, fluidsynth -F %.1fx; ours/fluidsynth speed %.2f\n",
                quav::SONG_SECONDS / s[0], quav::SONG_SECONDS / s[1], s[1] / s[0]);
  }
  std::filesystem::remove_all(quav::SongFiles().dir);
  return 0;
}
