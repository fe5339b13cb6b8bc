#include "files/smf_summary.h"

#include <cstdio>

namespace quav {

namespace {

const char* const kTexts[SMF_NOTE_COUNT] = {
    "tempo rounded to whole beats per minute",
    "tempo limited to 8-250",
    "meter change moved to the next measure start",
    "meter change not usable",
    "bad key signature ignored",
    "key signature change ignored",
    "note-off without note-on dropped",
    "note not ended, ended at track end",
    "note length limited to 65535 ticks",
    "event time limited to 24 bits",
    "event dropped, track full",
    "file track dropped (more than 256)",
    "track name shortened",
    "system exclusive dump dropped, 64 slots full",
    "system exclusive dump too long, dropped",
    "incomplete system exclusive data dropped",
    "text or other meta event not kept",
    "unknown chunk skipped",
    "chunk cut short by the end of the file",
    "undecodable data, rest of a track lost",
    "track count differs from the header",
};

}  // namespace

bool SmfSummary::Lossy() const {
  for (int i = 0; i < SMF_NOTE_COUNT; ++i) {
    if (i != SMF_TRACK_COUNT && count[i]) return true;
  }
  return false;
}

bool SmfSummary::Damaged() const {
  return count[SMF_CHUNK_TRUNCATED] || count[SMF_BAD_DATA] || count[SMF_KEY_BAD] ||
         count[SMF_METER_BAD] || count[SMF_SYSEX_INCOMPLETE] || count[SMF_CHUNK_UNKNOWN] ||
         count[SMF_TRACK_COUNT];
}

const char* SmfNoteText(SmfNote n) {
  return n >= 0 && n < SMF_NOTE_COUNT ? kTexts[n] : "";
}

std::string SmfSummaryLine(const SmfSummary& s) {
  std::string line;
  for (int i = 0; i < SMF_NOTE_COUNT; ++i) {
    if (!s.count[i]) continue;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%u x %s", line.empty() ? "" : "; ",
                  static_cast<unsigned>(s.count[i]), kTexts[i]);
    line += buf;
  }
  return line;
}

}  // namespace quav
