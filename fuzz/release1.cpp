// libFuzzer target: the translation of work files of the first releases.
//
// Their 6744-byte header is longer than the inputs the short runs of
// `make test` use, so an input is expanded into a file:
//   byte 0        mode: bit 7 set = the rest is the whole file as it is;
//                 otherwise bit 0 picks version 16 or 17 and bit 6 also
//                 writes the event bytes as the comments file beside it
//   bytes 1-85    header bytes 1-85 (settings)
//   byte 86       n: track records given; then n x 26 bytes for tracks 0..
//                 (the other tracks get a plain playing record)
//   2 bytes       the event count
//   the rest      event bytes (10 each; fewer than counted is a cut file)
// A translation must end with a valid song (sorted streams, a sound heap)
// that saves again, or leave the song alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/release1.h"
#include "files/song_session.h"
#include "files/workfile.h"
#include "platform/dosfs.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "temp_files.h"

namespace {

using namespace quav;

bool WriteAll(const std::string& path, const std::string& bytes) {
  return quav::fuzz::WriteAll(path, bytes.data(), bytes.size());
}

// The file an input stands for; *comments gets the text for the NOT file.
std::string Expand(const uint8_t* data, size_t size, std::string* comments) {
  const uint8_t mode = data[0];
  if (mode & 0x80) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 1;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  std::string file(RELEASE1_HEADER_BYTES, '\0');
  file[0] = static_cast<char>(mode & 1 ? RELEASE1_1 : RELEASE1_0);
  for (uint32_t i = 1; i < RELEASE1_TRACKS_AT; ++i) file[i] = static_cast<char>(next());
  const uint32_t given = next();
  for (uint32_t t = 0; t < TRACK_COUNT; ++t) {
    char* rec = file.data() + RELEASE1_TRACKS_AT + t * RELEASE1_TRACK_BYTES;
    if (t < given) {
      for (uint32_t i = 0; i < RELEASE1_TRACK_BYTES; ++i) rec[i] = static_cast<char>(next());
    } else {
      rec[0] = -1;
      rec[3] = 1;
      std::memset(rec + 10, '-', 15);
    }
  }
  file[RELEASE1_COUNT_AT] = static_cast<char>(next());
  file[RELEASE1_COUNT_AT + 1] = static_cast<char>(next());
  const std::string events(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
  if (mode & 0x40) *comments = events;
  return file + events;
}

bool StreamsSorted() {
  for (const Track& t : tracks) {
    const Event* ev = StreamEvents(t.stream);
    for (uint16_t i = 1; i < t.stream.count; ++i) {
      if (ev[i].time() < ev[i - 1].time()) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool session = OpenSongSession(16u << 20);
  if (!session) std::abort();
  if (size == 0) return 0;
  static const std::string in = quav::fuzz::TempPath("r1_", "in.wrk");
  static const std::string notes = quav::fuzz::TempPath("r1_", "in.NOT");
  static const std::string out = quav::fuzz::TempPath("r1_", "out.wrk");
  std::string comments;
  if (!WriteAll(in, Expand(data, size, &comments))) return 0;
  if (!comments.empty()) {
    if (!WriteAll(notes, comments)) return 0;
  } else {
    DosDelete(notes.c_str());
  }

  const Release1Result r = LoadRelease1File(in.c_str());
  if (r.file.ok()) {
    if (!StreamsSorted()) std::abort();
    DosFile* o = DosOpen(out.c_str(), DOS_WRITE);
    if (!o || !WriteWorkFile(o).ok()) std::abort();
    DosClose(o);
  }
  if (!chkheap()) std::abort();
  return 0;
}
