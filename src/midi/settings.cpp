#include "midi/settings.h"

#include "song/keysig.h"
#include "time/markers.h"
#include "time/meter.h"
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

uint8_t ClockSourceCommand() {
  switch (realtime.clock_source) {
    case CLOCK_MIDI: return 0x82;
    case CLOCK_FSK: return 0x81;
    default: return 0x80;
  }
}

MpuSetupHooks SongSetupHooks() {
  MpuSetupHooks h;
  h.clear_time_caches = [] {
    ClearTempoCache();
    ClearMetronomeCache();
  };
  h.send_tempo_at_now = [] { SendTempo(now); };
  h.send_meter_at_now = [] { SendMetronomeMeter(now); };
  h.relative_tempo = [] { return tempo_offsets.value[tempo_offsets.current % 3]; };
  h.bender = [] { return realtime.bender; };
  h.thru = [] { return realtime.midi_thru; };
  h.acceptance_mask = [] { return realtime.accept_mask; };
  h.clock_source_command = ClockSourceCommand;
  return h;
}

}  // namespace quav
