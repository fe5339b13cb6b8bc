// smf_song: the song data that the MIDI file import and export reach besides
// the track table and the two maps: the key signature and the
// system-exclusive slots. Everything the import and export know of those
// two goes through these few functions.
//
// Slots are numbered 0-63 and hold one or more complete dumps (F0 ... F7).
// Foreground only.
#pragma once

#include <cstdint>

namespace quav {

constexpr int SONG_SLOT_COUNT = 64;

// Tonic in semitones above C, 0-11; values outside are ignored.
void SongSetKeySignature(int k);
int SongKeySignature();

// Empties every slot.
void SongClearSlots();
// Replaces slot n's bytes with a copy; 1, or 0 when n is out of range or
// memory ran out (the slot is then empty).
int SongSetSlot(int n, const uint8_t* bytes, uint32_t count);
// The slot's bytes and count (null and 0 for an empty slot or a bad n); a
// heap address, valid until the slot changes or the next heap call.
const uint8_t* SongSlotBytes(int n, uint32_t* count);

}  // namespace quav
