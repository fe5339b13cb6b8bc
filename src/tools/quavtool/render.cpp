// quavtool render FILE [-o OUT.txt|OUT.mid] [--wav OUT.wav [--soundfont SF2] [--rate HZ]]
//                      [--from TIME] [--thru TIME] [--no-clock]
//
// Plays a song file (a work file, or a Standard MIDI File imported as File /
// Load does) through the software MPU-401 in virtual time and writes what
// MIDI Out carried: as text (one message a line: song tick, microseconds
// from the start of play, the bytes in hex) on standard output or into OUT,
// or as a type-0 Standard MIDI File when OUT ends in .mid. TIME is
// measure:beat:tick as the program shows it, or a tick count written as
// 480t. --no-clock leaves out the interface's MIDI clock. --wav plays the
// same messages at the same microseconds on the built-in synthesizer, offline,
// into a WAV file (see render_wav.h); without -o nothing else is written.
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

// Ticks written as "480t", or a musical time read as the program reads it.
bool ParseToolTime(const char* text, uint32_t* ticks) {
  size_t n = std::strlen(text);
  if (n >= 2 && (text[n - 1] == 't' || text[n - 1] == 'T')) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (end != text + n - 1 || v > 0xFFFFFFFFul) return false;
    *ticks = static_cast<uint32_t>(v);
    return true;
  }
  if (n == 0 || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  MusicalTime m;
  ParseMusicalTime(text, &m);
  *ticks = MusicalToTick(m.measure, m.beat, m.tick);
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
  if (from_text && !ParseToolTime(from_text, &options.from)) {
    ToolError("render: bad time \"%s\"", from_text);
    return 1;
  }
  if (thru_text && !ParseToolTime(thru_text, &options.thru)) {
    ToolError("render: bad time \"%s\"", thru_text);
    return 1;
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
