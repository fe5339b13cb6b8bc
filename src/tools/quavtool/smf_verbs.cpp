// info, dump and convert for Standard MIDI Files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "files/smf_import.h"
#include "files/smf_read.h"
#include "files/smf_song.h"
#include "files/smf_write.h"
#include "platform/console.h"
#include "song/heapmem.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "tools/quavtool/tool_song.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

// Key names counted in semitones up from C, so index 3 prints Eb. Black keys carry their flat
// names.
const char* const kTonics[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// Prints one line for each kind of note that occurred. The loop index is both the place in count
// and the SmfNote value, so a number and its text stay paired.
void PrintSummary(const SmfSummary& s) {
  for (int i = 0; i < SMF_NOTE_COUNT; ++i) {
    if (s.count[i]) ConsolePrintf(ConsoleStream::Out, "  %6u x %s\n", static_cast<unsigned>(s.count[i]), SmfNoteText(static_cast<SmfNote>(i)));
  }
}

// Reads and installs a MIDI file; 1, or 0 after telling why.
int LoadMidi(const char* path, SmfSummary* summary) {
  std::string error;
  if (!ImportMidiFile(path, summary, &error)) {
    ConsolePrintf(ConsoleStream::Err, "quavtool: %s: %s\n", path, error.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

// Parses into a local SmfSong and reports from that, so a MIDI file is described without being
// installed as the song in memory. RunDump and RunConvert install it through LoadMidi instead.
int RunInfo(int argc, char** argv) {
  if (argc != 1) {
    ConsolePrintf(ConsoleStream::Err, "usage: quavtool info FILE\n");
    return 2;
  }
  const char* path = argv[0];
  // The contents decide, not the file name. Whatever is not a MIDI file goes to the work file
  // side, and its result becomes the exit code.
  if (!LooksLikeMidiFile(path)) return WorkFileInfo(path);
  std::string bytes, error;
  if (!ReadWholeFile(path, SMF_MAX_FILE_BYTES, &bytes, &error)) {
    ConsolePrintf(ConsoleStream::Err, "quavtool: %s\n", error.c_str());
    return 1;
  }
  SmfSong song;
  const SmfResult r = ParseSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &song);
  if (r != SMF_OK) {
    ConsolePrintf(ConsoleStream::Err, "quavtool: %s: %s\n", path, SmfResultText(r));
    return 1;
  }
  ConsolePrintf(ConsoleStream::Out, "%s: MIDI file type %d, %zu bytes, %d file tracks\n", path, song.format, bytes.size(), song.file_tracks);
  // The top bit marks frame-based timing. The high byte then holds the frame rate as a negative
  // number and the low byte the ticks per frame: 0xE728 gives -25, printed as 25, and 0x28,
  // printed as 40.
  if (song.division & 0x8000) {
    ConsolePrintf(ConsoleStream::Out, "division: %d frames per second, %d ticks per frame\n", -static_cast<int8_t>(song.division >> 8),
                song.division & 0xFF);
  } else {
    ConsolePrintf(ConsoleStream::Out, "division: %u ticks per quarter note\n", song.division);
  }
  size_t events = 0;
  for (size_t i = 0; i < song.tracks.size(); ++i) {
    const SmfTrack& t = song.tracks[i];
    events += t.events.size();
    // Tracks with neither events nor a name are left out of the listing, but i + 1 keeps the
    // numbers of the others unchanged, so gaps in the numbering are normal.
    if (!t.events.empty() || !t.name.empty())
      ConsolePrintf(ConsoleStream::Out, "track %3zu  %-15s  %6zu events\n", i + 1, t.name.c_str(), t.events.size());
  }
  ConsolePrintf(ConsoleStream::Out, "events: %zu\n", events);
  // A MIDI file without a tempo event plays at 120, so that is shown as the first tempo beside a
  // count of 0.
  ConsolePrintf(ConsoleStream::Out, "tempo changes: %zu (first %d)\n", song.tempos.size(), song.tempos.empty() ? 120 : song.tempos[0].tempo);
  ConsolePrintf(ConsoleStream::Out, "meter changes: %zu\n", song.meters.size());
  // A negative value means no key signature and must be caught before it is used as an index.
  ConsolePrintf(ConsoleStream::Out, "key signature: %s\n", song.key_signature < 0 ? "none" : kTonics[song.key_signature]);
  ConsolePrintf(ConsoleStream::Out, "system exclusive slots: %zu\n", song.slots.size());
  if (song.summary.Lossy() || song.summary.Damaged()) {
    ConsolePrintf(ConsoleStream::Out, "import notes:\n");
    PrintSummary(song.summary);
  }
  // What could be read is shown, but a file cut short or with undecodable
  // data is a failure.
  if (song.summary.count[SMF_CHUNK_TRUNCATED] || song.summary.count[SMF_BAD_DATA]) {
    ConsolePrintf(ConsoleStream::Err, "quavtool: %s: the MIDI file is damaged\n", path);
    return 1;
  }
  return 0;
}

int RunDump(int argc, char** argv) {
  if (argc != 1) {
    ConsolePrintf(ConsoleStream::Err, "usage: quavtool dump FILE\n");
    return 2;
  }
  if (!LooksLikeMidiFile(argv[0])) return WorkFileDump(argv[0]);
  SmfSummary summary;
  if (!LoadMidi(argv[0], &summary)) return 1;
  ConsolePrintf(ConsoleStream::Out, "key %s\n", kTonics[SongKeySignature()]);
  // The denominator is held as a power of two: 6/8 is stored as 6 and 3, and 1 << 3 prints the 8.
  const MeterEntry* m = MeterEntries();
  for (int i = 0; i < meter_map.count; ++i)
    ConsolePrintf(ConsoleStream::Out, "meter %u %d/%d at %u\n", m[i].measure, m[i].numerator, 1 << m[i].denominator_log2, m[i].start);
  const TempoEntry* te = TempoEntries();
  for (int i = 0; i < tempo_map.count; ++i) {
    const uint32_t start = te[i].start;
    const int tempo = te[i].tempo;
    ConsolePrintf(ConsoleStream::Out, "tempo %d at %u\n", tempo, start);
  }
  for (int n = 0; n < SONG_SLOT_COUNT; ++n) {
    uint32_t count;
    // count starts uninitialised and is read only after SongSlotBytes has reported a slot.
    if (SongSlotBytes(n, &count)) ConsolePrintf(ConsoleStream::Out, "slot %d: %u bytes\n", n, count);
  }
  return PrintSongEvents();
}

int RunConvert(int argc, char** argv) {
  SmfExportOptions options;
  // The option is recognised only in front of exactly two names. Stepping argv past it lets the
  // rest of the function see IN and OUT at 0 and 1 either way.
  if (argc == 3 && std::strcmp(argv[0], "--as-played") == 0) {
    options.as_played = true;
    ++argv;
    --argc;
  }
  if (argc != 2) {
    ConsolePrintf(ConsoleStream::Err, "usage: quavtool convert [--as-played] IN OUT\n");
    return 2;
  }
  const char* in = argv[0];
  const char* out = argv[1];
  if (LooksLikeMidiFile(in)) {
    SmfSummary summary;
    if (!LoadMidi(in, &summary)) return 1;
    // Losses on import do not stop the conversion. They are told on standard error, and the exit
    // code still depends on the writing.
    if (summary.Lossy() || summary.Damaged()) {
      ConsolePrintf(ConsoleStream::Err, "%s: %s\n", in, SmfSummaryLine(summary).c_str());
    }
  } else if (!LoadSong(in)) {
    return 1;
  }
  // The input's kind comes from its contents, but the output need not exist yet, so its name
  // decides. The export options apply to MIDI output only.
  if (!IsMidiFileName(out)) return SaveSong(out) ? 0 : 1;
  std::string error;
  if (!ExportMidiFile(out, options, &error)) {
    ConsolePrintf(ConsoleStream::Err, "quavtool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quav::tool
