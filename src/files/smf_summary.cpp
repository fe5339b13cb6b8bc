/*
 * Turns the counts an import gathered by reason into answers for the user: whether data was lost,
 * whether the file itself was damaged, and one line of text. The reason's number indexes both the
 * counts and the text table, so the two must stay in step. The counts are only read here.
 */
#include "files/smf_summary.h"

#include <cstdio>
#include <cstring>

namespace quav {

namespace {

// Entries stand in the order of the SmfNote enum. A reason added there needs its text at the same
// place here, or the later texts shift and the last entry is null.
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

// A differing track count is included here though Lossy skips it, so a file can be damaged without
// being lossy.
bool SmfSummary::Damaged() const {
  return count[SMF_CHUNK_TRUNCATED] || count[SMF_BAD_DATA] || count[SMF_KEY_BAD] ||
         count[SMF_METER_BAD] || count[SMF_SYSEX_INCOMPLETE] || count[SMF_CHUNK_UNKNOWN] ||
         count[SMF_TRACK_COUNT];
}

const char* SmfNoteText(SmfNote n) {
  return n >= 0 && n < SMF_NOTE_COUNT ? kTexts[n] : "";
}

std::string SmfSummaryLine(const SmfSummary& s, size_t max_chars) {
  static constexpr char MORE[] = "; and more";
  // Damage to the file first: it matters most when the line runs out.
  int order[SMF_NOTE_COUNT];
  int n = 0;
  for (SmfNote first : {SMF_CHUNK_TRUNCATED, SMF_BAD_DATA, SMF_SYSEX_INCOMPLETE}) order[n++] = first;
  for (int i = 0; i < SMF_NOTE_COUNT; ++i) {
    if (i != SMF_CHUNK_TRUNCATED && i != SMF_BAD_DATA && i != SMF_SYSEX_INCOMPLETE) order[n++] = i;
  }
  std::string line;
  for (int k = 0; k < SMF_NOTE_COUNT; ++k) {
    const int i = order[k];
    if (!s.count[i]) continue;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%u x %s", line.empty() ? "" : "; ",
                  static_cast<unsigned>(s.count[i]), kTexts[i]);
    bool last = true;
    for (int j = k + 1; j < SMF_NOTE_COUNT; ++j) last = last && !s.count[order[j]];
    // Room is kept for saying there is more, rather than cutting a word.
    const size_t room = last ? max_chars : max_chars - (sizeof MORE - 1);
    // An empty line here means that even the first note did not fit.
    if (line.size() + std::strlen(buf) > room) return line.empty() ? "import notes: see quavtool info" : line + MORE;
    line += buf;
  }
  return line;
}

}  // namespace quav
