// playback: turns the tracks, the tempo map and the meter map into the
// MPU-401's playback protocol.
//
// The interface has eight track channels and a conductor and asks for the
// next message of a channel when it needs one. Song track k plays on channel
// k mod 8; within a channel the engine always answers with the earliest
// pending item: the next event of one of its 32 tracks or a note-off it owes
// (notes are stored with durations, so their ends wait in a small queue per
// channel, see noteoff_queue.h). The conductor carries the tempo and meter
// changes. Each answer is one timing byte (ticks since the channel's previous
// message, 0xF8 for every 240 ticks of a longer gap) and one message.
//
// Units: ticks (120 per quarter note) from the song start, 32-bit.
//
// Who calls what: PreparePlayer, ArmPlayer and the block locks are foreground
// (with the interface idle, or with its IRQ blocked during external sync).
// SelectNext, BuildNoteOff, BuildEventMessage, NextConductorItem and the
// three request handlers run at interrupt time: no allocation, no waiting,
// no heap calls, one merge step over at most 32 tracks and one queue
// operation per request. The song blocks must stay locked while a state is
// armed, as the handlers read them by address.
//
// Settings read: realtime.search_back and realtime.clock_source
// (midi/settings.h), option_o and option_r (platform/progstate.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/mpu_decode.h"
#include "midi/noteoff_queue.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

constexpr int PLAY_CHANNELS = 8;
constexpr uint32_t TIMING_OVERFLOW_TICKS = 240;  // one 0xF8 in the timing position

// Messages and marks of the interface's playback protocol.
constexpr uint8_t MPU_TIMING_OVERFLOW = 0xF8;  // alone: 240 ticks; after a timing byte: no-op
constexpr uint8_t MPU_MEASURE_END = 0xF9;
constexpr uint8_t MPU_DATA_END = 0xFC;
constexpr uint8_t MPU_CLEAR_PLAY_COUNTERS = 0xB8;
constexpr uint8_t MPU_WANT_TO_SEND = 0xD0;

// One interface track channel: the message prepared for its next request.
struct MpuTrackSlot {
  uint8_t last_status;  // running status already sent on this channel
  uint8_t port;         // MIDI Out port 0-15 of message
  uint32_t last_time;   // tick of the last message prepared
  uint32_t delta;       // ticks still to wait before message
  uint8_t length;       // bytes of message to send
  uint8_t message[5];   // 0xF0 + bank for a bank reference (never sent as such)
};

// Conductor states.
constexpr uint16_t COND_NORMAL = 0;
constexpr uint16_t COND_CLOCKS_SENT = 1;  // next: measure end
constexpr uint16_t COND_METER_SENT = 2;   // next: clocks per beat

struct PlayerState {
  uint16_t last_track;          // highest track number that holds events
  uint32_t start;               // tick this playback starts at
  const MeterEntry* meter_ref;  // next meter change the conductor sends (set by ArmPlayer)
  const TempoEntry* tempo_ref;  // next tempo change (set by ArmPlayer)
  uint16_t meter_index;         // index of meter_ref
  uint16_t tempo_index;         // index of tempo_ref
  MpuTrackSlot slots[PLAY_CHANNELS];
  uint32_t cond_time;     // song time the conductor has reached
  uint16_t cond_state;    // COND_*
  uint32_t cond_delta;    // ticks still to send before cond_command
  uint8_t cond_command;   // 0xE0 tempo, 0xE6, 0xE4, 0xF9 measure end, 0xFC end
  uint8_t cond_data;
  uint16_t track_index[TRACK_COUNT];  // next event of each track
  uint32_t loop_offset[TRACK_COUNT];  // added to a looping track's event times
  uint32_t loop_length[TRACK_COUNT];  // one pass of a looping track
};

// Set and cleared by the transport and the recorder; read at interrupt time.
extern std::atomic<bool> playing;
extern std::atomic<bool> recording;

// The message line as playback sees it (the message module installs it).
// Called with "" to clear the line. Foreground only.
using PlaybackMessageHook = void (*)(const char* text);
void SetPlaybackMessageHook(PlaybackMessageHook hook);
PlaybackMessageHook InstalledPlaybackMessageHook();

// Locks every track stream and both maps so their addresses hold while a
// state is armed; false (an internal error is reported) if a lock failed.
// Unlock undoes exactly what the last Lock did.
bool LockPlaybackBlocks();
void UnlockPlaybackBlocks();

// Foreground: start position t, loop values and each track's next event.
void PreparePlayer(PlayerState& state, uint32_t t);
// Foreground: makes state the one that answers the interface, prepares the
// first message of every channel, runs the controller search-back when due,
// brings the interface's tempo and metronome to the start, prepares the
// conductor and clears the play counters (0xB8).
void ArmPlayer(PlayerState& state);
// The armed state, or null.
PlayerState* ActivePlayer();

// Interrupt time: prepares the next message of channel ch of the armed state.
void SelectNext(PlayerState& state, int ch);
// Interrupt time: the channel's earliest note-off becomes its message.
void BuildNoteOff(PlayerState& state, int ch);
// Interrupt time: the next event of track becomes channel ch's message, at
// time (event time with loop and track offsets, never below 0).
void BuildEventMessage(PlayerState& state, int ch, int track, uint32_t time);
// Interrupt time: the conductor's next command.
void NextConductorItem(PlayerState& state);

// Foreground, after the interface stopped playing: the notes that sound
// (started and not yet ended on MIDI Out) get their note-offs now, through
// 0xD0 messages, and the note-off queues are emptied. Nothing else is sent:
// no blanket all-notes-off. SoundingNotes lists them (at most max) without
// sending anything.
void EndSoundingNotes();
int SoundingNotes(NoteOff* out, int max);

// The decoder's receivers (interrupt time).
void OnTrackRequest(int n);
void OnConductorRequest();
void OnClockTick();
// Fills in the three playback entries of the decoder's receiver table.
void SetPlaybackReceivers(MpuReceivers& receivers);

}  // namespace quav
