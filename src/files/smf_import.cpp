/*
 * Puts a decoded MIDI song in place of the current one. A path is read whole into memory, parsed
 * into an SmfSong and only then installed, so a read or parse failure returns before the global
 * song is touched. Installing empties the song first, then fills maps, slots, tracks and comments
 * in turn; the first step that fails stops the rest and empties the song again, because the old
 * one can no longer be restored.
 */
#include "files/smf_import.h"

#include <cstring>

#include "files/smf_song.h"
#include "platform/dosfs.h"
#include "song/comments.h"
#include "song/ownstring.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

namespace {

constexpr const char* NO_MEMORY = "Not enough memory";

// The empty song of File / New, after a failed install.
void ResetSong() {
  ClearTrackTable();
  ClearUndo();  // copies of the old song's tracks must never come back into this one
  SongClearSlots();
  SongSetKeySignature(0);
  CreateMeterMap(4, 2, false);
  CreateTempoMap(100, false);
}

// The first entry of each list creates its map, so its measure or tick is not used; later entries
// are inserted as changes. Denominators are powers of two: with no meters, {1, 4, 2} gives 4/4.
// False may leave the maps half built, which the caller clears.
bool InstallMaps(const SmfSong& song) {
  const SmfMeter& m0 = song.meters.empty() ? SmfMeter{1, 4, 2} : song.meters.front();
  if (!CreateMeterMap(m0.numerator, m0.denominator_log2, false)) return false;
  for (size_t i = 1; i < song.meters.size(); ++i) {
    const SmfMeter& m = song.meters[i];
    if (!InsertMeterChange(m.measure, m.numerator, m.denominator_log2)) return false;
  }
  const int t0 = song.tempos.empty() ? 120 : song.tempos.front().tempo;
  if (!CreateTempoMap(t0, false)) return false;
  for (size_t i = 1; i < song.tempos.size(); ++i) {
    if (!InsertTempoChange(song.tempos[i].tick, song.tempos[i].tempo, false)) return false;
  }
  return true;
}

}  // namespace

int InstallSmfSong(const SmfSong& song, std::string* error) {
  // The whole song starts as after File / New, as a work-file load does:
  // markers, regions, comments, clipboard and settings included.
  ResetSong();
  // A negative key means the file named none.
  SongSetKeySignature(song.key_signature >= 0 ? song.key_signature : 0);
  bool ok = InstallMaps(song);
  // Slot numbers must match the list positions, since system-exclusive events carry that index in
  // their first data byte.
  for (size_t i = 0; ok && i < song.slots.size(); ++i) {
    const auto& s = song.slots[i];
    ok = SongSetSlot(static_cast<int>(i), s.data(), static_cast<uint32_t>(s.size())) == 1;
  }
  for (size_t i = 0; ok && i < song.tracks.size() && i < static_cast<size_t>(TRACK_COUNT); ++i) {
    const SmfTrack& from = song.tracks[i];
    Track& to = tracks[i];
    SetString(&to.name, from.name.empty() ? nullptr : from.name.c_str());
    // A track without events still gets its name, but no stream.
    if (from.events.empty()) continue;
    Event* ev = AllocStream(to.stream, static_cast<uint16_t>(from.events.size()));
    if (!ev) {
      ok = false;
      break;
    }
    std::memcpy(ev, from.events.data(), from.events.size() * sizeof(Event));
    to.flags = static_cast<uint8_t>(to.flags & ~TRACK_MUTED);
  }
  if (ok && !song.comments.empty()) {
    ok = SetCommentsText(song.comments.data(), static_cast<uint32_t>(song.comments.size())) == 1;
  }
  if (!ok) {
    ResetSong();
    *error = NO_MEMORY;
    return 0;
  }
  ComputeSongEnd();
  return 1;
}

int ReadWholeFile(const char* path, size_t max_bytes, std::string* out, std::string* error) {
  DosFile* f = DosOpen(path, DOS_READ);
  if (!f) {
    *error = std::string("Cannot open ") + path;
    return 0;
  }
  out->clear();
  char buf[65536];
  int32_t n;
  bool too_big = false;
  while ((n = DosRead(f, buf, sizeof buf)) > 0) {
    // Tested before appending, so *out never exceeds max_bytes; a file of exactly that size
    // passes.
    if (out->size() + static_cast<size_t>(n) > max_bytes) {
      too_big = true;
      break;
    }
    out->append(buf, static_cast<size_t>(n));
  }
  DosClose(f);
  if (too_big) {
    *error = std::string(path) + " is too large";
    return 0;
  }
  // Zero is a normal end of file; a negative count is a read failure, and *out then keeps the part
  // already read.
  if (n < 0) {
    *error = std::string("Cannot read ") + path;
    return 0;
  }
  return 1;
}

bool LooksLikeMidiFile(const char* path) {
  DosFile* f = DosOpen(path, DOS_READ);
  if (!f) return false;
  uint8_t head[64];
  const int32_t n = DosRead(f, head, sizeof head);
  DosClose(f);
  // A wrapped file is recognised only if its inner header lies within these 64 bytes.
  return n > 0 && LooksLikeSmf(head, static_cast<size_t>(n));
}

int ImportMidiBytes(const uint8_t* data, size_t size, SmfSummary* summary, std::string* error) {
  SmfSong song;
  const SmfResult r = ParseSmf(data, size, &song);
  *summary = song.summary;
  if (r != SMF_OK) {
    *error = SmfResultText(r);
    return 0;
  }
  return InstallSmfSong(song, error);
}

int ImportMidiFile(const char* path, SmfSummary* summary, std::string* error) {
  std::string bytes;
  *summary = SmfSummary{};
  if (!ReadWholeFile(path, SMF_MAX_FILE_BYTES, &bytes, error)) return 0;
  return ImportMidiBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), summary, error);
}

}  // namespace quav
