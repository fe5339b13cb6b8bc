// transport: starting and stopping playback through the MPU-401, the song
// position sent before a start, the controller reset after a stop, the
// auto-shuttle (rewind, stop point, restart) and the Play, Rewind & play
// and Rewind commands.
//
// The transport prepares and arms the playback engine (midi/playback.h),
// sends the start and metronome commands, waits for an external sequencer's
// Start or Continue when the interface follows MIDI clock, and applies the
// auto-shuttle rules after a stop. Recording (midi/record.h) uses the same
// steps. Times are ticks; the locate delay is in timer ticks (about 55 ms).
//
// Foreground only. While waiting for an external Start or Continue it
// blocks the interface's IRQ around every re-preparation or arming of a
// player state, as the interrupt service may already answer from the armed
// one. The screen and keyboard are reached through TransportUi, which the
// program installs; the conditions other than the user's keys that stop
// playback are checked by PlaybackPeriodicJob (the periodic job's first
// step), not at interrupt time.
#pragma once

#include <cstdint>

#include "midi/playback.h"

namespace quav {

// Auto-shuttle settings, stored with the song.
constexpr uint8_t SHUTTLE_REWIND = 0x02;
constexpr uint8_t SHUTTLE_STOP = 0x04;
constexpr uint8_t SHUTTLE_RESTART = 0x08;

extern uint8_t shuttle_flags;         // SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART
extern uint32_t shuttle_rewind_time;  // X
extern uint32_t shuttle_stop_time;    // Y

// What a new song starts with: all flags off, X = 0, Y = 0xFFFFFF.
void ResetAutoShuttle();

// What the transport needs from the screen and the keyboard. A null entry
// does nothing (take_key: no key; ask_yes_no: Yes).
struct TransportUi {
  void (*show_message)(const char* text) = nullptr;  // message line; "" clears
  // Consumes a waiting key and says whether there was one; may wait a few
  // milliseconds for it, so the real-time loops do not spin.
  bool (*take_key)() = nullptr;
  int (*ask_yes_no)(const char* question, int deflt) = nullptr;  // 1 Yes, 0 No, -1 Cancel
  void (*refresh_view)() = nullptr;          // song data changed
  void (*refresh_view_for_now)() = nullptr;  // Now moved
};
void SetTransportUi(const TransportUi& ui);
const TransportUi& GetTransportUi();
// Through the installed TransportUi.
void ShowTransportMessage(const char* text);
bool TransportKeyPressed();

// The player state that answers the interface during playback and
// recording. A second, standby state is prepared ahead: at the rewind time
// for instant restarts, at 0 while waiting for an external MIDI Start.
PlayerState& ActivePlayerState();
// The standby state prepared at the auto-shuttle rewind time (only while
// nothing plays or records).
void PrepareStandbyAtRewind();

// Starts playback at Now (at 0 when Now lies past the song end). restart:
// an auto-shuttle restart that copies the standby state instead of
// searching all tracks again. With the MIDI clock it stands by until MIDI
// Start or Continue arrives; a key cancels, stops and returns false.
bool StartPlayback(bool restart);
// Stops the interface, ends the notes that sound, resets controllers when
// that setting is on, unlocks the song blocks and applies the auto-shuttle;
// may_restart lets Restart start playback again.
void StopPlayback(bool may_restart);
// The steps of a start and a stop that talk to the interface, shared with
// the render (midi/render.h) so that it sends exactly what F4 sends.
// StartInternalPlay: the song position (when due) and the player armed
// there (restart: from the standby state when it was prepared at that
// time), then play start, metronome and clock-to-host; returns the start
// tick. Playing must already be set and the song blocks locked.
// StopInterfacePlay: clock-to-host off, the stop, the note-offs of the notes
// that sound, playing cleared, and the controller reset when that setting is
// on; the blocks stay locked.
uint32_t StartInternalPlay(bool restart);
void StopInterfacePlay();
// With "Send Song Position Pointers" on and not on the MIDI clock: Now is
// rounded down to a MIDI beat (30 ticks), the position is sent and the
// locate delay waited. Returns Now.
uint32_t SendSongPosition();
// Pitch wheel centre, modulation 0, sustain 0 and reset all controllers on
// every MIDI channel: 64 messages.
void ZeroControllers();

// After a stop on other clocks than MIDI: Rewind goes to the rewind time,
// else Stop moves a Now past the stop time back to it.
void ShuttleAfterStop();
// Before standing by for the MIDI clock: the standby state prepared at 0
// and armed, the active one prepared at Now.
void ArmStandbyAtZero();
// How an external sequencer ended a stand-by.
enum class ExternalStart { Start, Continue, Key };
// Waits for MIDI Start, MIDI Continue or a key with the standby state armed
// at 0 and the active one prepared at Now; a Song Position Pointer moves Now
// (and the active state) to its position and arms that state at once, since
// the interface may start before this loop sees the Continue. Continue arms
// the active state if no position came; Start plays the standby one from 0
// (armed again after a position). Shared with recording; also moves the
// recorder's clock when recording.
ExternalStart WaitForExternalStart();

// The commands.
void PlayCommand();        // F4 and the status button "Play"
void RewindPlayCommand();  // Ctrl-F4
// The status button "Rewind": stops what runs, then goes to the rewind time
// (auto-shuttle Rewind on) or to 0.
void RewindButton();

// Periodic job step: MIDI Stop (MIDI clock), all tracks ended or the stop
// time reached (other clocks) stop playback.
void PlaybackPeriodicJob();

}  // namespace quav
