// settings: the real-time settings of the song (clock, metronome, MIDI In and
// Out, channel-to-track table, auto-save interval) and the switch box's
// current input selectors.
//
// Plain values read by playback, recording and the transport and changed by
// the Settings menu; all but the bender switch travel with the song in the
// work file. The record filter is the interface driver's (midi/mpu.h), the
// key signature in song/keysig.h, punch in time/markers.h, the auto-shuttle in
// midi/transport.h. The switch box's saved selectors belong to the
// installation (QUAVERLY.INI), not to the song. Times: locate delay in timer
// ticks (about 55 ms). Foreground only.
#pragma once

#include <cstdint>

#include "midi/mpu.h"

namespace quav {

constexpr uint8_t CLOCK_INTERNAL = 0;
constexpr uint8_t CLOCK_MIDI = 1;
constexpr uint8_t CLOCK_FSK = 2;

constexpr uint8_t COUNT_IN_MAX = 16;        // measures
constexpr uint16_t LOCATE_DELAY_MAX = 1000; // timer ticks
constexpr int MIDI_CHANNELS = 16;

// The initial values are those of program start-up.
struct RealtimeSettings {
  uint8_t clock_source = CLOCK_INTERNAL;
  bool metronome_record = true;   // metronome during recording
  bool metronome_play = false;    // metronome during playback
  bool accent_primary = false;    // accented metronome (0x85 instead of 0x83)
  uint8_t count_in = 1;           // measures before recording, 0-16
  bool midi_thru = true;          // MIDI In echoed to MIDI Out by the interface
  uint16_t accept_mask = 0xFFFF;  // bit i: MIDI channel i + 1 accepted from MIDI In
  bool bender = true;             // pitch wheel passed (0x87) or not (0x86)
  bool send_song_position = true;
  uint16_t locate_delay = 0;      // wait after a song position, 0-1000
  bool send_continues = true;     // start with MIDI Continue when not at 0
  bool zero_controllers = false;  // reset controllers after stopping
  bool search_back = false;       // patch/controller search-back at play start
  bool channel_table_on = false;  // recording spread over tracks by channel
  uint8_t channel_table[MIDI_CHANNELS] = {};  // track (0-255) for channels 1-16
  uint8_t auto_save_minutes = 0;  // 0 = off
};

extern RealtimeSettings realtime;

// File / New (and start-up after the interface is found): From, Thru and
// punch cleared, tempo offset 2 = 1.00 and current, key signature C, the
// settings that a new song resets back to their start-up values (clock
// source, accent, search-back, record filter, channel table and auto-save
// keep theirs), then bender on, MIDI thru on and all channels accepted are
// sent to the interface.
void ResetRealtimeSettings();

// The interface command that selects the clock source: 0x80 internal, 0x82
// MIDI, 0x81 FSK.
uint8_t ClockSourceCommand();

// Every accepted change of a song setting: the song now differs from its
// work file (work_changed), and the status line's file field says so.
void MarkSettingsChanged();

// Stores the source (0-2; anything else is refused, false) and sends its
// command. With the interface absent the setting is still stored.
bool SetClockSource(uint8_t source);

// Stores MIDI thru and the acceptance mask and sends 0x89 (thru on) or 0x88,
// then 0xEE with channels 1-8 and 0xEF with channels 9-16.
void SetMidiIn(bool thru, uint16_t accept_mask);

// The switch box: four selectors 0-3, one per controller port (which of the
// box's inputs feeds it). The byte the box takes is s1 + 4 s2 + 16 s3 + 64 s4.
constexpr int SWITCH_PORTS = 4;
extern uint8_t switch_selectors[SWITCH_PORTS];
uint8_t SwitchBoxByte(const uint8_t selectors[SWITCH_PORTS]);
// Writes the current selectors to the box; false when its device refused
// the byte (platform/switchbox.h says why).
bool WriteSwitchBox();

// After a DOS shell and after loading a work file: the please-wait note,
// then (with the interface present) a reset and the song's state sent
// again: the tempo and meter at Now, the current relative tempo, bender,
// thru, the acceptance masks, the clock source and the fixed list. A reset
// that fails says "Lost contact with MPU-401!!!" and clears mpu_present.
void MpuSetup();

// Start-up, once the interface is found: the fixed command list that every
// set-up ends with (the File / New values were sent by
// ResetRealtimeSettings; the timebase, meter and tempo follow as the maps
// are made).
void MpuStartupConfiguration();

}  // namespace quav
