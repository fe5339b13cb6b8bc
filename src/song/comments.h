// comments: the song's comments text, one notepad text in its own
// handle-heap block.
//
// A notepad text is lines of characters, each ended by a line feed (10),
// followed by one zero byte; its length counts every byte including that
// zero, so the empty text ("\n" and the zero) has length 2. The plain block
// lives here, below the work-file code that saves and loads it and the
// notepad (ui/) that edits it. Foreground only; the block moves with heap
// calls, so take its address with HandlePtr each time.
#pragma once

#include <cstdint>

#include "song/heapmem.h"

namespace quav {

constexpr uint32_t EMPTY_TEXT_LENGTH = 2;
// The work file keeps the length in a 16-bit word.
constexpr uint32_t COMMENTS_MAX_LENGTH = 0xFFFF;

struct Comments {
  Handle handle = NULL_HANDLE;
  uint32_t length = 0;  // bytes of text including the final zero
};

extern Comments comments;

// Allocates the block with the empty text; 0 when no memory is left.
int CreateComments();
// Frees the block and creates it again (File / New, Load); a failure is the
// internal error "Couldn't reallocate comments" and leaves no block.
void ResetComments();

// Replaces the comments with n bytes of text (made well-formed as below);
// 0 when no memory is left (the old comments stay).
int SetCommentsText(const char* text, uint32_t n);

// Turns raw bytes (text[0..raw_length)) into a well-formed notepad text in
// place: the text ends at its first zero byte, is cut so that its length
// stays within max_length, gets a final line feed when it lacks one, and the
// zero. capacity must be at least min(raw_length, max_length - 2) + 2 and
// max_length at least 2. Returns the new length.
uint32_t MakeNotepadText(char* text, uint32_t raw_length, uint32_t max_length);

}  // namespace quav
