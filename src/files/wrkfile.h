// wrkfile: the byte format of work files and its primitive readers and
// writers.
//
// A work file is an 11-byte header ("QUAVERLY", 0x1A, a version word)
// followed by tagged chunks: a type byte, a dword length (bytes after the
// length field) and the payload; the end chunk (255) is the type byte alone.
// Numbers are little-endian; a string is a length byte and that many bytes
// of text with no terminator.
//
// Error exits. Every primitive checks the file after it has read or
// written: end of file throws WorkFileExit{WRK_END_OF_FILE}, a read, write
// or seek error WorkFileExit{WRK_IO_ERROR} with the system's error number,
// and a failed allocation while reading is WRK_NO_MEMORY. So primitives and
// chunk readers and writers may only be called inside RunWorkFileOp (or a
// catch of WorkFileExit) of the same module layer; the exit never leaves
// files/. Whatever they allocate belongs to the song (or clipboard) the
// moment it is made, so an exit leaks nothing. Foreground only.
#pragma once

#include <cstdint>

#include "platform/dosfs.h"

namespace quav {

constexpr char WORK_FILE_SIGNATURE[8] = {'Q', 'U', 'A', 'V', 'E', 'R', 'L', 'Y'};
constexpr uint8_t WORK_FILE_EOF_MARK = 0x1A;
constexpr uint16_t WORK_FILE_VERSION = 0x0200;
constexpr uint32_t WORK_FILE_HEADER_BYTES = 11;

// Chunk types.
constexpr uint8_t CHUNK_TRACK = 1;
constexpr uint8_t CHUNK_EVENTS = 2;
constexpr uint8_t CHUNK_SETTINGS = 3;
constexpr uint8_t CHUNK_TEMPO = 4;
constexpr uint8_t CHUNK_METER = 5;
constexpr uint8_t CHUNK_SYSX = 6;
constexpr uint8_t CHUNK_REGION = 7;
constexpr uint8_t CHUNK_COMMENTS = 8;
constexpr uint8_t CHUNK_TRACK_OFFSET = 9;
constexpr uint8_t CHUNK_END = 255;

enum WorkFileStatus : int {
  WRK_OK = 0,
  WRK_END_OF_FILE = 1,    // "Unexpected end-of-file"
  WRK_IO_ERROR = 2,       // the system's text for sys_error
  WRK_NO_MEMORY = 3,      // "Not enough memory"
  WRK_NOT_WORK_FILE = 4,  // no valid header: nothing was changed
  WRK_CANNOT_OPEN = 5,    // the file could not be opened or created
};

struct WorkFileResult {
  WorkFileStatus status = WRK_OK;
  int sys_error = 0;  // errno for WRK_IO_ERROR and WRK_CANNOT_OPEN
  bool ok() const { return status == WRK_OK; }
};

// What the primitives throw; caught by RunWorkFileOp.
struct WorkFileExit {
  WorkFileStatus status;
  int sys_error;
};
[[noreturn]] void ExitWorkFile(WorkFileStatus status, int sys_error = 0);

// Runs body() and turns an error exit into its result.
template <typename Body>
WorkFileResult RunWorkFileOp(Body&& body) {
  try {
    body();
  } catch (const WorkFileExit& e) {
    return WorkFileResult{e.status, e.sys_error};
  }
  return WorkFileResult{};
}

void WriteU8(DosFile* f, uint8_t v);
void WriteU16(DosFile* f, uint16_t v);
void WriteU32(DosFile* f, uint32_t v);
// At most 255 bytes of text (a longer text is cut); null writes length 0.
void WriteString(DosFile* f, const char* text);
void WriteBytes(DosFile* f, const void* data, uint32_t n);

uint8_t ReadU8(DosFile* f);
uint16_t ReadU16(DosFile* f);
uint32_t ReadU32(DosFile* f);
// Replaces the owned string in *slot with the string read: null for length
// 0, otherwise a copy of at most max_chars characters, ending early at a zero
// byte in the text.
void ReadString(DosFile* f, char** slot, uint32_t max_chars);
void ReadBytes(DosFile* f, void* data, uint32_t n);

int64_t FilePosition(DosFile* f);
void SeekTo(DosFile* f, int64_t position);

// Writes the type byte and a zero length; returns the position of the length.
int64_t BeginChunk(DosFile* f, uint8_t type);
// Writes the exact length of the chunk whose length field is at position.
void EndChunk(DosFile* f, int64_t position);
// Reads a chunk's length and moves past its payload.
void SkipChunk(DosFile* f);
// Moves to the end of a chunk of the given length of which consumed bytes
// after the length field have been read (more than length in a damaged file:
// the move is then backwards).
void SkipRestOfChunk(DosFile* f, uint32_t length, uint32_t consumed);

void WriteHeader(DosFile* f);
// The version when the file starts with a valid header, else 0 (also for a
// file shorter than a header, and for version 0). Read errors still exit.
uint16_t CheckHeader(DosFile* f);

}  // namespace quav
