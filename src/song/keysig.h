// keysig: the song's key signature, which decides how pitch names are
// spelled (sharps or flats) everywhere they are shown.
//
// key_signature is the tonic in semitones above C (0-11); use_flats follows
// it and is only ever changed through SetKeySignature. The plain values live
// here, below every layer that reads them; the status window shows them and
// the note-name functions use them. Saved with the song. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

extern uint8_t key_signature;  // 0 = C ... 11 = B
extern bool use_flats;

// k outside 0-11 is ignored. Otherwise sets both values and refreshes the
// status window's key field.
void SetKeySignature(int k);

}  // namespace quav
