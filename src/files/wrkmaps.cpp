// Tempo and meter map chunks: the maps' blocks are written and read exactly
// as they are kept in memory.
#include <cstring>

#include "files/wrkchunks.h"
#include "files/wrkfile.h"
#include "song/heapmem.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Reads n entries of entry_bytes into the map's block (created or resized to
// fit) and sets *count once they are all in. Returns the block's address.
uint8_t* ReadMapEntries(DosFile* f, Handle* handle, uint16_t* count, uint16_t n,
                        uint32_t entry_bytes) {
  uint32_t bytes = n * entry_bytes;
  if (*handle == NULL_HANDLE) {
    Handle h = AllocHandle(bytes);
    if (h == NULL_HANDLE) ExitWorkFile(WRK_NO_MEMORY);
    *handle = h;
    *count = 0;
  } else if (!ResizeHandle(*handle, bytes)) {
    ExitWorkFile(WRK_NO_MEMORY);
  }
  uint8_t* entries = static_cast<uint8_t*>(HandlePtr(*handle));
  ReadBytes(f, entries, bytes);
  *count = n;
  return entries;
}

// Keeps the entries whose key is above the previous kept entry's key (entry
// 0 counts as first_key, as the map forces it), shrinking the block to them.
template <typename Entry, typename KeyOf>
void DropEntriesOutOfOrder(Entry* e, Handle handle, uint16_t* count, uint32_t first_key,
                           KeyOf key_of) {
  uint16_t kept = 1;
  uint32_t last_key = first_key;
  for (uint16_t k = 1; k < *count; ++k) {
    Entry entry;
    std::memcpy(&entry, e + k, sizeof entry);
    if (key_of(entry) <= last_key) continue;
    last_key = key_of(entry);
    std::memcpy(e + kept++, &entry, sizeof entry);
  }
  if (kept < *count) {
    ResizeHandle(handle, kept * static_cast<uint32_t>(sizeof(Entry)));
    *count = kept;
  }
}

void WriteMapChunk(DosFile* f, uint8_t type, uint16_t count, const void* entries,
                   uint32_t entry_bytes) {
  int64_t at = BeginChunk(f, type);
  WriteU16(f, count);
  WriteBytes(f, entries, count * entry_bytes);
  EndChunk(f, at);
}

}  // namespace

void ReadTempoChunk(DosFile* f) {
  ReadU32(f);
  uint16_t n = ReadU16(f);
  if (n == 0) return;
  auto* e = reinterpret_cast<TempoEntry*>(
      ReadMapEntries(f, &tempo_map.handle, &tempo_map.count, n, TEMPO_ENTRY_BYTES));
  DropEntriesOutOfOrder(e, tempo_map.handle, &tempo_map.count, 0,
                        [](const TempoEntry& t) { return t.start; });
  RecomputeTempoFrames(0);
}

void WriteTempoChunk(DosFile* f) {
  // Without a map block the built-in default entry is written.
  uint16_t count = tempo_map.handle == NULL_HANDLE ? 1 : tempo_map.count;
  WriteMapChunk(f, CHUNK_TEMPO, count, TempoEntries(), TEMPO_ENTRY_BYTES);
}

void ReadMeterChunk(DosFile* f) {
  ReadU32(f);
  uint16_t n = ReadU16(f);
  if (n == 0) return;
  auto* e = reinterpret_cast<MeterEntry*>(
      ReadMapEntries(f, &meter_map.handle, &meter_map.count, n, METER_ENTRY_BYTES));
  DropEntriesOutOfOrder(e, meter_map.handle, &meter_map.count, 1,
                        [](const MeterEntry& m) { return uint32_t{m.measure}; });
  RecomputeMeterStarts(0);
}

void WriteMeterChunk(DosFile* f) {
  uint16_t count = meter_map.handle == NULL_HANDLE ? 1 : meter_map.count;
  WriteMapChunk(f, CHUNK_METER, count, MeterEntries(), METER_ENTRY_BYTES);
}

static_assert(sizeof(TempoEntry) == TEMPO_ENTRY_BYTES && sizeof(MeterEntry) == METER_ENTRY_BYTES);

}  // namespace quav
