// Snapshot and song builder for the work-file tests.
#include <fstream>
#include <sstream>

#include "files_fixture.h"
#include "midi/mpu.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "song/comments.h"
#include "song/keysig.h"
#include "song/ownstring.h"
#include "song/stream.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"

namespace quav::test {

// Turns the whole song state into one comparable byte string and fills a song with unusual values,
// so that tests can save, load or translate it and compare before with after. SongSnapshot writes
// the global state in a fixed order through Bytes, with Name for strings that may be null.
// BuildRichSong changes that same state and needs the open song session of the fixture.
// ReadFileBytes does the same for files on disk; a file that cannot be opened gives an empty
// string, not a failure.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

namespace {

// The + or - mark keeps a null name apart from an empty one: null becomes "-", "" becomes "+". The
// length byte written by str stops two neighbouring names from running together.
void Name(Bytes& b, const char* s) { b.str(s ? std::string("+") + s : std::string("-")); }

}  // namespace

// Equal snapshots mean equal state, so a field left out here could change without a test noticing.
// Counts are written before their variable-length data, which keeps the boundaries clear.
std::string SongSnapshot() {
  Bytes b;
  for (const Track& t : tracks) {
    b.u16(t.stream.count).raw(StreamEvents(t.stream), t.stream.count * sizeof(Event));
    b.u16(static_cast<uint16_t>(t.offset));
    Name(b, t.name);
    Name(b, t.name2);
    b.u8(static_cast<uint8_t>(t.channel)).u8(static_cast<uint8_t>(t.key_plus));
    b.u8(static_cast<uint8_t>(t.vel_plus)).u8(t.port).u8(t.flags);
  }
  b.u16(tempo_map.count).raw(TempoEntries(), tempo_map.count * sizeof(TempoEntry));
  b.u16(meter_map.count).raw(MeterEntries(), meter_map.count * sizeof(MeterEntry));
  b.u32(now).u32(from_time).u32(thru_time).u8(punch_enabled).u32(punch_in_time).u32(punch_out_time);
  b.u32(song_end).u8(key_signature).u8(use_flats).u8(MpuGetRecordFilter());
  b.u8(shuttle_flags).u32(shuttle_rewind_time).u32(shuttle_stop_time);
  b.raw(tempo_offsets.value, 3).u8(tempo_offsets.current);
  const RealtimeSettings& r = realtime;
  b.u8(r.clock_source).u8(r.metronome_record).u8(r.metronome_play).u8(r.accent_primary);
  b.u8(r.count_in).u8(r.midi_thru).u16(r.accept_mask).u8(r.bender).u8(r.send_song_position);
  b.u16(r.locate_delay).u8(r.send_continues).u8(r.zero_controllers).u8(r.search_back);
  b.u8(r.channel_table_on).raw(r.channel_table, sizeof r.channel_table).u8(r.auto_save_minutes);
  for (const SysxSlot& s : sysx_slots) {
    b.u16(s.byte_count).u8(s.flags);
    Name(b, s.name);
    // The handle is followed only when the slot holds bytes; a slot can have a name and no dump,
    // as slot 40 in BuildRichSong does.
    if (s.byte_count) b.raw(HandlePtr(s.data), s.byte_count);
  }
  for (const Region& g : regions) {
    Name(b, g.name);
    b.u32(g.from).u32(g.thru).raw(g.track_bits, sizeof g.track_bits);
  }
  b.u32(comments.length).raw(HandlePtr(comments.handle), comments.length);
  return b.s;
}

// The ASSERT macros return from this function only, so a caller goes on with a half-built song
// after a failure here.
void BuildRichSong() {
  for (int i : {0, 5, 255}) {
    Track& t = tracks[static_cast<size_t>(i)];
    for (uint32_t k = 0; k < 50; ++k) {
      static constexpr uint8_t kinds[] = {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
      // Every tenth event is a SysEx, the others cycle through the six channel kinds with k & 15
      // as channel. For k = 1 that is 0xA1, key after-touch on channel 2; k = 9 gives 0xF0.
      auto status = static_cast<uint8_t>(k % 10 == 9 ? 0xF0 : kinds[k % 6] | (k & 15));
      // Inserting at the current count appends; the times rise by 37, so the stream stays in
      // order. A SysEx carries 33 as its first data byte, the number of a slot filled below.
      ASSERT_EQ(InsertEvent(t.stream, t.stream.count,
                            MakeEvent(k * 37 + static_cast<uint32_t>(i), status,
                                      static_cast<uint8_t>(status == 0xF0 ? 33 : k),
                                      static_cast<uint8_t>(127 - k),
                                      static_cast<uint16_t>(k * 1000))),
                1);
    }
    t.channel = static_cast<int8_t>(i % 16);
    t.key_plus = -12;
    t.vel_plus = 127;
    t.port = 3;
    t.flags = TRACK_SELECTED | TRACK_LOOP | TRACK_BIT3 | TRACK_ARCHIVED;
    t.offset = -240;
  }
  SetString(&tracks[0].name, "Piano");
  SetString(&tracks[0].name2, "left hand");
  SetString(&tracks[7].name2, "only name2");
  tracks[9].flags = TRACK_BIT3;  // no events, no names: flags alone
  tracks[10].offset = 17;        // offset alone
  tracks[11].port = 15;          // port alone

  ASSERT_TRUE(InsertTempoChange(480, 140, false));
  ASSERT_TRUE(InsertTempoChange(4800, 60, false));
  // The arguments are measure, numerator and power of two: 7/8 from measure 3, then 3/4 from
  // measure 9.
  ASSERT_TRUE(InsertMeterChange(3, 7, 3));
  ASSERT_TRUE(InsertMeterChange(9, 3, 2));

  now = 1234;
  from_time = 480;
  thru_time = 9600;
  punch_enabled = true;
  punch_in_time = 960;
  punch_out_time = 1920;
  SetKeySignature(6);
  MpuSetRecordFilter(0x7F);
  shuttle_flags = SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART;
  shuttle_rewind_time = 120;
  shuttle_stop_time = 0x123456;
  tempo_offsets = TempoOffsets{{10, 20, 30}, 2};
  RealtimeSettings& r = realtime;
  r.clock_source = CLOCK_FSK;
  r.metronome_record = false;
  r.metronome_play = true;
  r.accent_primary = true;
  r.count_in = 16;
  r.midi_thru = false;
  r.accept_mask = 0x8001;
  r.send_song_position = false;
  r.locate_delay = 1000;
  r.send_continues = false;
  r.zero_controllers = true;
  r.search_back = true;
  r.channel_table_on = true;
  for (int c = 0; c < MIDI_CHANNELS; ++c) r.channel_table[c] = static_cast<uint8_t>(255 - c);
  r.auto_save_minutes = 255;

  for (int n : {0, 33, 63}) {
    SysxSlot& s = sysx_slots[static_cast<size_t>(n)];
    // Two complete messages in one slot, 4 and 3 bytes long, which a MIDI round trip splits into
    // two slots.
    const uint8_t dump[] = {0xF0, 0x41, static_cast<uint8_t>(n), 0xF7, 0xF0, 0x42, 0xF7};
    s.data = AllocHandle(sizeof dump);
    ASSERT_NE(s.data, NULL_HANDLE);
    // Blocks move on allocation under the fixture, so the pointer is fetched after AllocHandle and
    // used at once.
    std::memcpy(HandlePtr(s.data), dump, sizeof dump);
    s.byte_count = sizeof dump;
    s.flags = n == 33 ? SYSX_AUTO : 0;
  }
  SetString(&sysx_slots[33].name, "Reverb bank");
  SetString(&sysx_slots[40].name, "named but empty");

  SetString(&regions[0].name, "Verse");
  regions[0].from = 100;
  regions[0].thru = 200;
  regions[0].track_bits[0] = 0x8421;
  regions[9].from = 0xFFFFFF;
  regions[9].track_bits[15] = 0xFFFF;

  const char text[] = "first line\nsecond\n\n";
  // sizeof counts the terminating zero, so the length is 20: 19 characters and the zero.
  ASSERT_EQ(ResizeHandle(comments.handle, sizeof text), 1);
  std::memcpy(HandlePtr(comments.handle), text, sizeof text);
  comments.length = sizeof text;

  // Derived from the events, so it has to follow the insertions.
  song_end = ComputeSongEnd();
}

}  // namespace quav::test
