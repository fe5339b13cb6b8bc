// Writes the seed corpus of the work-file fuzz target: a few small songs
// saved by the program's own writer, each using different chunk types.
//   wrkfile_seeds DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "files/song_session.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "files/wrkfile.h"
#include "midi/settings.h"
#include "song/comments.h"
#include "song/ownstring.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"

#include "seed_files.h"

namespace {

using namespace quav;

// Appends six events to each of three tracks, starting one kind later on each track, so that
// together they cover all seven kinds; track 0 alone stops at 0xE0.
void AddTracks() {
  for (int t = 0; t < 3; ++t) {
    Track& tr = tracks[static_cast<size_t>(t)];
    for (uint32_t k = 0; k < 6; ++k) {
      static constexpr uint8_t kinds[] = {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
      uint8_t status = kinds[(k + static_cast<uint32_t>(t)) % 7];
      // The low bits carry the channel, except for 0xF0, where adding the track number would turn
      // it into another status such as 0xF1.
      if (status != 0xF0) status = static_cast<uint8_t>(status | t);
      InsertEvent(tr.stream, tr.stream.count,
                  MakeEvent(k * 120, status, static_cast<uint8_t>(60 + k), 100, 60));
    }
    tr.flags = static_cast<uint8_t>(TRACK_LOOP | (t == 1 ? TRACK_BIT3 : 0));
    // Gives -10, 0 and 10, so a negative, a zero and a positive offset are all saved.
    tr.offset = static_cast<int16_t>(t * 10 - 10);
  }
  SetString(&tracks[0].name, "Drums");
  SetString(&tracks[1].name2, "Bass");
}

void AddMaps() {
  InsertTempoChange(960, 140, false);
  InsertMeterChange(3, 3, 2);
  InsertMeterChange(5, 7, 3);
}

// Sets global state directly. The punch range 240-960 lies inside the from-thru range 120-1920.
void AddSettings() {
  now = 480;
  from_time = 120;
  thru_time = 1920;
  punch_enabled = true;
  punch_in_time = 240;
  punch_out_time = 960;
  realtime.clock_source = CLOCK_MIDI;
  realtime.channel_table_on = true;
  realtime.channel_table[9] = 9;
}

void AddLibrary() {
  const uint8_t dump[] = {0xF0, 0x41, 0x10, 0xF7};
  SysxSlot& s = sysx_slots[2];
  s.data = AllocHandle(sizeof dump);
  // Without memory the slot gets its name below but no data, size or flag from here.
  if (s.data != NULL_HANDLE) {
    std::memcpy(HandlePtr(s.data), dump, sizeof dump);
    s.byte_count = sizeof dump;
    s.flags = SYSX_AUTO;
  }
  SetString(&s.name, "Reverb");
  SetString(&regions[1].name, "Chorus");
  regions[1].from = 480;
  regions[1].thru = 960;
  // Bits 0 and 2 are set, bit 1 is not.
  regions[1].track_bits[0] = 0x5;
  const char text[] = "Seed song\nwith comments\n";
  if (ResizeHandle(comments.handle, sizeof text)) {
    std::memcpy(HandlePtr(comments.handle), text, sizeof text);
    // sizeof includes the terminating zero, so the length is 25 for 24 characters of text.
    comments.length = sizeof text;
  }
}

// Recomputes the song end before each save, so callers can change the tracks and save without
// doing it themselves.
bool Save(const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name;
  ComputeSongEnd();
  if (SaveWorkFile(path.c_str()).ok()) return true;
  std::fprintf(stderr, "wrkfile_seeds: cannot write %s\n", path.c_str());
  return false;
}

// A file of many empty chunks of a type no release knows (all skipped).
bool SaveTinyChunks(const std::string& dir) {
  const std::string path = dir + "/tiny-chunks.wrk";
  return DosSaveFile(path.c_str(), [](DosFile* f) {
    // The write calls report failure by throwing; catching it here turns it into the false result
    // that the callback hands to DosSaveFile.
    try {
      WriteHeader(f);
      for (int i = 0; i < 2000; ++i) {
        // One type byte and a zero length make 5 bytes a chunk, 10000 for the whole run.
        WriteU8(f, 0x7E);
        WriteU32(f, 0);
      }
      WriteU8(f, CHUNK_END);
    } catch (const WorkFileExit&) {
      return false;
    }
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "wrkfile_seeds")) return 1;
  const std::string dir = argv[1];
  if (!OpenSongSession(4u << 20)) return 1;
  // Saved before anything is added to the new session. From here on a failed save makes the later
  // ones be skipped, while the songs are still built and the session is still closed.
  bool ok = Save(dir, "empty.wrk") && SaveTinyChunks(dir);
  AddTracks();
  ok = ok && Save(dir, "tracks.wrk");
  // The Add helpers change the one shared song, so without a reset the next file would also hold
  // these tracks.
  ResetSong();
  AddMaps();
  AddSettings();
  ok = ok && Save(dir, "maps-settings.wrk");
  ResetSong();
  AddLibrary();
  ok = ok && Save(dir, "library.wrk");
  // No reset here: the library stays in place and the rest is added to it, giving one song with
  // all four groups.
  AddTracks();
  AddMaps();
  AddSettings();
  ok = ok && Save(dir, "everything.wrk");
  CloseSongSession();
  return ok ? 0 : 1;
}
