#include "midi/settings.h"

#include "platform/mpu401/mpu_commands.h"
#include "platform/progstate.h"
#include "platform/report.h"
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

  MpuSend(mpucmd::BENDER_ON);
  MpuSend(mpucmd::THRU_ON);
  MpuSend(mpucmd::ACCEPT_CHANNELS_1_8, {0xFF});
  MpuSend(mpucmd::ACCEPT_CHANNELS_9_16, {0xFF});
}

uint8_t ClockSourceCommand() {
  switch (realtime.clock_source) {
    case CLOCK_MIDI: return mpucmd::CLOCK_MIDI;
    case CLOCK_FSK: return mpucmd::CLOCK_FSK;
    default: return mpucmd::CLOCK_INTERNAL;
  }
}

void MpuSetup() {
  using namespace mpucmd;
  PleaseWait();
  if (!mpu_present) return;
  if (!MpuDetect()) {
    ShowErrorBox("Lost contact with MPU-401!!!", "Play/record disabled");
    return;
  }
  // The reset put the interface back to its own defaults.
  ClearTempoCache();
  ClearMetronomeCache();
  SendTempo(now);
  SendMetronomeMeter(now);
  MpuCommand(RELATIVE_TEMPO, {tempo_offsets.value[tempo_offsets.current % 3]});
  MpuCommand(realtime.bender ? BENDER_ON : BENDER_OFF);
  MpuCommand(realtime.midi_thru ? THRU_ON : THRU_OFF);
  MpuCommand(ACCEPT_CHANNELS_1_8, {static_cast<uint8_t>(realtime.accept_mask & 0xFF)});
  MpuCommand(ACCEPT_CHANNELS_9_16, {static_cast<uint8_t>(realtime.accept_mask >> 8)});
  MpuCommand(ClockSourceCommand());
  MpuSendFixedSetup();
}

void MpuStartupConfiguration() { MpuSendFixedSetup(); }

}  // namespace quav
