/*
 * Runs the periodic foreground work in a fixed order: the playback, recording and queue hooks, a
 * pending redraw, auto-save, and last the Now display. Hooks are installed from outside, and an
 * empty one is skipped. RunPeriodicJobs does nothing until EnablePeriodicJobs turns it on. The
 * speaker functions ring the terminal's bell in place of a tone.
 */
#include "midi/timer.h"

#include <atomic>

#include "midi/settings.h"
#include "platform/term/termdev.h"
#include "song/status_hook.h"

namespace quav {

namespace {

bool g_speaker = false;
int g_bells = 0;

PeriodicHook g_steps[JOB_STEP_COUNT] = {};
AutoSaveHooks g_autosave = {};
unsigned g_autosave_minutes = 0;  // the interval the reference time was set for
bool g_autosave_armed = false;    // the reference time is set
int64_t g_autosave_ref = 0;     // wall-clock seconds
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

// Rings one bell, not two: g_speaker is still set at the second SpeakerOn, which therefore returns
// early.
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

void SetAutoSaveHooks(const AutoSaveHooks& hooks) { g_autosave = hooks; }

void SetAutoSaveInterval(unsigned minutes) {
  realtime.auto_save_minutes = static_cast<uint8_t>(minutes > 255 ? 255 : minutes);
  g_autosave_armed = false;
}

void EnablePeriodicJobs(bool on) { g_enabled = on; }
bool PeriodicJobsEnabled() { return g_enabled; }
void RequestRedrawAll() { g_redraw_all.store(true, std::memory_order_relaxed); }

void RunPeriodicJobs() {
  if (!g_enabled) return;
  for (PeriodicStep step : {JOB_PLAYBACK, JOB_RECORDING, JOB_SYSX_QUEUE}) {
    if (g_steps[step]) g_steps[step]();
  }
  // The exchange clears the flag as it reads it, so several requests between two runs cost one
  // refresh, and a request made while the jobs are disabled stays pending.
  if (g_redraw_all.exchange(false, std::memory_order_relaxed)) RefreshStatus(STATUS_ALL);
  bool recording = g_autosave.recording && g_autosave.recording();
  // A new interval (the Auto-Save command, a loaded song) counts from now.
  if (realtime.auto_save_minutes != g_autosave_minutes) {
    g_autosave_minutes = realtime.auto_save_minutes;
    g_autosave_armed = false;
  }
  if (g_autosave_minutes != 0 && !recording) {
    int64_t now = TimeOfDaySeconds();
    // The first pass only sets the reference time. With 5 minutes a save is due from 300 seconds
    // on; if the work is unchanged then, the reference stays, so a later change is saved at the
    // next pass.
    if (!g_autosave_armed) {
      g_autosave_ref = now;
      g_autosave_armed = true;
    } else if (g_autosave.work_changed && g_autosave.work_changed() &&
               now - g_autosave_ref >= static_cast<int64_t>(g_autosave_minutes) * 60) {
      if (g_autosave.save) g_autosave.save();
      g_autosave_ref = now;
    }
  }
  if (g_steps[JOB_NOW_DISPLAY]) g_steps[JOB_NOW_DISPLAY]();
}

}  // namespace quav
