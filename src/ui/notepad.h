// notepad: the full-width line editor for a notepad text in a heap block,
// and loading a text file into such a block.
//
// A notepad text is lines ended by a line feed, then one zero byte; its
// length counts every byte including the zero (the empty text is "\n" and
// the zero, length 2; song/comments.h). Positions in it are byte offsets.
// The block moves and changes size while the notepad runs; its Handle stays
// valid. Lines are edited 77 characters at a time; a longer line (from a
// file) is shown wrapped and kept whole unless it is changed. Foreground
// only.
#pragma once

#include <cstdint>

#include "song/heapmem.h"

namespace quav {

constexpr int NOTEPAD_LINE_WIDTH = 77;
constexpr uint8_t NOTEPAD_END_MARK = 21;

// Edits the text in the block in a rows x 80 window at screen row top_row
// until F10; gives the new length. The text never grows past max_length
// bytes. When the window cannot be made nothing is edited and the length
// passed in is given back. live_length, when given, holds the text's length
// at every wait for a key, so that what runs meanwhile (an auto-save) reads
// the block as the well-formed text it is then.
uint32_t RunNotepad(Handle handle, uint32_t length, int top_row, int rows, const char* title,
                    uint32_t max_length = 0xFFFF, uint32_t* live_length = nullptr);

// Reads the text file at path into the block, making it at most size bytes
// (size at least 3); a file with more gives "Notepad file was too big." /
// "It was truncated." and keeps what fitted. A file that cannot be opened
// gives the empty text. Carriage returns before line feeds are dropped, the
// rest of a line after a zero byte is dropped, and a final line feed is
// added when the file lacks one. Gives the text's length, 0 if the block cannot be sized.
uint32_t LoadNotepadFile(Handle handle, uint32_t size, const char* path);

}  // namespace quav
