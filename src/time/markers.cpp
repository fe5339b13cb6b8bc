/*
 * Holds the song position, the region and the punch span, and brings dependents up to date when a
 * setter changes a time. Setters store first and then call out through Draw and ViewFollowsNow, so
 * hooks see the new values. The reset functions only store: they send nothing and redraw nothing.
 */
#include "time/markers.h"

#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

uint32_t now = 0;
uint32_t from_time = 0;
uint32_t thru_time = 0;
bool punch_enabled = false;
uint32_t punch_in_time = 0;
uint32_t punch_out_time = 0;

void ResetNow() { now = 0; }

void ResetFromThru() {
  from_time = 0;
  thru_time = 0;
}

void ResetPunch() {
  punch_enabled = false;
  punch_in_time = 0;
  punch_out_time = 0;
}

bool chase_needed = false;

namespace {

MarkerDrawHook draw_hook = nullptr;
ViewForNowHook view_hook = nullptr;

void Draw(bool invalidate) {
  if (draw_hook) draw_hook(invalidate);
}

void ViewFollowsNow() {
  if (view_hook) view_hook();
}

}  // namespace

void SetMarkerDrawHook(MarkerDrawHook hook) { draw_hook = hook; }
void SetViewForNowHook(ViewForNowHook hook) { view_hook = hook; }
MarkerDrawHook InstalledMarkerDrawHook() { return draw_hook; }
ViewForNowHook InstalledViewForNowHook() { return view_hook; }

void SetNow(uint32_t t) {
  now = t;
  chase_needed = true;
  SendMetronomeMeter(now);
  SendTempo(now);
  Draw(false);
}

void GotoTime(uint32_t t) {
  SetNow(t);
  ViewFollowsNow();
  // SetNow drew before the view moved, so this draws again afterwards.
  Draw(false);
}

void SetFrom(uint32_t t) {
  from_time = t;
  // With Thru at 50, setting From to 100 moves Thru to 100 as well, leaving a one-tick region.
  if (thru_time < from_time) thru_time = from_time;
  Draw(false);
  ViewFollowsNow();
}

void SetThru(uint32_t t) {
  thru_time = t;
  if (thru_time < from_time) from_time = thru_time;
  Draw(false);
  ViewFollowsNow();
}

void RedrawMarkers() { Draw(true); }
void UpdateMarkerDisplay() { Draw(false); }

uint32_t NextMeasureTarget(uint32_t t) {
  const uint32_t end = MeasureEnd(t);
  // If a measure ends at tick 479, t = 479 looks up tick 480 and lands on the following measure's
  // end.
  if (end != t) return end;
  // The very last tick of the tick range has no next measure to go to.
  return t == UINT32_MAX ? t : MeasureEnd(t + 1);
}

uint32_t PreviousMeasureTarget(uint32_t t) { return MeasureStartBack(t); }

}  // namespace quav
