// notename: three-character pitch names ("C 5" for key 60) spelled with
// sharps or flats as the key signature says, and the reading of typed ones.
//
// Key values are MIDI key numbers 0-127, or KEY_ANY_OCTAVE plus a pitch class
// (0 C .. 11 B) for "this pitch in any octave", shown with "?" as octave.
// Foreground only.
#pragma once

namespace quav {

constexpr int KEY_ANY_OCTAVE = 0x80;

// Three characters and a terminator in one static buffer that the next
// call overwrites.
const char* NoteName(int key);
// A key value, or -1. any_octave permits the "?" octave.
int ParseNoteName(const char* text, bool any_octave);

}  // namespace quav
