#include "midi/timer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/term/termdev.h"
#include "song/status_hook.h"

namespace quav {

namespace {

constexpr double TICKS_PER_SECOND = 18.2065;

TickSource g_ticks = nullptr;
DelayIdleHook g_idle = nullptr;
bool g_speaker = false;
int g_bells = 0;

PeriodicHook g_steps[JOB_STEP_COUNT] = {};
AutoSaveHooks g_autosave = {};
unsigned g_autosave_minutes = 0;
bool g_autosave_armed = false;  // the reference time is set
uint32_t g_autosave_ref = 0;    // ticks
bool g_enabled = false;
std::atomic<bool> g_redraw_all{false};

uint32_t DefaultTicks() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  double s = duration<double>(steady_clock::now() - start).count();
  return static_cast<uint32_t>(s * TICKS_PER_SECOND);
}

}  // namespace

uint32_t TimerTicks() { return g_ticks ? g_ticks() : DefaultTicks(); }

void SetTickSource(TickSource source) { g_ticks = source; }
void SetDelayIdleHook(DelayIdleHook hook) { g_idle = hook; }

void DelayTicks(uint32_t n) {
  uint32_t start = TimerTicks();
  while (TimerTicks() - start < n) {
    if (g_idle) {
      g_idle(10);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

void SpeakerOn(unsigned hz) {
  if (hz == 0 || g_speaker) return;  // a tone already sounding only changes pitch
  g_speaker = true;
  ++g_bells;
  if (TermDevice* t = ActiveTerminal()) t->Write("\a", 1);
}

void SpeakerOff() { g_speaker = false; }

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
  g_autosave_minutes = minutes;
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
  if (g_redraw_all.exchange(false, std::memory_order_relaxed)) RefreshStatus(STATUS_ALL);
  bool recording = g_autosave.recording && g_autosave.recording();
  if (g_autosave_minutes != 0 && !recording) {
    uint32_t now = TimerTicks();
    if (!g_autosave_armed) {
      g_autosave_ref = now;
      g_autosave_armed = true;
    } else if (g_autosave.work_changed && g_autosave.work_changed() &&
               (now - g_autosave_ref) / TICKS_PER_SECOND >= g_autosave_minutes * 60.0) {
      if (g_autosave.save) g_autosave.save();
      g_autosave_ref = now;
    }
  }
  if (g_steps[JOB_NOW_DISPLAY]) g_steps[JOB_NOW_DISPLAY]();
}

}  // namespace quav
