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
  int64_t length_at = FilePosition(f);
  ReadU32(f);
  uint16_t track = ReadU16(f);
  if (track < TRACK_COUNT) return track;
  SeekTo(f, length_at);
  SkipChunk(f);
  return -1;
}

int8_t SignedByte(uint8_t b) { return static_cast<int8_t>(b); }

// Key and velocity offsets run from -127 to 127.
int8_t OffsetByte(uint8_t b) { return b == 0x80 ? int8_t{-127} : SignedByte(b); }

uint8_t ByteOf(int8_t v) { return static_cast<uint8_t>(v); }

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
  ReadBytes(f, ev, static_cast<uint32_t>(count) * sizeof(Event));
  auto earlier = [](const Event& a, const Event& b) { return a.time() < b.time(); };
  if (!std::is_sorted(ev, ev + count, earlier)) std::stable_sort(ev, ev + count, earlier);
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
