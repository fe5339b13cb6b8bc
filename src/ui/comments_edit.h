// comments_edit: View / Comments, the song's comments in the notepad.
//
// The comments block itself lives with the song (song/comments.h) and
// travels in the work file. Foreground only; the menu handler of
// View / Comments.
#pragma once

namespace quav {

// Edits the comments in a 20-row notepad at the top of the screen. When the
// text changed: the work is marked changed and the status window's file
// mark and counts are redrawn.
void EditComments();

}  // namespace quav
