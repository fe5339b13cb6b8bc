/*
 * Keeps the song's real-time settings and the switch box selectors as plain globals and turns them
 * into interface commands. The setters store a value first and send its command after, so the
 * stored copy can be sent again once the interface has been reset. MpuSetup does that from the
 * globals, while ResetRealtimeSettings puts chosen fields back to their start-up values and sends
 * commands to match.
 */
#include "midi/settings.h"

#include "midi/playback.h"
#include "platform/mpu401/mpu_commands.h"
#include "platform/progstate.h"
#include "platform/report.h"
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

  // A default-constructed object supplies the start-up values, so they are written down only in
  // the struct. Fields not listed here, such as clock_source and channel_table, keep what they
  // hold; a new field that must reset needs its own line.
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

void MarkSettingsChanged() { MarkWorkChanged(); }

bool SetClockSource(uint8_t source) {
  if (source > CLOCK_FSK) return false;
  realtime.clock_source = source;
  MpuSend(ClockSourceCommand());
  return true;
}

void SetMidiIn(bool thru, uint16_t accept_mask) {
  realtime.midi_thru = thru;
  realtime.accept_mask = accept_mask;
  MpuSend(thru ? mpucmd::THRU_ON : mpucmd::THRU_OFF);
  MpuSend(mpucmd::ACCEPT_CHANNELS_1_8, {static_cast<uint8_t>(accept_mask & 0xFF)});
  MpuSend(mpucmd::ACCEPT_CHANNELS_9_16, {static_cast<uint8_t>(accept_mask >> 8)});
}

// Builds the byte in base 4 from the last port down, so port 0 ends in the lowest two bits.
// Selectors 0, 1, 2, 3 give 3, 14, 57 and then 228. The mask keeps a selector above 3 from
// spilling into its neighbour's bits.
uint8_t SwitchBoxByte(const uint8_t selectors[SWITCH_PORTS]) {
  unsigned byte = 0;
  for (int i = SWITCH_PORTS - 1; i >= 0; --i) byte = byte * 4 + (selectors[i] & 3u);
  return static_cast<uint8_t>(byte);
}

bool WriteSwitchBox() { return SwitchBoxOut(SwitchBoxByte(switch_selectors)); }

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
