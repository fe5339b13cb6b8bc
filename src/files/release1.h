// release1: loading the work files of the program's first releases (1.0 and
// 1.1), which are translated into the song on loading and never written.
//
// Such a file has no signature: a 6744-byte header (version byte 16 or 17,
// the song settings, 256 track records of 26 bytes, the event count) is
// followed by that many 10-byte events. Its comments live in a text file
// beside it with the extension NOT. Numbers are little-endian; times are
// ticks. The header is read into a locked heap block and the events into
// ordinary memory before the song is touched, so a file that is not of this
// kind, or is cut short, or cannot be read leaves the old song as it was;
// only running out of memory part-way leaves the empty song. The messages
// of the translation go to the message line through files/file_hooks.h; the
// caller reports the result. Foreground only; not while playing or recording.
#pragma once

#include <cstdint>

#include "files/workfile.h"
#include "platform/dosfs.h"
#include "song/heapmem.h"

namespace quav {

constexpr uint32_t RELEASE1_HEADER_BYTES = 6744;
constexpr uint32_t RELEASE1_TRACK_BYTES = 26;
constexpr uint32_t RELEASE1_TRACKS_AT = 86;  // first track record
constexpr uint32_t RELEASE1_COUNT_AT = 6742;  // word: events after the header
constexpr uint32_t RELEASE1_EVENT_BYTES = 10;
constexpr uint8_t RELEASE1_0 = 16;  // version byte of Release 1.0
constexpr uint8_t RELEASE1_1 = 17;  // Release 1.1, with the transport settings
// Event status bytes that are not MIDI: a tempo change (tempo in the first
// data byte) and an entry that is skipped.
constexpr uint8_t RELEASE1_TEMPO = 0x10;
constexpr uint8_t RELEASE1_SKIPPED = 0x20;
// The largest comments text taken from a NOT file, in bytes of block.
constexpr uint32_t RELEASE1_COMMENTS_MAX = 61440;

struct Release1Result {
  // WRK_OK; WRK_NOT_WORK_FILE when the file is not a Release 1 file either
  // (too short for the header, or another version byte); WRK_END_OF_FILE
  // when it holds fewer events than its header counts; WRK_IO_ERROR;
  // WRK_NO_MEMORY.
  WorkFileResult file;
  // The old song is gone: after success, and after running out of memory
  // part-way (the song is then the empty one).
  bool song_replaced = false;
  uint8_t version = 0;  // RELEASE1_0 or RELEASE1_1 once the header was read
};

// f is open for reading (at any position). path is the work file's name, for
// finding its comments. On success the selection and song end are the
// caller's to recount (LoadRelease1File does).
Release1Result TranslateRelease1(DosFile* f, const char* path);
// Opens, translates and closes path; on success also recounts the selection,
// recomputes the song end and clears work_changed. A file that cannot be
// opened is WRK_CANNOT_OPEN.
Release1Result LoadRelease1File(const char* path);

// The comments file of the work file at path: the name in capitals with the
// extension NOT, found in any case. A missing one changes nothing, silently.
// Otherwise its text replaces the comments, cut (with the ERROR box
// "Notepad file was too big.") to what fits the largest free heap block and
// RELEASE1_COMMENTS_MAX.
void LoadRelease1Comments(const char* path);

// Reads the text file at path into block h of size bytes (size at least 3):
// at most size - 3 characters, CR and NUL bytes left out, up to a DOS end-of-
// file mark (26), then a line feed and the zero; the block is shrunk to the
// bytes used. Returns the text length (characters + 2); a file that cannot
// be opened gives the empty text. *truncated tells whether the file held
// more characters than were taken.
uint32_t ReadTextFileIntoBlock(Handle h, uint32_t size, const char* path, bool* truncated);

// The ERROR box lines for a failed translation (static texts).
WorkFileReport Release1ErrorReport(const Release1Result& r);

}  // namespace quav
