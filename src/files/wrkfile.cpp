/*
 * Moves bytes, little-endian numbers and strings between a work file and memory, and turns a
 * failed transfer, tell or seek into a thrown WorkFileExit, so callers check no status. The number
 * and string functions all go through ReadBytes and WriteBytes. A chunk is written by BeginChunk,
 * then its payload, then EndChunk, which goes back to fill in the length, so the file must allow
 * seeking. On reading, SkipChunk and SkipRestOfChunk use that length to pass over what the caller
 * does not take.
 */
#include "files/wrkfile.h"

#include <cerrno>
#include <cstring>

#include "song/ownstring.h"

namespace quav {

namespace {

// A short write may leave errno at 0, so EIO stands in for it. Callers clear errno before the file
// call, or an older error would be reported.
int LastErrno() { return errno ? errno : EIO; }

constexpr int64_t SHORT_SKIP_BYTES = 4096;

// Reads up to n bytes; the count read, exiting only on a read error.
uint32_t ReadSome(DosFile* f, void* data, uint32_t n) {
  errno = 0;
  int32_t got = DosRead(f, data, n);
  if (got < 0) ExitWorkFile(WRK_IO_ERROR, LastErrno());
  return static_cast<uint32_t>(got);
}

}  // namespace

void ExitWorkFile(WorkFileStatus status, int sys_error) { throw WorkFileExit{status, sys_error}; }

void WriteBytes(DosFile* f, const void* data, uint32_t n) {
  if (n == 0) return;
  errno = 0;
  if (DosWrite(f, data, n) != static_cast<int32_t>(n)) ExitWorkFile(WRK_IO_ERROR, LastErrno());
}

void WriteU8(DosFile* f, uint8_t v) { WriteBytes(f, &v, 1); }

void WriteU16(DosFile* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(f, b, 2);
}

void WriteU32(DosFile* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  WriteBytes(f, b, 4);
}

void WriteString(DosFile* f, const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > 255) n = 255;
  WriteU8(f, static_cast<uint8_t>(n));
  WriteBytes(f, text, static_cast<uint32_t>(n));
}

void ReadBytes(DosFile* f, void* data, uint32_t n) {
  if (n == 0) return;
  if (ReadSome(f, data, n) != n) ExitWorkFile(WRK_END_OF_FILE);
}

uint8_t ReadU8(DosFile* f) {
  uint8_t v;
  ReadBytes(f, &v, 1);
  return v;
}

uint16_t ReadU16(DosFile* f) {
  uint8_t b[2];
  ReadBytes(f, b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t ReadU32(DosFile* f) {
  uint8_t b[4];
  ReadBytes(f, b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void ReadString(DosFile* f, char** slot, uint32_t max_chars) {
  char text[256];
  uint8_t n = ReadU8(f);
  // All n bytes are read even if fewer are kept, which leaves the file at the next field: with n =
  // 40 and max_chars = 30, text[30] ends the string.
  ReadBytes(f, text, n);
  text[n < max_chars ? n : max_chars] = '\0';
  // Out of memory leaves the slot without a string, as for every name.
  SetString(slot, text);
}

int64_t FilePosition(DosFile* f) {
  errno = 0;
  int64_t pos = DosTell(f);
  if (pos < 0) ExitWorkFile(WRK_IO_ERROR, LastErrno());
  return pos;
}

void SeekTo(DosFile* f, int64_t position) {
  errno = 0;
  if (!DosSeek(f, position, DOS_SEEK_SET)) ExitWorkFile(WRK_IO_ERROR, LastErrno());
}

int64_t BeginChunk(DosFile* f, uint8_t type) {
  WriteU8(f, type);
  int64_t position = FilePosition(f);
  WriteU32(f, 0);
  return position;
}

void EndChunk(DosFile* f, int64_t position) {
  int64_t end = FilePosition(f);
  SeekTo(f, position);
  // The 4 bytes of the length field do not count: with the field at 12 and the end at 105, the
  // length is 89.
  WriteU32(f, static_cast<uint32_t>(end - position - 4));
  SeekTo(f, end);
}

void SkipChunk(DosFile* f) { SkipRestOfChunk(f, ReadU32(f), 0); }

void SkipRestOfChunk(DosFile* f, uint32_t length, uint32_t consumed) {
  // Signed 64-bit, so length 10 with 14 consumed gives -4 and not a huge unsigned skip.
  const int64_t rest = int64_t{length} - consumed;
  if (rest == 0) return;
  // A short skip reads through the buffered data: a seek would throw the
  // buffer away and cost a system call for every small chunk of a file.
  if (rest > 0 && rest <= SHORT_SKIP_BYTES) {
    uint8_t discard[SHORT_SKIP_BYTES];
    if (ReadSome(f, discard, static_cast<uint32_t>(rest)) != rest) ExitWorkFile(WRK_END_OF_FILE);
    return;
  }
  errno = 0;
  if (!DosSeek(f, rest, DOS_SEEK_CUR)) ExitWorkFile(WRK_IO_ERROR, LastErrno());
}

void WriteHeader(DosFile* f) {
  WriteBytes(f, WORK_FILE_SIGNATURE, sizeof WORK_FILE_SIGNATURE);
  WriteU8(f, WORK_FILE_EOF_MARK);
  WriteU16(f, WORK_FILE_VERSION);
}

uint16_t CheckHeader(DosFile* f) {
  uint8_t h[WORK_FILE_HEADER_BYTES];
  // ReadSome and not ReadBytes: a file too short for a header is an answer here, not an
  // end-of-file exit.
  if (ReadSome(f, h, sizeof h) != sizeof h) return 0;
  if (std::memcmp(h, WORK_FILE_SIGNATURE, sizeof WORK_FILE_SIGNATURE) != 0) return 0;
  if (h[8] != WORK_FILE_EOF_MARK) return 0;
  return static_cast<uint16_t>(h[9] | h[10] << 8);
}

}  // namespace quav
