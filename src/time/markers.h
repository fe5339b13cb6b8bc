// markers: the song-wide times Now, From and Thru, and the punch-in settings.
//
// All times are ticks from the start of the song. The MIDI interface's
// service advances Now on every clock tick; foreground code that writes it
// while the interface runs blocks the interface's IRQ around the change.
// From <= Thru is the rule the setters keep (the region recall and the
// work-file reader store both directly). Now, From, Thru and the punch values
// travel with the song in the work file.
#pragma once

#include <cstdint>

namespace quav {

extern uint32_t now;
extern uint32_t from_time;  // region start
extern uint32_t thru_time;  // region end, inclusive

// Punch-in recording: on/off and the span it records in.
extern bool punch_enabled;
extern uint32_t punch_in_time;
extern uint32_t punch_out_time;

// What a new song starts with: Now = 0.
void ResetNow();
// From = Thru = 0.
void ResetFromThru();
// Punch off, in and out times 0.
void ResetPunch();

// Set whenever Now is set and by the commands that change event data;
// playback reads and clears it to decide on the controller search-back.
extern bool chase_needed;

// The setters. Each sends what must follow (tempo and meter at Now for
// SetNow), then asks the time window to redraw whatever changed. Foreground.
void SetNow(uint32_t t);
// SetNow, then the current view follows Now.
void GotoTime(uint32_t t);
// From = t (Thru moves along when it would fall before From); the view follows.
void SetFrom(uint32_t t);
// Thru = t (From moves along when it would lie after Thru); the view follows.
void SetThru(uint32_t t);
// Redraws all three times even where the window believes it shows them
// (after a time-format, meter or tempo change, loading, New).
void RedrawMarkers();
// Redraws the times that changed since they were last drawn (idle loop).
void UpdateMarkerDisplay();

// Where the navigation commands land.
// The last tick of the measure holding t, or of the next one when t already
// is that last tick.
uint32_t NextMeasureTarget(uint32_t t);
// The first tick of the measure holding t, or of the one before when t
// already is a first tick.
uint32_t PreviousMeasureTarget(uint32_t t);

// Hooks into the layers above. The time window installs the draw hook
// (invalidate: forget what it last drew first); the command loop installs the
// view hook (RefreshViewForNow). Until then the calls do nothing; nullptr
// removes a hook.
using MarkerDrawHook = void (*)(bool invalidate);
using ViewForNowHook = void (*)();
void SetMarkerDrawHook(MarkerDrawHook hook);
void SetViewForNowHook(ViewForNowHook hook);
MarkerDrawHook InstalledMarkerDrawHook();
ViewForNowHook InstalledViewForNowHook();

}  // namespace quav
