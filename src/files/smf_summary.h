// smf_summary: what a Standard MIDI File import changed, dropped or found
// damaged, counted by reason, and the texts that tell the user.
//
// The import never stops at the first fault: it keeps what is sound and
// counts every loss here. The counts are occurrences (events, chunks, meta
// events). Pure data; any caller.
#pragma once

#include <cstdint>
#include <string>

namespace quav {

enum SmfNote : int {
  SMF_TEMPO_ROUNDED,       // tempo not a whole number of quarter notes per minute
  SMF_TEMPO_CLAMPED,       // tempo outside 8-250
  SMF_METER_MOVED,         // time signature off a measure start, moved to the next one
  SMF_METER_BAD,           // time signature the meter map cannot hold, or bad data
  SMF_KEY_BAD,             // key signature with bad data (sharps/flats, mode byte)
  SMF_KEY_CHANGES,         // later key signatures (only the first is kept)
  SMF_OFF_WITHOUT_ON,      // note-off with no sounding note of that key
  SMF_NOTE_NOT_ENDED,      // note still sounding at the end of its track
  SMF_DURATION_CLAMPED,    // note longer than 65535 ticks
  SMF_TIME_CLAMPED,        // event later than tick 0xFFFFFF
  SMF_TRACK_FULL,          // events past the 65535 a track holds
  SMF_TRACKS_DROPPED,      // file tracks past the 256 of the song
  SMF_NAME_SHORTENED,      // track name longer than 15 characters
  SMF_SYSEX_SLOTS_FULL,    // distinct dumps past the 64 slots
  SMF_SYSEX_TOO_LONG,      // dump larger than a slot holds
  SMF_SYSEX_INCOMPLETE,    // dump without its end byte, or escaped data
  SMF_META_NOT_KEPT,       // texts, lyrics, markers and other meta events
  SMF_CHUNK_UNKNOWN,       // chunk that is not a track, skipped
  SMF_CHUNK_TRUNCATED,     // chunk longer than the file; read up to the end
  SMF_BAD_DATA,            // undecodable bytes; the rest of that track is lost
  SMF_TRACK_COUNT,         // header's track count differs from the tracks found
  SMF_NOTE_COUNT
};

struct SmfSummary {
  uint32_t count[SMF_NOTE_COUNT] = {};

  void Add(SmfNote n, uint32_t k = 1) { count[n] += k; }
  // Anything that changed or lost data (SMF_TRACK_COUNT alone is not a loss).
  bool Lossy() const;
  // Damage to the file itself (as opposed to conversion limits).
  bool Damaged() const;
};

// "tempos rounded to whole beats per minute" and so on, without the count.
const char* SmfNoteText(SmfNote n);
// One line: "3 x tempo rounded ...; 1 x meter moved ..." at most max_chars
// long (the rest as "; and more"). Empty when nothing was lost.
std::string SmfSummaryLine(const SmfSummary& s, size_t max_chars = 79);

}  // namespace quav
