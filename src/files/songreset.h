// songreset: the empty song of File / New, which loading a work file starts
// from and which a failed load leaves behind.
//
// Clears the tracks, the clipboard, undo, the maps (one entry each: tempo 100, 4/4,
// sent to the interface), the real-time settings, Now, the tempo offsets, the
// auto-shuttle, the comments, the system-exclusive slots and the regions,
// then clears work_changed and redraws the markers, the status fields and,
// through files/file_hooks.h, the view and the screen. Foreground only; not while playing or recording.
#pragma once

namespace quav {

void ResetSong();

}  // namespace quav
