/*
 * Starts and stops playback on the interface and decides where Now lands afterwards. StartPlayback
 * sets playing and locks the song blocks, then either waits for an external Start or Continue or
 * calls StartInternalPlay. StopPlayback undoes this and applies the shuttle, which may call
 * StartPlayback again. PlaybackPeriodicJob ends a run that the user did not stop. Two player
 * states are shared: the active one, and a standby one that counts as prepared for the rewind time
 * only while standby_at_rewind is set.
 */
#include "midi/transport.h"

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "platform/mpu401/mpu_commands.h"
#include "midi/record.h"
#include "midi/settings.h"
#include "platform/clock.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/mpu_send.h"

namespace quav {

uint8_t shuttle_flags = 0;
uint32_t shuttle_rewind_time = 0;
uint32_t shuttle_stop_time = 0xFFFFFF;

namespace {

constexpr uint32_t TICKS_PER_MIDI_BEAT = 30;  // six MIDI clocks of five ticks

TransportUi ui;
PlayerState active_state;
PlayerState standby_state;
bool standby_at_rewind = false;  // standby_state holds a start at shuttle_rewind_time

void SetNowLocked(uint32_t t) {
  PicMaskPush();
  now = t;
  PicMaskPop();
}

}  // namespace

void ResetAutoShuttle() {
  shuttle_flags = 0;
  shuttle_rewind_time = 0;
  shuttle_stop_time = 0xFFFFFF;
  standby_at_rewind = false;
}

void SetTransportUi(const TransportUi& hooks) { ui = hooks; }
const TransportUi& GetTransportUi() { return ui; }

void ShowTransportMessage(const char* text) {
  if (ui.show_message) ui.show_message(text);
}
bool TransportKeyPressed() { return ui.take_key && ui.take_key(); }

PlayerState& ActivePlayerState() { return active_state; }

void PrepareStandbyAtRewind() {
  if (playing || recording) return;
  PreparePlayer(standby_state, shuttle_rewind_time);
  standby_at_rewind = true;
}

void ShuttleAfterStop() {
  if (shuttle_flags & SHUTTLE_REWIND) {
    SetNow(shuttle_rewind_time);
  } else if ((shuttle_flags & SHUTTLE_STOP) && now > shuttle_stop_time) {
    SetNow(shuttle_stop_time);
  }
}

void ArmStandbyAtZero() {
  PreparePlayer(standby_state, 0);
  standby_at_rewind = false;  // it is consumed once armed
  // The active state is prepared before the standby one is armed, so that a Continue without a
  // song position only has to arm it, with no track search while the clock already runs.
  PreparePlayer(active_state, now);
  ArmPlayer(standby_state);
}

uint32_t SendSongPosition() {
  if (!realtime.send_song_position || realtime.clock_source == CLOCK_MIDI) return now;
  uint32_t p = now / TICKS_PER_MIDI_BEAT;
  SetNowLocked(p * TICKS_PER_MIDI_BEAT);
  // The position goes out as two 7-bit halves, low half first. A Now of 3907 gives p = 130, so Now
  // becomes 3900 and the data bytes are 2 and 1.
  MpuSend(mpucmd::WANT_SEND_SYSTEM, {0xF2, static_cast<uint8_t>(p & 0x7F), static_cast<uint8_t>(p >> 7 & 0x7F)});
  DelayTicks(realtime.locate_delay);
  return now;
}

void ZeroControllers() {
  for (uint8_t c = 0; c < 16; ++c) {
    MpuSend(MPU_WANT_TO_SEND, {static_cast<uint8_t>(0xE0 | c), 0x00, 0x40});
    MpuSend(MPU_WANT_TO_SEND, {static_cast<uint8_t>(0xB0 | c), 1, 0});
    MpuSend(MPU_WANT_TO_SEND, {static_cast<uint8_t>(0xB0 | c), 64, 0});
    // Has no status byte of its own: it relies on the 0xB0 message for the same channel just
    // before it, so nothing may be sent between the two.
    MpuSend(MPU_WANT_TO_SEND, {121, 0});  // running status
  }
}

ExternalStart WaitForExternalStart() {
  MpuDecoder& in = MpuInput();
  // The interface starts on MIDI Start or Continue by itself and asks for
  // data at once, before this loop sees the message. A Song Position Pointer
  // announces a Continue, so the state at the position is armed as soon as it
  // arrives; otherwise the first clock could play the standby state's start
  // of the song (notes whose note-offs the later arming throws away).
  bool position_armed = false;
  for (;;) {
    uint16_t position = 0;
    PicMaskPush();
    if (in.TakeSongPosition(&position)) {
      now = uint32_t{position} * TICKS_PER_MIDI_BEAT;
      PreparePlayer(active_state, now);
      ArmPlayer(active_state);
      position_armed = true;
      if (recording) SetRecordClock(now);
    }
    PicMaskPop();
    if (in.MidiStartReceived()) {
      // The standby state, prepared at 0, is armed unless a position came;
      // arming took its first messages, so it is prepared again.
      if (position_armed) {
        PicMaskPush();
        PreparePlayer(standby_state, 0);
        ArmPlayer(standby_state);
        PicMaskPop();
      }
      SetNowLocked(0);
      if (recording) SetRecordClock(0);
      return ExternalStart::Start;
    }
    if (in.MidiContinueReceived()) {
      PicMaskPush();
      // After a song position this state is already armed and may have begun to play, so it is not
      // armed a second time.
      if (!position_armed) ArmPlayer(active_state);
      PicMaskPop();
      return ExternalStart::Continue;
    }
    if (TransportKeyPressed()) return ExternalStart::Key;
  }
}

bool StartPlayback(bool restart) {
  if (now > ComputeSongEnd()) SetNow(0);
  playing = true;
  RefreshStatus(STATUS_RUN);
  // An all-ended flag left from the previous run would make PlaybackPeriodicJob stop this one at
  // once.
  MpuInput().ClearAllEnd();
  LockPlaybackBlocks();
  if (realtime.clock_source == CLOCK_MIDI) {
    ArmStandbyAtZero();
    ShowTransportMessage("\aStanding by for MIDI Start or Continue...");
    // Old flags are cleared before the interface is told to follow the external clock: an earlier
    // Start must not end the wait, and clearing any later could lose a new one.
    ClearRealtimeFlags();
    MpuSend(mpucmd::AFFECTION_ON);
    MpuSend(mpucmd::CLOCK_TO_HOST_ON);
    ExternalStart how = WaitForExternalStart();
    ShowTransportMessage("");
    if (how == ExternalStart::Key) {
      StopPlayback(false);
      return false;
    }
  } else {
    StartInternalPlay(restart);
  }
  if (ui.refresh_view_for_now) ui.refresh_view_for_now();
  return true;
}

uint32_t StartInternalPlay(bool restart) {
  uint32_t t = SendSongPosition();
  if (restart) SetNow(t);
  // SendSongPosition may have rounded the time down, so the standby start is compared with t. A
  // rewind time of 100 starts at 90, and the tracks are then searched afresh. Arming a copy leaves
  // the standby state unused for the next restart.
  if (restart && standby_at_rewind && standby_state.start == t) {
    active_state = standby_state;
  } else {
    PreparePlayer(active_state, t);
  }
  ArmPlayer(active_state);
  MpuSend(realtime.send_continues && now != 0 ? mpucmd::START_PLAY_MIDI_CONTINUE : mpucmd::START_PLAY_MIDI_START);
  if (realtime.metronome_play) MpuSend(realtime.accent_primary ? mpucmd::METRONOME_ACCENTED : mpucmd::METRONOME_ON);
  MpuSend(mpucmd::CLOCK_TO_HOST_ON);
  return t;
}

void StopInterfacePlay() {
  MpuSend(mpucmd::CLOCK_TO_HOST_OFF);
  if (realtime.clock_source == CLOCK_MIDI) {
    MpuSend(mpucmd::STOP_PLAY_NO_MSG);
    MpuSend(mpucmd::AFFECTION_OFF);
  } else {
    MpuSend(mpucmd::STOP_PLAY_MIDI_STOP);
    if (realtime.metronome_play) MpuSend(mpucmd::METRONOME_OFF);
  }
  EndSoundingNotes();
  playing = false;
  ClearRealtimeFlags();
  RefreshStatus(STATUS_RUN);
  if (realtime.zero_controllers) ZeroControllers();
}

void StopPlayback(bool may_restart) {
  bool midi_clock = realtime.clock_source == CLOCK_MIDI;
  StopInterfacePlay();
  // The blocks are unlocked before the shuttle rules run, because a restart locks them again in
  // StartPlayback.
  UnlockPlaybackBlocks();
  if (!midi_clock) {
    ShuttleAfterStop();
    if ((shuttle_flags & SHUTTLE_RESTART) && may_restart) {
      StartPlayback(shuttle_flags & SHUTTLE_REWIND);
    }
  }
  if (ui.refresh_view_for_now) ui.refresh_view_for_now();
  UpdateMarkerDisplay();
}

void PlayCommand() {
  if (playing) {
    StopPlayback(false);
    return;
  }
  if (recording) return;
  if (shuttle_flags & SHUTTLE_REWIND) PrepareStandbyAtRewind();
  StartPlayback(false);
}

void RewindPlayCommand() {
  if (playing) {
    StopPlayback(true);
    return;
  }
  if (recording) return;
  // This start is at 0 and does not use the standby state. It is prepared now because a shuttle
  // restart can only copy it, and PrepareStandbyAtRewind refuses to work during playback.
  if (shuttle_flags & SHUTTLE_REWIND) PrepareStandbyAtRewind();
  SetNow(0);
  StartPlayback(false);
}

void RewindButton() {
  if (playing) StopPlayback(false);
  if (recording) StopRecording(false);
  GotoTime(shuttle_flags & SHUTTLE_REWIND ? shuttle_rewind_time : 0);
}

// On the MIDI clock only a received MIDI Stop ends playback here, without a restart; the stop time
// and the end of the tracks are not looked at. On the other clocks either of those two stops it
// and lets the shuttle restart.
void PlaybackPeriodicJob() {
  if (!playing) return;
  if (realtime.clock_source == CLOCK_MIDI) {
    if (MpuInput().MidiStopReceived()) StopPlayback(false);
  } else if (MpuAllEnd() ||
             ((shuttle_flags & SHUTTLE_STOP) && now >= shuttle_stop_time)) {
    StopPlayback(true);
  }
}

}  // namespace quav
