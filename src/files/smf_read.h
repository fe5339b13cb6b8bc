// smf_read: decodes a Standard MIDI File (types 0, 1 and 2) into the song's
// terms, without touching the song: events at 120 ticks per quarter note
// with notes paired into Note events, tempo changes in quarter notes per
// minute, meter changes by measure, the key signature, track names and the
// system-exclusive dumps for the librarian's slots.
//
// Type 1: one song track per file track (at most 256). Type 0: one song
// track per MIDI channel (channel c on track c; system exclusive on track 16).
// Type 2: one song track per file track, each pattern starting where the
// previous one ended.
//
// Pure: reads only the bytes given, allocates only ordinary memory, never
// fails on damaged input (what is sound is kept; the rest is counted in the
// summary). Any caller; the foreground uses it through smf_import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/smf_summary.h"
#include "song/stream.h"

namespace quav {

constexpr int SMF_MAX_TRACKS = 256;
constexpr int SMF_MAX_SLOTS = 64;
constexpr uint32_t SMF_MAX_SLOT_BYTES = 61440;  // the librarian's largest dump
constexpr int SMF_SYSEX_TRACK = 16;             // type 0: where dumps go

struct SmfTrack {
  std::string name;           // at most 15 characters, may be empty
  std::vector<Event> events;  // sorted by time, at most MAX_STREAM_EVENTS
};

struct SmfTempo {
  uint32_t tick;  // 120 per quarter note
  int tempo;      // quarter notes per minute, 8-250
};

struct SmfMeter {
  uint32_t measure;  // from 1
  int numerator;     // 1-99
  int denominator_log2;  // 0-5
};

enum SmfResult : int {
  SMF_OK,
  SMF_NOT_MIDI,      // no MThd header
  SMF_BAD_HEADER,    // header cut short
  SMF_BAD_DIVISION,  // 0 ticks per quarter note or per frame, unknown frame rate
};

struct SmfSong {
  int format = 0;              // 0, 1 or 2 as the header says
  uint16_t division = 0;       // the header's division word
  int file_tracks = 0;         // MTrk chunks found
  std::vector<SmfTrack> tracks;      // song tracks 0 .. size-1
  std::vector<SmfTempo> tempos;      // first at tick 0, ticks strictly rising
  std::vector<SmfMeter> meters;      // first at measure 1, measures strictly rising
  int key_signature = -1;            // tonic 0-11 above C; -1 when the file has none
  std::vector<std::vector<uint8_t>> slots;  // dumps, each F0 ... F7; at most 64
  // The names of file tracks that hold no music (a type 1 file's title or
  // tempo track): they become no song track; each name is one line here.
  std::string comments;
  SmfSummary summary;
};

// The sequencer-specific meta event (FF 7F) our export writes at the start
// of each file track to carry the song track number it came from, so that a
// file read back puts every track on its number: 7D (the non-commercial
// maker id), 'Q', 'V', then the number 0-255.
constexpr uint8_t SMF_TRACK_MARK[3] = {0x7D, 'Q', 'V'};
constexpr uint32_t SMF_TRACK_MARK_LENGTH = 4;

// True if the bytes start like a MIDI file (MThd, or a RIFF RMID wrapper).
bool LooksLikeSmf(const uint8_t* data, size_t size);

// Decodes data into *out (which is reset first). SMF_OK whenever a header was
// found and its division is usable, however damaged the tracks are.
SmfResult ParseSmf(const uint8_t* data, size_t size, SmfSong* out);

// The user's text for a result other than SMF_OK.
const char* SmfResultText(SmfResult r);

// The key signature's tonic in semitones above C for a file's key signature
// (sf: -7..7 flats/sharps, minor: 0 or 1); -1 for bad data.
int SmfKeyTonic(int sf, int minor);

}  // namespace quav
