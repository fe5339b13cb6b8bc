/*
 * Turns an old-format song file into the current song. The header and all events are read into
 * memory first, so a file that is unreadable, too short or of another kind leaves the song
 * untouched. After that the song is reset and filled from the header's settings, the track records
 * and the events, in that order; running out of memory on the way leaves a reset song. The
 * comments text beside the file is loaded last, and its failure does not fail the load.
 * LoadRelease1File adds the opening, closing and recounting around the translation.
 */
#include "files/release1.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_hooks.h"
#include "files/songreset.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/dospath.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "song/comments.h"
#include "song/keysig.h"
#include "song/ownstring.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Header offsets.
constexpr uint32_t H_VERSION = 0, H_NOW = 2, H_FROM = 6, H_THRU = 10, H_SONG_END = 14, H_TEMPO = 18,
                   H_NUMERATOR = 19, H_DENOMINATOR = 20, H_KEY = 25, H_STOP_TIME = 26,
                   H_REWIND_TIME = 30, H_ACCEPT_MASK = 34, H_LOCATE_DELAY = 36, H_REWIND = 38,
                   H_ZERO_CONTROLLERS = 39, H_SONG_POSITION = 40, H_CONTINUES = 41;
// Track record offsets.
constexpr uint32_t T_CHANNEL = 0, T_KEY_PLUS = 1, T_VEL_PLUS = 2, T_ACTIVE = 3, T_SELECTED = 4, T_NAME = 10;
// The record's name field is 16 bytes, the last thing in the record; the static_assert in
// ApplyTracks holds the layout to that.
constexpr uint32_t T_NAME_BYTES = 16;
// Event offsets.
constexpr uint32_t E_TIME = 0, E_TRACK = 4, E_STATUS = 5, E_DATA1 = 6, E_DATA2 = 7, E_DURATION = 8;

constexpr uint32_t PROGRESS_EVERY = 100;  // events between progress messages
// DOS text files may mark their end with this byte, Ctrl-Z, ahead of the real end of the file.
constexpr uint8_t DOS_END_OF_FILE = 26;
constexpr uint32_t STOP_TIME_MAX = 0xFFFFFF;

// Low byte first: 0x34 0x12 gives 0x1234. Reading by bytes also lets the numbers lie at odd
// offsets.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 would not fit
  // a signed int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Message(const char* text) {
  if (file_hooks.show_message) file_hooks.show_message(text);
}

// Reads exactly n bytes at the current position: WRK_OK, WRK_END_OF_FILE
// when the file ends first, or WRK_IO_ERROR.
WorkFileResult ReadExactly(DosFile* f, void* buf, uint32_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  // DosRead may give fewer bytes than asked, so it is called until n are in. With n = 0, as for a
  // file without events, nothing is read and the result is WRK_OK.
  while (n > 0) {
    // Cleared so that an error left by an earlier call is not reported; EIO stands in when the
    // failed read sets none.
    errno = 0;
    const int32_t got = DosRead(f, p, n);
    if (got < 0) return WorkFileResult{WRK_IO_ERROR, errno ? errno : EIO};
    if (got == 0) return WorkFileResult{WRK_END_OF_FILE, 0};
    p += got;
    n -= static_cast<uint32_t>(got);
  }
  return WorkFileResult{};
}

// The meter denominator is kept as a note value; other values pass as they
// are (and the meter then refuses what it cannot show).
int DenominatorLog2(uint8_t note_value) {
  // A quarter note, 4, gives 2 and an eighth, 8, gives 3; 64 is the largest value converted.
  for (int i = 0; i <= 6; ++i) {
    if (note_value == 1u << i) return i;
  }
  return note_value;
}

// Key and velocity offsets run from -127 to 127.
int8_t OffsetByte(uint8_t b) { return b == 0x80 ? int8_t{-127} : static_cast<int8_t>(b); }

void ApplySettings(const uint8_t* h) {
  // LoadRelease1File works this out again from the events at the end; a direct caller of
  // TranslateRelease1 gets the header's value.
  song_end = Get32(h + H_SONG_END);
  SetNow(Get32(h + H_NOW));
  SetFrom(Get32(h + H_FROM));
  SetThru(Get32(h + H_THRU));
  SetTempoAt(0, h[H_TEMPO], true);  // outside 8-250: the tempo of the empty song stays
  SetMeterAt(0, h[H_NUMERATOR], DenominatorLog2(h[H_DENOMINATOR]), true);
  SetKeySignature(h[H_KEY]);
  // The fields below are taken from a 1.1 header only; for 1.0 those settings stay as they are.
  if (h[H_VERSION] != RELEASE1_1) return;

  shuttle_stop_time = std::min(Get32(h + H_STOP_TIME), STOP_TIME_MAX);
  shuttle_rewind_time = Get32(h + H_REWIND_TIME);
  RealtimeSettings& r = realtime;
  r.accept_mask = Get16(h + H_ACCEPT_MASK);
  // The mask goes out in two halves, low byte first: 0x8001 sends 0x01 and then 0x80.
  MpuSend(0xEE, {static_cast<uint8_t>(r.accept_mask & 0xFF)});
  MpuSend(0xEF, {static_cast<uint8_t>(r.accept_mask >> 8)});
  r.locate_delay = std::min(Get16(h + H_LOCATE_DELAY), LOCATE_DELAY_MAX);
  // Both flags are cleared but only the rewind one can come back from the header, so SHUTTLE_STOP
  // is off after a 1.1 file.
  shuttle_flags = static_cast<uint8_t>(shuttle_flags & ~(SHUTTLE_REWIND | SHUTTLE_STOP));
  if (h[H_REWIND] & 1) shuttle_flags |= SHUTTLE_REWIND;
  r.zero_controllers = h[H_ZERO_CONTROLLERS] != 0;
  r.send_song_position = h[H_SONG_POSITION] != 0;
  r.send_continues = h[H_CONTINUES] != 0;
}

// 15 dashes or 15 blanks stand for a track without a name.
bool IsNoName(const char* name) {
  // The length must match exactly, so a name of three dashes is kept as a name.
  return std::strlen(name) == TRACK_NAME_MAX &&
         (std::strspn(name, "-") == TRACK_NAME_MAX || std::strspn(name, " ") == TRACK_NAME_MAX);
}

// 0 when a name could not be stored for want of memory.
int ApplyTracks(const uint8_t* h) {
  for (int i = 0; i < TRACK_COUNT; ++i) {
    const uint8_t* rec = h + RELEASE1_TRACKS_AT + static_cast<uint32_t>(i) * RELEASE1_TRACK_BYTES;
    Track& t = tracks[static_cast<size_t>(i)];
    // Read as signed, so 0xFF is -1, which is valid; anything outside -1 to 15, such as 20, also
    // becomes -1.
    const auto channel = static_cast<int8_t>(rec[T_CHANNEL]);
    t.channel = channel >= -1 && channel <= 15 ? channel : int8_t{-1};
    t.key_plus = OffsetByte(rec[T_KEY_PLUS]);
    t.vel_plus = OffsetByte(rec[T_VEL_PLUS]);
    // Only these two flags come from the file, and the others keep their values. The record stores
    // "active", the opposite of muted.
    t.flags = static_cast<uint8_t>(t.flags & ~(TRACK_MUTED | TRACK_SELECTED));
    if (rec[T_ACTIVE] == 0) t.flags |= TRACK_MUTED;
    if (rec[T_SELECTED] & 1) t.flags |= TRACK_SELECTED;
    char name[TRACK_NAME_MAX + 1];
    std::memcpy(name, rec + T_NAME, TRACK_NAME_MAX);
    // The copy takes the first 15 bytes of the field, which need not contain a zero, so the end is
    // set here.
    name[TRACK_NAME_MAX] = '\0';
    static_assert(T_NAME + T_NAME_BYTES == RELEASE1_TRACK_BYTES);
    if (!SetString(&t.name, IsNoName(name) ? nullptr : name)) return 0;
  }
  return 1;
}

bool TrackActive(const uint8_t* h, uint8_t track) {
  return h[RELEASE1_TRACKS_AT + track * RELEASE1_TRACK_BYTES + T_ACTIVE] != 0;
}

// The events into the tracks' streams and the tempo map. Each track's block
// is allocated once, for the events it will hold. 0 when memory ran out.
int ApplyEvents(const uint8_t* h, const std::vector<uint8_t>& events, uint32_t count) {
  // The first pass counts each track's events, which lets every stream be allocated once at its
  // final size.
  uint32_t per_track[TRACK_COUNT] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = events.data() + i * RELEASE1_EVENT_BYTES;
    // This test must choose the same events as the second pass; if that one stored more, it would
    // write past the end of a block.
    if (e[E_STATUS] != RELEASE1_TEMPO && e[E_STATUS] != RELEASE1_SKIPPED) ++per_track[e[E_TRACK]];
  }
  for (int t = 0; t < TRACK_COUNT; ++t) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    // Tracks without events get no block. The cast loses nothing, since the file's event count is
    // itself a 16-bit number.
    if (per_track[t] && !AllocStream(s, static_cast<uint16_t>(per_track[t]))) return 0;
  }

  uint32_t filled[TRACK_COUNT] = {};
  bool sorted[TRACK_COUNT];
  std::fill(std::begin(sorted), std::end(sorted), true);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = events.data() + i * RELEASE1_EVENT_BYTES;
    const uint32_t time = Get32(e + E_TIME) & TIME_MASK;
    const uint8_t track = e[E_TRACK];
    const uint8_t status = e[E_STATUS];
    if (status == RELEASE1_TEMPO) {
      // A tempo change counts only on a track that played; a tempo out of
      // range is ignored, as is one more than the map can count.
      const int tempo = e[E_DATA1];
      // InsertTempoChange comes last in the condition, so a tempo that is passed over does not
      // look like a lack of memory.
      if (TrackActive(h, track) && tempo >= TEMPO_MIN && tempo <= TEMPO_MAX &&
          tempo_map.count < UINT16_MAX && !InsertTempoChange(time, tempo, false)) {
        return 0;
      }
    } else if (status != RELEASE1_SKIPPED) {
      Stream& s = tracks[track].stream;
      // Fetched again for every event, because a tempo insertion in between can use the heap and
      // an address kept across it might be stale.
      Event* ev = StreamEvents(s);
      uint32_t& n = filled[track];
      ev[n] = MakeEvent(time, status, e[E_DATA1], e[E_DATA2], Get16(e + E_DURATION));
      // Comparing neighbours is enough to prove order. Times 0, 240, 120 clear the flag at the
      // third event, and only such tracks are sorted afterwards.
      if (n > 0 && ev[n].time() < ev[n - 1].time()) sorted[track] = false;
      ++n;
    }
    const uint32_t left = count - i - 1;
    // With 250 events the message appears at 200, 100 and 0 left.
    if (left % PROGRESS_EVERY == 0) {
      char text[80];
      std::snprintf(text, sizeof text, "Translating old format file. . .%u events left. . .", left);
      Message(text);
    }
  }
  // The old program kept each track in time order; a file that did not
  // still gives sorted streams, ties in file order.
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (sorted[t]) continue;
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    Event* ev = StreamEvents(s);
    std::stable_sort(ev, ev + s.count, [](const Event& a, const Event& b) { return a.time() < b.time(); });
  }
  return 1;
}

// Header and events, read before anything in the song changes.
WorkFileResult ReadRelease1(DosFile* f, uint8_t* header, std::vector<uint8_t>* events, uint8_t* version) {
  errno = 0;
  // The caller may already have read from the file, so reading starts over at its beginning.
  if (!DosSeek(f, 0, DOS_SEEK_SET)) return WorkFileResult{WRK_IO_ERROR, errno ? errno : EIO};
  WorkFileResult r = ReadExactly(f, header, RELEASE1_HEADER_BYTES);
  // A file shorter than the header cannot be of this format. One that ends among the events keeps
  // WRK_END_OF_FILE from the last read instead.
  if (r.status == WRK_END_OF_FILE) return WorkFileResult{WRK_NOT_WORK_FILE, 0};
  if (!r.ok()) return r;
  if (header[H_VERSION] != RELEASE1_0 && header[H_VERSION] != RELEASE1_1) return WorkFileResult{WRK_NOT_WORK_FILE, 0};
  *version = header[H_VERSION];
  events->resize(static_cast<size_t>(Get16(header + RELEASE1_COUNT_AT)) * RELEASE1_EVENT_BYTES);
  return ReadExactly(f, events->data(), static_cast<uint32_t>(events->size()));
}

// The path with the base name in capitals and the extension NOT.
std::string CommentsPath(const char* path, std::string* base) {
  // For demo.wrk the base is DEMO and the file looked for is DEMO.NOT in the same directory.
  DosPathParts parts = SplitPath(path);
  for (char& c : parts.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  *base = parts.name;
  return JoinPath(parts.dir, parts.name, ".NOT");
}

}  // namespace

Release1Result TranslateRelease1(DosFile* f, const char* path) {
  Release1Result result;
  const Handle block = AllocHandle(RELEASE1_HEADER_BYTES);
  if (block == NULL_HANDLE) {
    result.file.status = WRK_NO_MEMORY;
    return result;
  }
  // Stays locked while names, streams and tempo changes are allocated, because the header is read
  // throughout that work.
  auto* header = static_cast<uint8_t*>(LockHandle(block));
  std::vector<uint8_t> events;
  result.file = ReadRelease1(f, header, &events, &result.version);
  if (result.file.ok()) {
    // Stays true when memory runs out later, telling the caller that the previous song is gone.
    result.song_replaced = true;
    ResetSong();
    Message("File is a Release 1.0/1.1 file. . .translating. . .");
    ApplySettings(header);
    const auto count = static_cast<uint32_t>(events.size() / RELEASE1_EVENT_BYTES);
    // Tracks come first, and a failure there skips the events.
    if (!ApplyTracks(header) || !ApplyEvents(header, events, count)) {
      result.file.status = WRK_NO_MEMORY;
      // Drops the partly translated song, so that no mixture of old file and empty tracks remains.
      ResetSong();
    }
  }
  // Success and failure both pass here, so the block is released on every path that got it.
  UnlockHandle(block);
  FreeHandle(block);
  if (!result.file.ok()) return result;
  // Comes after the header block is freed, since the comments are given the largest free piece of
  // the heap.
  LoadRelease1Comments(path);
  Message("Release 1.1 file loaded OK.");
  return result;
}

Release1Result LoadRelease1File(const char* path) {
  errno = 0;
  DosFile* f = DosOpen(path, DOS_READ);
  if (!f) {
    Release1Result r;
    r.file = WorkFileResult{WRK_CANNOT_OPEN, errno ? errno : ENOENT};
    return r;
  }
  Release1Result r = TranslateRelease1(f, path);
  DosClose(f);
  if (r.file.ok()) {
    // ApplyTracks sets the selected flags directly, so the count of selected tracks has to be made
    // again.
    RecountSelected();
    ComputeSongEnd();
    // The song now matches its file. After a failure the flag is left alone.
    work_changed = false;
  }
  return r;
}

void LoadRelease1Comments(const char* path) {
  std::string base;
  const std::string text_path = CommentsPath(path, &base);
  DosFileInfo info;
  // Having no comments file is normal and passes without a message.
  if (!DosStat(text_path.c_str(), &info) || info.is_directory) return;
  char text[80];
  std::snprintf(text, sizeof text, "Loading comments from %.40s.NOT file. . . .", base.c_str());
  Message(text);
  // The block is first made as large as allowed, because the length of the kept text is not known
  // before reading; ReadTextFileIntoBlock shrinks it afterwards.
  const uint32_t size = std::min(HeapLargestFree(true), RELEASE1_COMMENTS_MAX);
  if (size < EMPTY_TEXT_LENGTH + 1 || !ResizeHandle(comments.handle, size)) return;
  bool truncated = false;
  comments.length = ReadTextFileIntoBlock(comments.handle, size, text_path.c_str(), &truncated);
  if (truncated) ShowErrorBox("Notepad file was too big.", "It was truncated.");
}

uint32_t ReadTextFileIntoBlock(Handle h, uint32_t size, const char* path, bool* truncated) {
  *truncated = false;
  // Needs a size of at least 3, or the subtraction wraps. With 100 bytes, 97 characters fit, and
  // the newline and closing zero go to 97 and 98.
  const uint32_t limit = size - 3;
  uint32_t taken = 0;
  if (DosFile* f = DosOpen(path, DOS_READ)) {
    // No heap call while the block's address is held.
    char* out = static_cast<char*>(HandlePtr(h));
    char buf[4096];
    bool done = false;
    while (!done) {
      const int32_t got = DosRead(f, buf, sizeof buf);
      // A read error ends the text like the end of the file does, and what was read so far is
      // kept.
      if (got <= 0) break;
      for (int32_t i = 0; i < got && !done; ++i) {
        // Carriage returns and zero bytes are dropped: CR LF becomes a plain newline, and a stray
        // zero cannot end the text early.
        const char c = buf[i];
        if (c == DOS_END_OF_FILE) {
          done = true;
        } else if (c != '\r' && c != '\0') {
          // Tested only when another character has to be kept, so a text of exactly limit
          // characters does not count as truncated.
          if (taken == limit) {
            *truncated = true;
            done = true;
          } else {
            out[taken++] = c;
          }
        }
      }
    }
    DosClose(f);
  }
  // Also reached when the file could not be opened; the text is then just the newline and the
  // zero, and the length is 2.
  char* out = static_cast<char*>(HandlePtr(h));
  out[taken] = '\n';
  out[taken + 1] = '\0';
  const uint32_t length = taken + 2;
  if (length < size) ResizeHandle(h, length);
  return length;
}

WorkFileReport Release1ErrorReport(const Release1Result& r) {
  // Only this status has its own wording here; the other failures read as they do for any work
  // file.
  if (r.file.status == WRK_NOT_WORK_FILE) return {"Not a Quaverly work file", "Nothing loaded"};
  return LoadErrorReport(r.file);
}

}  // namespace quav
