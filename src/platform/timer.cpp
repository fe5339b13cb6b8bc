/*
 * Turns tones into terminal bells and runs installed hooks and timed auto-saves. Nothing runs by
 * itself: jobs start disabled, and once they are enabled a caller must keep calling
 * RunPeriodicJobs(). State is in plain globals, except the atomic redraw flag, which is taken
 * separately.
 */
#include "platform/timer.h"

#include <atomic>

#include "platform/term/termdev.h"
#include "platform/progstate.h"

namespace quav {

namespace {

bool g_speaker = false;
int g_bells = 0;

PeriodicHook g_steps[JOB_STEP_COUNT] = {};
AutoSaveHooks g_autosave = {};
unsigned g_autosave_minutes = 0;
bool g_autosave_armed = false;  // the reference time is set
int64_t g_autosave_ref = 0;     // wall-clock seconds
// A save is running: the waits inside it (an error box) run the periodic
// jobs, which must not start another save from there.
bool g_autosave_running = false;
bool g_enabled = false;
std::atomic<bool> g_redraw_all{false};

}  // namespace

uint32_t TimerTicks() { return BiosTickCount(); }

void SpeakerOn(unsigned hz) {
  if (hz == 0 || g_speaker) return;  // a tone already sounding only changes pitch
  g_speaker = true;
  ++g_bells;
  if (TermDevice* t = ActiveTerminal()) t->Write("\a", 1);
}

void SpeakerOff() { g_speaker = false; }

// The second SpeakerOn() finds the speaker already on, so a beep from silence writes one bell and
// counts once.
void Beep() {
  SpeakerOn(528);
  DelayTicks(1);
  SpeakerOn(440);
  DelayTicks(1);
  SpeakerOff();
}

int BeepCount() { return g_bells; }

void SetPeriodicHook(PeriodicStep step, PeriodicHook hook) {
  if (step >= 0 && step < JOB_STEP_COUNT) g_steps[step] = hook;
}

PeriodicHook InstalledPeriodicHook(PeriodicStep step) {
  return step >= 0 && step < JOB_STEP_COUNT ? g_steps[step] : nullptr;
}

void SetAutoSaveHooks(const AutoSaveHooks& hooks) { g_autosave = hooks; }
AutoSaveHooks InstalledAutoSaveHooks() { return g_autosave; }

void SetAutoSaveInterval(unsigned minutes) {
  g_autosave_minutes = minutes;
  // Restarts the interval, so shortening it cannot trigger a save at once.
  g_autosave_armed = false;
}

void EnablePeriodicJobs(bool on) { g_enabled = on; }
bool PeriodicJobsEnabled() { return g_enabled; }
void RequestRedrawAll() { g_redraw_all.store(true, std::memory_order_relaxed); }
// Reads and clears in one step, so a request raised meanwhile is not lost.
bool TakeRedrawAllRequest() { return g_redraw_all.exchange(false, std::memory_order_relaxed); }

void RunPeriodicJobs() {
  if (!g_enabled) return;
  for (PeriodicStep step : {JOB_PLAYBACK, JOB_RECORDING, JOB_SYSX_QUEUE, JOB_STATUS, JOB_NOTICES}) {
    if (g_steps[step]) g_steps[step]();
  }
  bool recording = g_autosave.recording && g_autosave.recording();
  if (g_autosave_minutes != 0 && !recording && !g_autosave_running) {
    int64_t now = TimeOfDaySeconds();
    // The first eligible run only notes the time. With 5 minutes and a reference of 1000, changed
    // work is saved from 1300 on. Unchanged work leaves the reference alone, so a late edit may be
    // saved on the next run.
    if (!g_autosave_armed) {
      g_autosave_ref = now;
      g_autosave_armed = true;
    } else if (work_changed &&
               now - g_autosave_ref >= static_cast<int64_t>(g_autosave_minutes) * 60) {
      g_autosave_running = true;
      if (g_autosave.save) g_autosave.save();
      g_autosave_running = false;
      g_autosave_ref = now;
    }
  }
  if (g_steps[JOB_NOW_DISPLAY]) g_steps[JOB_NOW_DISPLAY]();
}

}  // namespace quav
