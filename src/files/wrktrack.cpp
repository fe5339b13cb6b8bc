// Track, events and track-offset chunks.
#include <algorithm>

#include "files/wrkchunks.h"
#include "files/wrkfile.h"
#include "song/clipboard.h"
#include "song/stream.h"
#include "song/track.h"

namespace quav {

namespace {

// Reads the length and the track number. For a number beyond the table the
// whole chunk is skipped and the result is -1.
int ReadChunkTrackNumber(DosFile* f) {
  uint32_t length = ReadU32(f);
  uint16_t track = ReadU16(f);
  if (track < TRACK_COUNT) return track;
  SkipRestOfChunk(f, length, 2);
  return -1;
}

int8_t SignedByte(uint8_t b) { return static_cast<int8_t>(b); }

// Key and velocity offsets run from -127 to 127.
int8_t OffsetByte(uint8_t b) { return b == 0x80 ? int8_t{-127} : SignedByte(b); }

uint8_t ByteOf(int8_t v) { return static_cast<uint8_t>(v); }

// True when ev[0..n) are in time order. No early exit, so the loop vectorises.
bool TimesInOrder(const Event* ev, uint32_t n) {
  uint32_t out_of_order = 0;
  for (uint32_t i = 1; i < n; ++i) out_of_order |= ev[i].time() < ev[i - 1].time();
  return out_of_order == 0;
}

}  // namespace

void ReadTrackChunk(DosFile* f) {
  int n = ReadChunkTrackNumber(f);
  if (n < 0) return;
  Track& t = tracks[static_cast<size_t>(n)];
  ReadString(f, &t.name, TRACK_NAME_MAX);
  ReadString(f, &t.name2, TRACK_NAME_MAX);
  uint8_t b[5];
  ReadBytes(f, b, sizeof b);
  int8_t channel = SignedByte(b[0]);
  t.channel = channel >= -1 && channel <= 15 ? channel : int8_t{-1};
  t.key_plus = OffsetByte(b[1]);
  t.vel_plus = OffsetByte(b[2]);
  t.port = b[3] <= 15 ? b[3] : uint8_t{0};
  t.flags = b[4] & TRACK_FLAG_MASK;
}

void WriteTrackChunk(DosFile* f, int track) {
  const Track& t = tracks[static_cast<size_t>(track)];
  int64_t at = BeginChunk(f, CHUNK_TRACK);
  WriteU16(f, static_cast<uint16_t>(track));
  WriteString(f, t.name);
  WriteString(f, t.name2);
  const uint8_t b[5] = {ByteOf(t.channel), ByteOf(t.key_plus), ByteOf(t.vel_plus), t.port,
                        static_cast<uint8_t>(t.flags & TRACK_FLAG_MASK)};
  WriteBytes(f, b, sizeof b);
  EndChunk(f, at);
}

void ReadEventsChunk(DosFile* f, bool to_clipboard) {
  int n = ReadChunkTrackNumber(f);
  if (n < 0) return;
  Stream& s = to_clipboard ? clipboard[static_cast<size_t>(n)] : tracks[static_cast<size_t>(n)].stream;
  uint16_t count = ReadU16(f);
  // A second events chunk for the track replaces the first.
  FreeStream(s);
  if (count == 0) return;
  Event* ev = AllocStream(s, count);
  if (!ev) ExitWorkFile(WRK_NO_MEMORY);
  // The stream belongs to the song from here on, so an exit cannot leak it.
  // Read in pieces that stay in the cache while their order is checked.
  constexpr uint16_t PIECE = 16384;
  auto earlier = [](const Event& a, const Event& b) { return a.time() < b.time(); };
  bool sorted = true;
  for (uint32_t first = 0; first < count; first += PIECE) {
    uint32_t piece = count - first < PIECE ? count - first : PIECE;
    ReadBytes(f, ev + first, piece * static_cast<uint32_t>(sizeof(Event)));
    uint32_t from = first ? first - 1 : 0;
    sorted = TimesInOrder(ev + from, first + piece - from) && sorted;
  }
  // Files written by the program are sorted; others keep ties in file order.
  if (!sorted) std::stable_sort(ev, ev + count, earlier);
}

void WriteEventsChunk(DosFile* f, int track) {
  const Stream& s = tracks[static_cast<size_t>(track)].stream;
  int64_t at = BeginChunk(f, CHUNK_EVENTS);
  WriteU16(f, static_cast<uint16_t>(track));
  WriteU16(f, s.count);
  // No heap call between taking the address and the write.
  WriteBytes(f, StreamEvents(s), static_cast<uint32_t>(s.count) * sizeof(Event));
  EndChunk(f, at);
}

void ReadTrackOffsetChunk(DosFile* f) {
  int n = ReadChunkTrackNumber(f);
  if (n < 0) return;
  tracks[static_cast<size_t>(n)].offset = static_cast<int16_t>(ReadU16(f));
}

void WriteTrackOffsetChunk(DosFile* f, int track) {
  int64_t at = BeginChunk(f, CHUNK_TRACK_OFFSET);
  WriteU16(f, static_cast<uint16_t>(track));
  WriteU16(f, static_cast<uint16_t>(tracks[static_cast<size_t>(track)].offset));
  EndChunk(f, at);
}

}  // namespace quav
