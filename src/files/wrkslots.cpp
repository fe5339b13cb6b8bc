// System-exclusive slot, region and comments chunks.
#include "files/wrkchunks.h"
#include "files/wrkfile.h"
#include "song/comments.h"
#include "song/heapmem.h"
#include "song/sysx_slots.h"
#include "time/region.h"

namespace quav {

namespace {

// Reads the length and a one-byte number; for a number of limit or more the
// whole chunk is skipped and the result is -1.
int ReadChunkNumber(DosFile* f, int limit) {
  uint32_t length = ReadU32(f);
  uint8_t n = ReadU8(f);
  if (n < limit) return n;
  // The 1 counts the number byte, which has already been read and must not be skipped again.
  SkipRestOfChunk(f, length, 1);
  return -1;
}

}  // namespace

void ReadSysxChunk(DosFile* f) {
  int n = ReadChunkNumber(f, SYSX_SLOT_COUNT);
  if (n < 0) return;
  SysxSlot& slot = sysx_slots[static_cast<size_t>(n)];
  // The count stands before the flags and the name in the file, so it is kept here until the data
  // is reached.
  uint16_t bytes = ReadU16(f);
  slot.flags = ReadU8(f) & SYSX_AUTO;
  ReadString(f, &slot.name, SYSX_NAME_MAX);
  // The old data goes first: a slot that comes twice ends with the later chunk's data, and a count
  // of 0 drops the old data without a new block.
  FreeSlotData(slot);
  if (bytes == 0) return;
  Handle h = AllocHandle(bytes);
  if (h == NULL_HANDLE) ExitWorkFile(WRK_NO_MEMORY);
  // The slot owns the block before the read starts, so an exit during the read does not leave it
  // without an owner.
  slot.data = h;
  slot.byte_count = bytes;
  ReadBytes(f, HandlePtr(h), bytes);
}

// n is not checked here and must be a valid slot number. The field order has to match
// ReadSysxChunk.
void WriteSysxChunk(DosFile* f, int n) {
  const SysxSlot& slot = sysx_slots[static_cast<size_t>(n)];
  int64_t at = BeginChunk(f, CHUNK_SYSX);
  WriteU8(f, static_cast<uint8_t>(n));
  WriteU16(f, slot.byte_count);
  WriteU8(f, slot.flags & SYSX_AUTO);
  WriteString(f, slot.name);
  if (slot.byte_count) WriteBytes(f, HandlePtr(slot.data), slot.byte_count);
  EndChunk(f, at);
}

void ReadRegionChunk(DosFile* f) {
  int n = ReadChunkNumber(f, REGION_COUNT);
  if (n < 0) return;
  Region& r = regions[static_cast<size_t>(n)];
  ReadString(f, &r.name, REGION_NAME_MAX);
  r.from = ReadU32(f);
  r.thru = ReadU32(f);
  // The file holds no word count: the size of track_bits alone fixes how many words are read and
  // written.
  for (uint16_t& word : r.track_bits) word = ReadU16(f);
}

void WriteRegionChunk(DosFile* f, int n) {
  const Region& r = regions[static_cast<size_t>(n)];
  int64_t at = BeginChunk(f, CHUNK_REGION);
  WriteU8(f, static_cast<uint8_t>(n));
  WriteString(f, r.name);
  WriteU32(f, r.from);
  WriteU32(f, r.thru);
  for (uint16_t word : r.track_bits) WriteU16(f, word);
  EndChunk(f, at);
}

void ReadCommentsChunk(DosFile* f) {
  ReadU32(f);
  uint16_t n = ReadU16(f);
  // Two bytes spare for a missing line feed and zero.
  uint32_t capacity = n + 2u;
  // capacity has 32 bits, so a count of 65535 gives 65537 instead of wrapping to 1.
  if (comments.handle == NULL_HANDLE) {
    Handle h = AllocHandle(capacity);
    if (h == NULL_HANDLE) ExitWorkFile(WRK_NO_MEMORY);
    comments.handle = h;
  } else if (!ResizeHandle(comments.handle, capacity)) {
    ExitWorkFile(WRK_NO_MEMORY);
  }
  // An exit part-way leaves a text that the song reset replaces.
  char* text = static_cast<char*>(HandlePtr(comments.handle));
  ReadBytes(f, text, n);
  // The length kept is that of the converted text, which may differ from n; the block is then
  // resized to it.
  comments.length = MakeNotepadText(text, n, COMMENTS_MAX_LENGTH);
  ResizeHandle(comments.handle, comments.length);
}

void WriteCommentsChunk(DosFile* f) {
  int64_t at = BeginChunk(f, CHUNK_COMMENTS);
  uint16_t n = static_cast<uint16_t>(comments.handle == NULL_HANDLE ? 0 : comments.length);
  WriteU16(f, n);
  if (n) WriteBytes(f, HandlePtr(comments.handle), n);
  EndChunk(f, at);
}

}  // namespace quav
