// quavtool info WORKFILE: the tracks with names and event counts, the tempo and
// meter maps, the settings, the system-exclusive slots, the regions and the
// comments (their length and text).
#include <bit>
#include <cstdio>
#include <string>

#include "midi/mpu.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/console.h"
#include "song/comments.h"
#include "song/keysig.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"
#include "tools/quavtool/tool_song.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

// Text from the file as printed: a byte that is no printable ASCII shows
// as "?" (a control byte would act on the terminal), as MIDI file names do.
std::string Text(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Either way they become "?".
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return out;
}
const char* OnOff(bool on) { return on ? "on" : "off"; }

// Track, channel and port numbers are stored from 0 and printed from 1. The totals cover just the
// rows listed, which loses no events, as a skipped track has none.
void PrintTracks() {
  int used = 0;
  uint32_t events = 0;
  ConsolePrintf(ConsoleStream::Out, "Tracks:\n  trk name            name2           events ch key+ vel+ pt offset flags\n");
  for (int i = 0; i < TRACK_COUNT; ++i) {
    const Track& t = tracks[static_cast<size_t>(i)];
    // A track with no events and neither name counts as unused, even if its channel, offset or
    // flags have been set.
    if (!t.stream.count && !t.name && !t.name2) continue;
    ++used;
    events += t.stream.count;
    // The strings Text returns are temporaries that live until the end of this statement, so their
    // c_str() pointers hold for the whole call.
    ConsolePrintf(ConsoleStream::Out, "  %3d %-15s %-15s %6u %2d %4d %4d %2d %6d %s%s%s%s%s\n", i + 1, Text(t.name).c_str(),
                Text(t.name2).c_str(), t.stream.count, t.channel + 1, t.key_plus, t.vel_plus, t.port + 1,
                t.offset, (t.flags & TRACK_MUTED) ? "mute" : "PLAY",
                (t.flags & TRACK_SELECTED) ? " selected" : "", (t.flags & TRACK_LOOP) ? " loop" : "",
                (t.flags & TRACK_ARCHIVED) ? " arch" : "", (t.flags & TRACK_BIT3) ? " bit3" : "");
  }
  ConsolePrintf(ConsoleStream::Out, "  %d tracks in use, %u events, song end %u\n", used, events, song_end);
}

void PrintMaps() {
  // The entries sit in the tempo map's resizable heap block, so nothing that resizes the map may
  // run while this pointer is in use.
  const TempoEntry* te = TempoEntries();
  ConsolePrintf(ConsoleStream::Out, "Tempo map: %u entries\n", tempo_map.count);
  for (uint16_t i = 0; i < tempo_map.count; ++i) {
    TempoEntry e = te[i];
    ConsolePrintf(ConsoleStream::Out, "  tick %8u  %s  tempo %3d\n", e.start, FormatMusicalTime(e.start), e.tempo);
  }
  const MeterEntry* me = MeterEntries();
  ConsolePrintf(ConsoleStream::Out, "Meter map: %u entries\n", meter_map.count);
  for (uint16_t i = 0; i < meter_map.count; ++i) {
    // The lower figure of the meter is kept as a power of two: a stored 3 prints as 1 << 3, or 8.
    ConsolePrintf(ConsoleStream::Out, "  measure %5u  tick %8u  %u/%u\n", me[i].measure, me[i].start, me[i].numerator,
                1u << me[i].denominator_log2);
  }
}

void PrintSettings() {
  static const char* const clocks[] = {"internal", "MIDI", "FSK"};
  static const char* const keys[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
  const RealtimeSettings& r = realtime;
  ConsolePrintf(ConsoleStream::Out, "Settings:\n");
  ConsolePrintf(ConsoleStream::Out, "  now %u  from %u  thru %u\n", now, from_time, thru_time);
  ConsolePrintf(ConsoleStream::Out, "  punch %s  in %u  out %u\n", OnOff(punch_enabled), punch_in_time, punch_out_time);
  // The remainders fold a value past the end of a table back into it: key 14 reads entry 2, "D",
  // and clock source 4 reads entry 1, "MIDI".
  ConsolePrintf(ConsoleStream::Out, "  key %s  clock %s  auto-save %u min  locate delay %u\n", keys[key_signature % 12],
              clocks[r.clock_source % 3], r.auto_save_minutes, r.locate_delay);
  ConsolePrintf(ConsoleStream::Out, "  metronome: play %s  record %s  accent %s  count-in %u\n", OnOff(r.metronome_play),
              OnOff(r.metronome_record), OnOff(r.accent_primary), r.count_in);
  // The accepted channels are a bit mask and only their number is shown: a mask of 0x0005 prints
  // 2.
  ConsolePrintf(ConsoleStream::Out, "  MIDI thru %s  channels accepted %d  record filter 0x%02X\n", OnOff(r.midi_thru),
              std::popcount(r.accept_mask), MpuGetRecordFilter());
  ConsolePrintf(ConsoleStream::Out, "  song position %s  continues %s  zero controllers %s  search-back %s\n",
              OnOff(r.send_song_position), OnOff(r.send_continues), OnOff(r.zero_controllers),
              OnOff(r.search_back));
  // The rewind and stop times are printed even when their flags are off, so a stored time can be
  // seen without being in force.
  ConsolePrintf(ConsoleStream::Out, "  auto-shuttle: rewind %s (%u)  stop %s (%u)  restart %s\n",
              OnOff(shuttle_flags & SHUTTLE_REWIND), shuttle_rewind_time,
              OnOff(shuttle_flags & SHUTTLE_STOP), shuttle_stop_time,
              OnOff(shuttle_flags & SHUTTLE_RESTART));
  // The current offset is an index from 0, shown from 1 to match the order of the three values
  // before it.
  ConsolePrintf(ConsoleStream::Out, "  tempo offsets %u %u %u, current %u\n", tempo_offsets.value[0],
              tempo_offsets.value[1], tempo_offsets.value[2], tempo_offsets.current + 1);
  ConsolePrintf(ConsoleStream::Out, "  channel table %s:", OnOff(r.channel_table_on));
  for (uint8_t t : r.channel_table) ConsolePrintf(ConsoleStream::Out, " %u", t + 1);
  ConsolePrintf(ConsoleStream::Out, "\n");
}

void PrintSlotsRegionsComments() {
  ConsolePrintf(ConsoleStream::Out, "System-exclusive slots:\n");
  for (int i = 0; i < SYSX_SLOT_COUNT; ++i) {
    const SysxSlot& s = sysx_slots[static_cast<size_t>(i)];
    // A slot is left out only when it has neither bytes nor a name; a named empty slot still
    // shows, with 0 bytes. Slots keep their numbering from 0, unlike tracks.
    if (!s.byte_count && !s.name) continue;
    ConsolePrintf(ConsoleStream::Out, "  %2d %-25s %5u bytes%s\n", i, Text(s.name).c_str(), s.byte_count,
                (s.flags & SYSX_AUTO) ? " auto" : "");
  }
  ConsolePrintf(ConsoleStream::Out, "Regions:\n");
  for (int i = 0; i < REGION_COUNT; ++i) {
    const Region& g = regions[static_cast<size_t>(i)];
    int selected = 0;
    // The region's tracks are one bit each, spread over several 16-bit words, so the count is
    // summed word by word: 0x0003 and 0x8000 give 3.
    for (uint16_t w : g.track_bits) selected += std::popcount(w);
    ConsolePrintf(ConsoleStream::Out, "  %d %-35s from %u thru %u, %d tracks\n", i, Text(g.name).c_str(), g.from, g.thru, selected);
  }
  ConsolePrintf(ConsoleStream::Out, "Comments: %u bytes\n", comments.length);
  // The text itself, one indented row per line (the empty text shows none).
  const char* text = comments.handle == NULL_HANDLE ? nullptr : static_cast<const char*>(HandlePtr(comments.handle));
  // Past this test the length is at least 1, so taking one off below cannot wrap round.
  if (!text || comments.length <= EMPTY_TEXT_LENGTH) return;
  // The stored length counts one closing byte that is not part of the text, so the copy stops
  // before it. The byte count printed above includes it.
  const std::string all(text, comments.length - 1);
  // Each pass takes the text up to the next newline, or to the end if there is none. "a\n\nb"
  // gives three rows, the middle one blank; a newline at the very end adds no further row.
  for (size_t start = 0, end; start < all.size(); start = end + 1) {
    end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    // Rows are split before Text runs, since Text would turn the newlines into "?". A NUL inside a
    // row ends that row early, as Text reads a C string.
    ConsolePrintf(ConsoleStream::Out, "  %s\n", Text(all.substr(start, end - start).c_str()).c_str());
  }
}

}  // namespace

// Loading comes first because the printers take no song argument: they read the global song data
// that LoadSong fills. The result is the exit code, and a failed load prints no part of the
// report.
int WorkFileInfo(const char* path) {
  if (!LoadSong(path)) return 1;
  ConsolePrintf(ConsoleStream::Out, "File: %s (%s)\n", path, LoadedSongFormat());
  PrintTracks();
  PrintMaps();
  PrintSettings();
  PrintSlotsRegionsComments();
  return 0;
}

}  // namespace quav::tool
