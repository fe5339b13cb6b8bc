// tempowin: the Tempo Map window (View / Tempo Map).
//
// Lists the song's tempo changes (time in the current time format, tempo),
// steps, changes, adds and deletes them, fills a stretch with a tempo ramp,
// and goes to the change in force at a typed time. Browsing moves Now to the
// selected change, so the interface's tempo and the views follow. Tempos
// entered here are 8-240 quarter notes a minute. Foreground only, from the
// command loop while idle.
#pragma once

namespace quav {

void TempoMapWindow();

}  // namespace quav
