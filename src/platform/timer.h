// timer: clock ticks, tick delays, the beep, and the periodic jobs.
//
// Ticks are the PC time-of-day clock's, about 18.2 a second. The beep is
// the program's one sound (every refusal and error): on a terminal it is the
// bell, sounded once per beep, and a beep still takes two ticks.
// RunPeriodicJobs is the foreground heartbeat, called on every idle pass of
// the input waits and by the real-time loops; its steps are hooks into the
// playback, recording, librarian, status and marker modules above, which
// the program's wiring installs. A platform-level service: the screen and
// everything above it may use it. Foreground only, except
// RequestRedrawAll, which interrupt time may call.
#pragma once

#include <cstdint>

#include "platform/clock.h"  // DelayTicks(n): waits n ticks; 0 returns at once

namespace quav {

// The tick count of the platform clock.
uint32_t TimerTicks();
void SpeakerOn(unsigned hz);
void SpeakerOff();
void Beep();
// Number of bells sounded so far (diagnostics and tests).
int BeepCount();


// The steps of the periodic job, in the order they run.
enum PeriodicStep : int {
  JOB_PLAYBACK = 0,   // stop playback on MIDI Stop, all-end or the auto-shuttle stop time
  JOB_RECORDING,      // stop recording on MIDI Stop, a full take or the stop time
  JOB_SYSX_QUEUE,     // send the queued system-exclusive banks
  JOB_STATUS,         // redraw the status fields after RequestRedrawAll
  JOB_NOTICES,        // show notices posted from other threads on the message line
  JOB_NOW_DISPLAY,    // redraw the Now field (runs last)
  JOB_STEP_COUNT
};
using PeriodicHook = void (*)();
void SetPeriodicHook(PeriodicStep step, PeriodicHook hook);
PeriodicHook InstalledPeriodicHook(PeriodicStep step);

// Auto-save: interval in whole minutes (0: off), measured on the wall
// clock; a changed song (work_changed) is saved through the hooks.
struct AutoSaveHooks {
  bool (*recording)();     // nothing is saved while recording
  void (*save)();          // saves as File / Save does
};
void SetAutoSaveHooks(const AutoSaveHooks& hooks);
AutoSaveHooks InstalledAutoSaveHooks();
// The song's interval (its auto_save_minutes), counted afresh from the
// next idle pass; the Auto-Save command and the work-file reader set it.
void SetAutoSaveInterval(unsigned minutes);

void EnablePeriodicJobs(bool on);
bool PeriodicJobsEnabled();
// Interrupt time: a tempo or meter command from the conductor needs every
// status field redrawn.
void RequestRedrawAll();
// Foreground: whether a redraw was requested since the last call.
bool TakeRedrawAllRequest();
void RunPeriodicJobs();

}  // namespace quav
