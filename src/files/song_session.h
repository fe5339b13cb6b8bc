// song_session: the song model brought up without the user interface or the
// MIDI interface, for the batch tool, the fuzz target, benchmarks and tests.
//
// Opening creates the handle heap (heap_bytes, rounded to paragraphs) and an
// empty song in it (ResetSong); closing frees the song and the heap, so a
// later session starts from nothing. Foreground only; at most one session at
// a time, and never inside the program, which does its own start-up.
#pragma once

#include <cstdint>

namespace quav {

// false when the heap cannot be had.
bool OpenSongSession(uint32_t heap_bytes);
void CloseSongSession();

}  // namespace quav
