// quavtool render FILE [-o OUT.txt|OUT.mid] [--wav OUT.wav [--soundfont SF2] [--rate HZ]]
//                      [--from TIME] [--thru TIME] [--no-clock]
//
// Plays a song file (a work file, or a Standard MIDI File imported as File /
// Load does) through the software MPU-401 in virtual time and writes what
// MIDI Out carried: as text (one message a line: song tick, microseconds
// from the start of play, the bytes in hex) on standard output or into OUT,
// or as a type-0 Standard MIDI File when OUT ends in .mid. TIME is
// measure:beat:tick as the program shows it (a place the song's meter map
// has; beat and tick may be left out), or a tick count written as 480t; a
// bad time, or a --thru before --from, is bad usage (exit 2). Play starts
// and stops as F4 starts and stops it (see midi/render.h). --no-clock
// leaves out the interface's MIDI clock. --wav plays the same messages at
// the same microseconds on the built-in synthesizer, offline, into a WAV
// file (see render_wav.h); without -o nothing else is written.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/smf_import.h"
#include "midi/render.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "time/meter.h"
#include "tools/quavtool/render_wav.h"
#include "tools/quavtool/tool_song.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  }
  return true;
}

constexpr uint32_t MEASURE_MAX = 65535;  // the largest measure the program shows

// Ticks written as "480t", or measure[:beat[:tick]] (':' or '.' between the
// numbers) naming a place that exists in the song's meter map. False after
// telling what is wrong with the text.
bool ParseToolTime(const char* option, const char* text, uint32_t* ticks) {
  auto bad = [&](const char* why) {
    ToolError("render: bad %s time \"%s\": %s", option, text, why);
    return false;
  };
  const char* p = text;
  uint64_t fields[3] = {1, 1, 0};
  int n = 0;
  while (n < 3 && std::isdigit(static_cast<unsigned char>(*p))) {
    uint64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) && v <= UINT32_MAX; ++p) v = v * 10 + (*p - '0');
    if (v > UINT32_MAX) return bad("the number is too large");
    fields[n++] = v;
    if (n < 3 && (*p == ':' || *p == '.') && std::isdigit(static_cast<unsigned char>(p[1]))) ++p;
  }
  if (n == 1 && (*p == 't' || *p == 'T') && p[1] == '\0') {
    *ticks = static_cast<uint32_t>(fields[0]);
    return true;
  }
  if (n == 0 || *p != '\0') return bad("write measure:beat:tick (as 2:01:000) or ticks (as 480t)");
  char why[96];
  if (fields[0] < 1 || fields[0] > MEASURE_MAX) {
    std::snprintf(why, sizeof why, "measures count from 1 to %u", MEASURE_MAX);
    return bad(why);
  }
  uint32_t measure_start = MusicalToTick(static_cast<uint32_t>(fields[0]), 1, 0);
  int beats = NumeratorAt(measure_start);
  if (fields[1] < 1 || fields[1] > static_cast<uint64_t>(beats)) {
    std::snprintf(why, sizeof why, "measure %u has beats 1-%d", static_cast<unsigned>(fields[0]), beats);
    return bad(why);
  }
  uint32_t beat_ticks = TicksPerBeatAt(measure_start);
  if (fields[2] >= beat_ticks) {
    std::snprintf(why, sizeof why, "a beat of measure %u has ticks 0-%u", static_cast<unsigned>(fields[0]),
                  beat_ticks - 1);
    return bad(why);
  }
  *ticks = measure_start + static_cast<uint32_t>((fields[1] - 1) * beat_ticks + fields[2]);
  return true;
}

// Replaces the song by the file's (a MIDI file or a work file, told apart by
// their contents); false after telling why.
bool LoadSongFile(const char* path) {
  if (!LooksLikeMidiFile(path)) return LoadSong(path);
  SmfSummary summary;
  std::string error;
  if (!ImportMidiFile(path, &summary, &error)) {
    ToolError("%s: %s", path, error.c_str());
    return false;
  }
  return true;
}

bool WriteAll(const std::string& path, const void* data, size_t n) {
  DosFile* f = DosOpen(path.c_str(), DOS_WRITE);
  if (!f) return false;
  bool ok = n <= UINT32_MAX && DosWrite(f, data, static_cast<uint32_t>(n)) >= 0;
  ok = DosClose(f) == 1 && ok;
  return ok;
}

}  // namespace

int RunRender(int argc, char** argv) {
  const char* file = nullptr;
  const char* from_text = nullptr;
  const char* thru_text = nullptr;
  std::string out;
  std::string wav;
  WavToolOptions wav_options;
  RenderOptions options;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "-o" && has_value) {
      out = argv[++i];
    } else if (a == "--wav" && has_value) {
      wav = argv[++i];
    } else if (a == "--soundfont" && has_value) {
      wav_options.soundfont = argv[++i];
    } else if (a == "--rate" && has_value) {
      wav_options.rate_text = argv[++i];
    } else if (a == "--from" && has_value) {
      from_text = argv[++i];
    } else if (a == "--thru" && has_value) {
      thru_text = argv[++i];
    } else if (a == "--no-clock") {
      options.midi_clock_out = false;
    } else if (!file && !a.empty() && a[0] != '-') {
      file = argv[i];
    } else {
      ToolError("render: unexpected argument \"%s\"", argv[i]);
      return 2;
    }
  }
  if (!file) {
    ConsoleErr("usage: quavtool render FILE [-o OUT.txt|OUT.mid] [--wav OUT.wav [--soundfont SF2] "
               "[--rate HZ]] [--from TIME] [--thru TIME] [--no-clock]\n");
    return 2;
  }
  if (!LoadSongFile(file)) return 1;
  // Times are read against the song's meter map, so after loading.
  if (from_text && !ParseToolTime("--from", from_text, &options.from)) return 2;
  if (thru_text && !ParseToolTime("--thru", thru_text, &options.thru)) return 2;
  if (options.thru < options.from) {
    ToolError("render: --thru %s is before --from %s", thru_text, from_text);
    return 2;
  }
  RenderResult result;
  if (!RenderSong(options, &result)) {
    ToolError("render: %s: the song could not be locked in memory", file);
    return 1;
  }
  if (!wav.empty()) {
    if (!WriteRenderWav(result, wav, wav_options)) return 1;
    if (out.empty()) return 0;
  }
  if (EndsWithNoCase(out, ".mid")) {
    std::vector<uint8_t> smf = RenderSmf(result);
    if (!WriteAll(out, smf.data(), smf.size())) {
      ToolError("render: cannot write %s", out.c_str());
      return 1;
    }
    return 0;
  }
  std::string text = RenderText(result);
  if (out.empty()) {
    return ConsoleWrite(ConsoleStream::Out, text.data(), text.size()) == 1 ? 0 : 1;
  }
  if (!WriteAll(out, text.data(), text.size())) {
    ToolError("render: cannot write %s", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quav::tool
