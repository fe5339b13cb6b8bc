// mpu_commands: the MPU-401's intelligent-mode command bytes and the bytes
// it sends back, by name, for the driver, the transport, the recorder, the
// settings and the software interface alike. Values are the device's own.
#pragma once

#include <cstdint>

namespace quav::mpucmd {

// Transport: start and stop (play, record) with or without MIDI messages.
constexpr uint8_t STOP_PLAY_NO_MSG = 0x04;
constexpr uint8_t STOP_PLAY_MIDI_STOP = 0x05;
constexpr uint8_t START_PLAY_MIDI_START = 0x0A;
constexpr uint8_t START_PLAY_MIDI_CONTINUE = 0x0B;
constexpr uint8_t STOP_ALL_NO_MSG = 0x14;
constexpr uint8_t STOP_ALL_MIDI_STOP = 0x15;
constexpr uint8_t RECORD_STANDBY = 0x20;
constexpr uint8_t START_ALL_MIDI_START = 0x2A;
constexpr uint8_t START_ALL_MIDI_CONTINUE = 0x2B;

// Switches.
constexpr uint8_t NO_ALL_NOTES_OFF = 0x30;
constexpr uint8_t TIMING_IN_STOP_MODE = 0x34;
constexpr uint8_t COMMON_TO_HOST_ON = 0x38;
constexpr uint8_t REALTIME_TO_HOST_ON = 0x39;
constexpr uint8_t CLOCK_INTERNAL = 0x80;
constexpr uint8_t CLOCK_FSK = 0x81;
constexpr uint8_t CLOCK_MIDI = 0x82;
constexpr uint8_t METRONOME_ON = 0x83;
constexpr uint8_t METRONOME_OFF = 0x84;
constexpr uint8_t METRONOME_ACCENTED = 0x85;
constexpr uint8_t BENDER_OFF = 0x86;
constexpr uint8_t BENDER_ON = 0x87;
constexpr uint8_t THRU_OFF = 0x88;
constexpr uint8_t THRU_ON = 0x89;
constexpr uint8_t IN_STOP_MODE_OFF = 0x8A;
constexpr uint8_t IN_STOP_MODE_ON = 0x8B;
constexpr uint8_t MEASURE_END_OFF = 0x8C;
constexpr uint8_t CONDUCTOR_ON = 0x8F;
constexpr uint8_t AFFECTION_OFF = 0x90;
constexpr uint8_t AFFECTION_ON = 0x91;
constexpr uint8_t CLOCK_TO_HOST_OFF = 0x94;
constexpr uint8_t CLOCK_TO_HOST_ON = 0x95;
constexpr uint8_t SYSEX_TO_HOST_OFF = 0x96;
constexpr uint8_t SYSEX_TO_HOST_ON = 0x97;
constexpr uint8_t CHANNEL_TABLE_A_OFF = 0x98;
constexpr uint8_t CHANNEL_TABLE_B_OFF = 0x9A;
constexpr uint8_t CHANNEL_TABLE_C_OFF = 0x9C;
constexpr uint8_t CHANNEL_TABLE_D_OFF = 0x9E;
constexpr uint8_t CLEAR_PLAY_COUNTERS = 0xB8;
constexpr uint8_t CLEAR_RECORD_COUNTER = 0xBA;
constexpr uint8_t TIMEBASE_120 = 0xC5;

// Messages from the host: 0xD0 + track, then one MIDI message; 0xDF, then a
// system message.
constexpr uint8_t WANT_SEND_DATA = 0xD0;
constexpr uint8_t WANT_SEND_SYSTEM = 0xDF;

// Commands followed by one data byte.
constexpr uint8_t SET_TEMPO = 0xE0;
constexpr uint8_t RELATIVE_TEMPO = 0xE1;
constexpr uint8_t CLOCKS_PER_BEAT = 0xE4;
constexpr uint8_t BEATS_PER_MEASURE = 0xE6;
constexpr uint8_t CLOCK_TO_HOST_RATE = 0xE7;
constexpr uint8_t ACTIVE_TRACKS = 0xEC;
constexpr uint8_t ACCEPT_CHANNELS_1_8 = 0xEE;
constexpr uint8_t ACCEPT_CHANNELS_9_16 = 0xEF;

constexpr uint8_t RESET = 0xFF;

// From the interface.
constexpr uint8_t ACKNOWLEDGE = 0xFE;

}  // namespace quav::mpucmd
