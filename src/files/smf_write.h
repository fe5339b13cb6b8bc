// smf_write: writes the song as a Standard MIDI File of type 1 at 120 ticks
// per quarter note.
//
// The first file track holds the key signature, the meter map and the tempo
// map; then one file track per song track with events (or a name), in
// track order, with our mark of its number (smf_read.h), the track's name,
// its notes as note-on / note-off pairs (a length of 0 is
// written as 1, as it plays) and each system-exclusive event as the dumps of
// its slot. With as_played the file sounds as playback would: muted and
// archived tracks are left out, and the key and velocity offsets, the forced
// channel and the time offset are applied to the events written.
// Foreground only (reads the song's blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quav {

struct SmfExportOptions {
  bool as_played = false;
};

// The whole file.
std::vector<uint8_t> ExportMidiBytes(const SmfExportOptions& options);

// Writes the file beside path and renames it over path once it is complete,
// so a failed export leaves an old file intact. 1, or 0 with *error.
int ExportMidiFile(const char* path, const SmfExportOptions& options, std::string* error);

// A name that asks for a Standard MIDI File: it ends in .mid, .midi or .smf
// (any case).
bool IsMidiFileName(const char* path);

// The key signature as a file's sharps (positive) or flats (negative), in
// the spelling the song's note names use for that tonic.
int SmfSharpsForTonic(int tonic);

}  // namespace quav
