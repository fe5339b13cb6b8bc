// Writes the seed corpus of the MIDI-file fuzz target: a song written by
// the program's own exporter, the same inside a RIFF wrapper (behind an odd
// chunk with its pad byte, and cut inside the wrapper), a type 0 file with
// running status and system exclusive, and an SMPTE-timed file.
//   smf_seeds DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/smf_write.h"
#include "files/song_session.h"
#include "song/stream.h"
#include "song/track.h"

#include "seed_files.h"

using quav::seeds::WriteSeed;

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, the order RIFF uses for its sizes; the chunk lengths inside a MIDI file go
// through Be32 instead.
void Le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Be32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Riff(const Bytes& smf, bool odd_chunk_first) {
  Bytes body = {'R', 'M', 'I', 'D'};
  if (odd_chunk_first) {
    body.insert(body.end(), {'L', 'I', 'S', 'T'});
    // The length leaves out the pad byte: a reader must skip 4 bytes for a stated 3, or it looks
    // for the data chunk one byte early.
    Le32(body, 3);
    body.insert(body.end(), {1, 2, 3, 0});  // and its pad byte
  }
  body.insert(body.end(), {'d', 'a', 't', 'a'});
  Le32(body, static_cast<uint32_t>(smf.size()));
  body.insert(body.end(), smf.begin(), smf.end());
  Bytes riff = {'R', 'I', 'F', 'F'};
  // Counts RMID and the chunks after it, but not the 8 bytes of RIFF and this size.
  Le32(riff, static_cast<uint32_t>(body.size()));
  riff.insert(riff.end(), body.begin(), body.end());
  return riff;
}

// The header always states one track, and its high format byte is fixed at 0, so format must stay
// below 256.
Bytes Smf(uint16_t format, uint16_t division, const Bytes& track) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, 1,
             static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
  b.insert(b.end(), {'M', 'T', 'r', 'k'});
  Be32(b, static_cast<uint32_t>(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "smf_seeds")) return 1;
  const std::string dir = argv[1];
  if (!quav::OpenSongSession(4u << 20)) return 1;
  for (int t = 0; t < 2; ++t) {
    quav::Track& tr = quav::tracks[static_cast<size_t>(t)];
    for (uint32_t k = 0; k < 4; ++k) {
      quav::InsertEvent(tr.stream, tr.stream.count,
                        quav::MakeEvent(k * 120, static_cast<uint8_t>(0x90 | t), static_cast<uint8_t>(60 + k), 100, 60));
    }
    tr.flags &= static_cast<uint8_t>(~quav::TRACK_MUTED);
  }
  quav::ComputeSongEnd();
  // The export needs the session still open; the returned vector owns its bytes, so it outlives
  // the close below.
  const Bytes song = quav::ExportMidiBytes({});
  quav::CloseSongSession();

  // Delta 0x30 is 48 ticks, half a quarter note at division 96. The notes after the first rely on
  // running status and end by velocity 0; the tempo 07 A1 20 is 500000 microseconds, 120 beats a
  // minute.
  const Bytes type0 = Smf(0, 96, {0x00, 0x90, 60, 100, 0x30, 62, 100, 0x30, 60, 0, 0x00, 62, 0,
                                  0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
                                  0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  // Division 0xE728 holds -25 in its high byte and 40 in its low: 25 frames of 40 ticks, 1000
  // ticks a second. The first 0x81 starts the two-byte delta 81 00, 128 ticks; the second is a
  // note-off status.
  const Bytes smpte = Smf(1, 0xE728, {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0x91, 64, 90,
                                      0x81, 0x00, 0x81, 64, 0, 0x00, 0xFF, 0x2F, 0x00});
  Bytes riff = Riff(song, true);
  bool ok = WriteSeed(dir + "/song.mid", song);
  ok = WriteSeed(dir + "/song.rmi", Riff(song, false)) && ok;
  ok = WriteSeed(dir + "/odd-chunk-first.rmi", riff) && ok;
  // Bytes 0-11 are the RIFF header and 12-19 the LIST header, so 21 keeps just one of that chunk's
  // 3 data bytes. The whole file must be written before this.
  riff.resize(21);
  ok = WriteSeed(dir + "/riff-cut.rmi", riff) && ok;
  ok = WriteSeed(dir + "/type0.mid", type0) && ok;
  ok = WriteSeed(dir + "/smpte.mid", smpte) && ok;
  return ok ? 0 : 1;
}
