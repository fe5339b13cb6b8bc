// ownstring: owned, NUL-terminated text held by one slot (track names and
// other short texts of the song).
//
// A slot is a char* that is either null or the only pointer to its text.
// The texts live in ordinary memory, not in the handle heap, so they never
// take one of the heap's handles away from the event streams. Foreground only.
#pragma once

namespace quav {

// Frees the slot's old text. Null or empty text leaves the slot null
// (result 1); otherwise the slot gets a copy of text (result 1), or stays null
// when memory ran out (result 0). text may be the slot's own old text.
int SetString(char** slot, const char* text);
// Frees the text and nulls the slot.
void FreeString(char** slot);

}  // namespace quav
