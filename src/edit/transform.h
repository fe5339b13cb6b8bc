// transform: the Edit menu's event transforms over the region From..Thru
// (inclusive) of the selected tracks and the current track: Quantize, Slide,
// Velocity scale, Controller fill, Pitch transpose, Length and Retrograde.
//
// Each command opens its dialog (the settings persist between uses; the
// From and Thru fields open with the markers and do not move them), then,
// when its "Use event filter..." box is on, the "Event Filter" dialog on
// edit_filter; takes the undo copies named by its menu text; changes the
// events in place and re-sorts the tracks whose times changed. Times are
// ticks; a time carried past the largest an event holds (0xFFFFFF) stays at
// that largest time. Foreground only, from the menus, never while playing or
// recording.
//
// The per-event rules are given separately for tests and benchmarks.
#pragma once

#include <cstdint>

namespace quav {

// The menu commands.
void QuantizeCommand();
void SlideCommand();
void VelocityScaleCommand();
void ControllerFillCommand();
void PitchTransposeCommand();
void LengthCommand();
void RetrogradeCommand();

// Quantize: the nearest multiple of r (an exact half goes up); r is 1 to 32767.
uint32_t QuantizedTime(uint32_t time, uint32_t r);
// Quantize: at least r, else the nearer multiple of r (a half goes up), less 1.
uint16_t QuantizedDuration(uint16_t duration, uint32_t r);
// Slide: the tick delta that moves from by amount measures (the measure at
// least 1, beat and tick kept) or amount ticks (never before the song start).
int32_t SlideDelta(uint32_t from, int amount, bool by_measures);
// Velocity scale: the ramp from start (at from) to end (at thru).
uint8_t ScaledVelocity(uint32_t time, uint32_t from, uint32_t thru, int start, int end);
// Pitch transpose by amount semitones, or with harmonic by amount degrees of
// the major scale on tonic (the key signature); folded into 0-127 as playback folds keys.
uint8_t TransposedKey(uint8_t key, int amount, bool harmonic, int tonic);
// Length: from + (time - from) x factor, rounded; and a duration x factor.
uint32_t LengthenedTime(uint32_t time, uint32_t from, double factor);
uint16_t LengthenedDuration(uint16_t duration, double factor);
// Retrograde: the time mirrored in from..thru.
uint32_t RetrogradeTime(uint32_t time, uint32_t from, uint32_t thru);

// The transforms themselves over the region of the selected tracks and the
// current track, without dialogs, undo or screen (the commands add those).
// An event takes part when it lies in from..thru and, with use_filter, passes
// edit_filter; Velocity scale and Pitch transpose take Notes only, and so
// does Quantize without the filter. Tracks whose times changed are re-sorted.
// Each gives true when it changed something.
struct TransformRegion {
  uint32_t from;
  uint32_t thru;  // inclusive
  bool use_filter;
};
bool QuantizeRegion(const TransformRegion& region, uint32_t r, bool times, bool durations);
bool SlideRegion(const TransformRegion& region, int32_t delta);
bool ScaleVelocities(const TransformRegion& region, int start, int end);
bool TransposeRegion(const TransformRegion& region, int amount, bool harmonic);
bool LengthenRegion(const TransformRegion& region, int percent, bool times, bool durations);
bool RetrogradeRegion(const TransformRegion& region);

// Controller fill of track t over from..thru: removes the region's
// controller `number` events (any channel), then inserts one at from
// (start = end) or the ramp start..end, each after the events already at its
// time. false when memory ran out (nothing inserted into that track).
bool FillControllers(int t, int number, int channel, int start, int end, uint32_t from, uint32_t thru);

// Start-up and tests: every dialog's settings back to their first values.
void ResetTransformSettings();

}  // namespace quav
