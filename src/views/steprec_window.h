// steprec_window: Realtime / Step record (Sh-F3), the "Step-entry
// recording" window over the step recorder (midi/steprec.h).
//
// 23 x 75 cells at the top of the screen: the "Step size" and "Duration"
// lists (one has the keyboard focus), the "Auto advance" check box, the
// "Goto...", "Okay" and "Cancel" buttons, the step time and a scroll bar
// over the song. Each pass of its loop advances by itself when a chord was
// played and released (auto advance), else handles one key or click; the
// recorder always stores at the step time shown. Enter keeps the notes,
// Escape throws them away (asking first when there are any). Without a
// record track the command does nothing. Foreground only.
#pragma once

namespace quav {

void StepRecordCommand();

}  // namespace quav
