#include "midi/settings.h"

#include "song/keysig.h"
#include "time/markers.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav {

RealtimeSettings realtime;

void ResetRealtimeSettings() {
  ResetFromThru();
  ResetPunch();
  tempo_offsets.value[1] = 64;
  SelectTempoOffset(1, false);
  SetKeySignature(0);

  const RealtimeSettings fresh;
  realtime.metronome_record = fresh.metronome_record;
  realtime.metronome_play = fresh.metronome_play;
  realtime.count_in = fresh.count_in;
  realtime.midi_thru = fresh.midi_thru;
  realtime.accept_mask = fresh.accept_mask;
  realtime.bender = fresh.bender;
  realtime.send_song_position = fresh.send_song_position;
  realtime.locate_delay = fresh.locate_delay;
  realtime.send_continues = fresh.send_continues;
  realtime.zero_controllers = fresh.zero_controllers;

  MpuSend(0x87);  // bender on
  MpuSend(0x89);  // MIDI thru on
  MpuSend(0xEE, {0xFF});
  MpuSend(0xEF, {0xFF});
}

}  // namespace quav
