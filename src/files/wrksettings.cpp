// The settings chunk: 89 bytes of song settings gathered from their owners.
#include <cstring>

#include "files/wrkchunks.h"
#include "files/wrkfile.h"
#include "midi/mpu.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/timer.h"
#include "song/keysig.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Byte offsets in the payload.
constexpr int S_NOW = 0, S_FROM = 4, S_THRU = 8, S_KEY = 12, S_CLOCK = 13, S_AUTOSAVE = 14,
              S_LOCATE_DELAY = 15, S_ZERO_CONTROLLERS = 17, S_SONG_POSITION = 18,
              S_CONTINUES = 19, S_SEARCH_BACK = 20, S_SHUTTLE_STOP = 21, S_STOP_TIME = 22,
              S_SHUTTLE_REWIND = 26, S_REWIND_TIME = 27, S_METRO_PLAY = 31, S_METRO_RECORD = 32,
              S_ACCENT = 33, S_COUNT_IN = 34, S_ACCEPT_MASK = 35, S_MIDI_THRU = 37,
              S_RECORD_FILTER = 38, S_CHANNEL_TABLE_ON = 40, S_CHANNEL_TABLE = 41,
              S_SHUTTLE_RESTART = 57, S_TEMPO_OFFSET = 58, S_TEMPO_OFFSETS = 59, S_PUNCH = 64,
              S_PUNCH_IN = 65, S_PUNCH_OUT = 69, S_SONG_END = 73;

// Low byte first, whatever the byte order of the machine: 480 (0x01E0) is stored as 0xE0, 0x01.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to 32 bits before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Flags are stored as exactly 0 or 1. A masked bit of shuttle_flags becomes a bool on the way in,
// so its place in the mask never reaches the file.
uint8_t Flag(bool on) { return on ? 1 : 0; }

// Changes one bit and leaves the other shuttle flags as they were; a stored byte other than 0
// counts as on.
void SetShuttleFlag(uint8_t bit, uint8_t stored) {
  if (stored) {
    shuttle_flags |= bit;
  } else {
    shuttle_flags &= static_cast<uint8_t>(~bit);
  }
}

}  // namespace

void EncodeSettings(uint8_t out[SETTINGS_BYTES]) {
  // Clearing first gives the bytes that no field covers (62, 63 and 77 to 88) a fixed value;
  // payload in WriteSettingsChunk starts out uninitialized.
  std::memset(out, 0, SETTINGS_BYTES);
  const RealtimeSettings& r = realtime;
  Put32(out + S_NOW, now);
  Put32(out + S_FROM, from_time);
  Put32(out + S_THRU, thru_time);
  out[S_KEY] = key_signature;
  out[S_CLOCK] = r.clock_source;
  out[S_AUTOSAVE] = r.auto_save_minutes;
  Put16(out + S_LOCATE_DELAY, r.locate_delay);
  out[S_ZERO_CONTROLLERS] = Flag(r.zero_controllers);
  out[S_SONG_POSITION] = Flag(r.send_song_position);
  out[S_CONTINUES] = Flag(r.send_continues);
  out[S_SEARCH_BACK] = Flag(r.search_back);
  out[S_SHUTTLE_STOP] = Flag(shuttle_flags & SHUTTLE_STOP);
  Put32(out + S_STOP_TIME, shuttle_stop_time);
  out[S_SHUTTLE_REWIND] = Flag(shuttle_flags & SHUTTLE_REWIND);
  Put32(out + S_REWIND_TIME, shuttle_rewind_time);
  out[S_METRO_PLAY] = Flag(r.metronome_play);
  out[S_METRO_RECORD] = Flag(r.metronome_record);
  out[S_ACCENT] = Flag(r.accent_primary);
  out[S_COUNT_IN] = r.count_in;
  Put16(out + S_ACCEPT_MASK, r.accept_mask);
  out[S_MIDI_THRU] = Flag(r.midi_thru);
  Put16(out + S_RECORD_FILTER, MpuGetRecordFilter());
  out[S_CHANNEL_TABLE_ON] = Flag(r.channel_table_on);
  std::memcpy(out + S_CHANNEL_TABLE, r.channel_table, MIDI_CHANNELS);
  out[S_SHUTTLE_RESTART] = Flag(shuttle_flags & SHUTTLE_RESTART);
  out[S_TEMPO_OFFSET] = tempo_offsets.current;
  // The three offsets take bytes 59 to 61, right after the index of the current one at 58, so
  // DecodeSettings can test all four as one run.
  std::memcpy(out + S_TEMPO_OFFSETS, tempo_offsets.value, 3);
  out[S_PUNCH] = Flag(punch_enabled);
  Put32(out + S_PUNCH_IN, punch_in_time);
  Put32(out + S_PUNCH_OUT, punch_out_time);
  Put32(out + S_SONG_END, song_end);
}

void DecodeSettings(const uint8_t in[SETTINGS_BYTES]) {
  RealtimeSettings& r = realtime;
  now = Get32(in + S_NOW);
  from_time = Get32(in + S_FROM);
  thru_time = Get32(in + S_THRU);
  // Keeps the range from running backwards: from 960 and thru 480 load as 960 and 960.
  if (thru_time < from_time) thru_time = from_time;
  SetKeySignature(in[S_KEY]);
  // An unknown clock source has no meaningful nearest value, so it falls back to the internal
  // clock, while the delay and the count-in below are cut to their maximum.
  r.clock_source = in[S_CLOCK] <= CLOCK_FSK ? in[S_CLOCK] : CLOCK_INTERNAL;
  r.auto_save_minutes = in[S_AUTOSAVE];
  SetAutoSaveInterval(r.auto_save_minutes);  // the loaded song's interval, counted from now
  uint16_t delay = Get16(in + S_LOCATE_DELAY);
  r.locate_delay = delay <= LOCATE_DELAY_MAX ? delay : LOCATE_DELAY_MAX;
  r.zero_controllers = in[S_ZERO_CONTROLLERS] != 0;
  r.send_song_position = in[S_SONG_POSITION] != 0;
  r.send_continues = in[S_CONTINUES] != 0;
  r.search_back = in[S_SEARCH_BACK] != 0;
  SetShuttleFlag(SHUTTLE_STOP, in[S_SHUTTLE_STOP]);
  // The stop and rewind times are loaded even when their flags are off, so a time set earlier is
  // still there when the flag is turned on again.
  shuttle_stop_time = Get32(in + S_STOP_TIME);
  SetShuttleFlag(SHUTTLE_REWIND, in[S_SHUTTLE_REWIND]);
  shuttle_rewind_time = Get32(in + S_REWIND_TIME);
  r.metronome_play = in[S_METRO_PLAY] != 0;
  r.metronome_record = in[S_METRO_RECORD] != 0;
  r.accent_primary = in[S_ACCENT] != 0;
  r.count_in = in[S_COUNT_IN] <= COUNT_IN_MAX ? in[S_COUNT_IN] : COUNT_IN_MAX;
  r.accept_mask = Get16(in + S_ACCEPT_MASK);
  r.midi_thru = in[S_MIDI_THRU] != 0;
  MpuSetRecordFilter(in[S_RECORD_FILTER]);
  r.channel_table_on = in[S_CHANNEL_TABLE_ON] != 0;
  std::memcpy(r.channel_table, in + S_CHANNEL_TABLE, MIDI_CHANNELS);
  SetShuttleFlag(SHUTTLE_RESTART, in[S_SHUTTLE_RESTART]);
  const uint8_t* offsets = in + S_TEMPO_OFFSET;
  // Four zero bytes leave the present offsets alone; in ReadWorkFile those are the ones ResetSong
  // has just set. A single nonzero byte is enough for all four to be taken, zeros included.
  if (offsets[0] | offsets[1] | offsets[2] | offsets[3]) {
    std::memcpy(tempo_offsets.value, in + S_TEMPO_OFFSETS, 3);
    // current selects one of the three offsets, so only 0 to 2 can stand; a stored 7 becomes 1.
    tempo_offsets.current = offsets[0] <= 2 ? offsets[0] : uint8_t{1};
  }
  punch_enabled = in[S_PUNCH] != 0;
  punch_in_time = Get32(in + S_PUNCH_IN);
  punch_out_time = Get32(in + S_PUNCH_OUT);
  // Taken as stored. LoadWorkFile calls ComputeSongEnd after a good read, but a direct caller of
  // ReadWorkFile gets no such recount.
  song_end = Get32(in + S_SONG_END);
}

void ReadSettingsChunk(DosFile* f) {
  ReadU32(f);
  uint8_t payload[SETTINGS_BYTES];
  // The whole payload is in before anything is decoded, so a file that ends inside it exits with
  // no setting half changed.
  ReadBytes(f, payload, sizeof payload);
  DecodeSettings(payload);
}

void WriteSettingsChunk(DosFile* f) {
  uint8_t payload[SETTINGS_BYTES];
  EncodeSettings(payload);
  // at is the position of the length field, which EndChunk needs once the payload is out.
  int64_t at = BeginChunk(f, CHUNK_SETTINGS);
  WriteBytes(f, payload, sizeof payload);
  EndChunk(f, at);
}

}  // namespace quav
