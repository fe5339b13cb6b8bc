// meterwin: the Meter Map window (View / Meter Map).
//
// Lists the song's meter changes (measure and meter), adds a change through
// its dialog, deletes one, and goes to the change in force at a typed time.
// Browsing moves Now to the selected change's first tick, so the metronome
// and the views follow. Foreground only, from the command loop while idle.
#pragma once

namespace quav {

void MeterMapWindow();

}  // namespace quav
