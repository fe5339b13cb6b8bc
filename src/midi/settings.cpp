#include "midi/settings.h"

#include "midi/playback.h"
#include "platform/progstate.h"
#include "platform/switchbox.h"
#include "song/keysig.h"
#include "song/status_hook.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav {

RealtimeSettings realtime;
uint8_t switch_selectors[SWITCH_PORTS] = {0, 1, 2, 3};

void ResetRealtimeSettings() {
  ResetFromThru();
  ResetPunch();
  playing = false;
  recording = false;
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

void MarkSettingsChanged() {
  work_changed = true;
  RefreshStatus(STATUS_FILE);
}

bool SetClockSource(uint8_t source) {
  if (source > CLOCK_FSK) return false;
  realtime.clock_source = source;
  MpuSend(ClockSourceCommand());
  return true;
}

void SetMidiIn(bool thru, uint16_t accept_mask) {
  realtime.midi_thru = thru;
  realtime.accept_mask = accept_mask;
  MpuSend(thru ? 0x89 : 0x88);
  MpuSend(0xEE, {static_cast<uint8_t>(accept_mask & 0xFF)});
  MpuSend(0xEF, {static_cast<uint8_t>(accept_mask >> 8)});
}

uint8_t SwitchBoxByte(const uint8_t selectors[SWITCH_PORTS]) {
  unsigned byte = 0;
  for (int i = SWITCH_PORTS - 1; i >= 0; --i) byte = byte * 4 + (selectors[i] & 3u);
  return static_cast<uint8_t>(byte);
}

bool WriteSwitchBox() { return SwitchBoxOut(SwitchBoxByte(switch_selectors)); }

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
