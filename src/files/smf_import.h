// smf_import: replaces the song with the contents of a Standard MIDI File.
//
// The file is decoded completely first (files/smf_read.h); a file that is
// not MIDI, or whose header or time division is unusable, is refused and the
// song stays as it was. Otherwise the track table, both maps, the key
// signature and the system-exclusive slots are replaced. Tracks that received
// events play (their mute flag is cleared); the others keep the new-track
// state. What the conversion changed or lost is returned in the summary
// (SmfSummaryLine gives the message-line text).
//
// File / Load calls ImportMidiFile after its work-file check fails on a file
// that LooksLikeMidiFile; quavtool calls it for MIDI input. The caller shows
// the error or the summary, refreshes the screen and marks the song as
// changed and unnamed. Foreground only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/smf_read.h"
#include "files/smf_summary.h"

namespace quav {

// Largest file the import reads.
constexpr size_t SMF_MAX_FILE_BYTES = 64u << 20;

// True if the file's first bytes are those of a MIDI file.
bool LooksLikeMidiFile(const char* path);

// 1 when the song was replaced. 0 with *error set when the file was refused
// (song unchanged) or memory ran out while installing (the song is then
// empty, as after File / New).
int ImportMidiFile(const char* path, SmfSummary* summary, std::string* error);
int ImportMidiBytes(const uint8_t* data, size_t size, SmfSummary* summary, std::string* error);

// Installs an already decoded song; 1, or 0 with *error when memory ran out.
int InstallSmfSong(const SmfSong& song, std::string* error);

// Reads a whole file into *out; 1, or 0 with *error.
int ReadWholeFile(const char* path, size_t max_bytes, std::string* out, std::string* error);

}  // namespace quav
