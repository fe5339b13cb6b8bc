// The transform commands of the Edit menu: their dialogs, the filter
// question, the undo copies and the refreshes around the transforms.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "edit/edit_view.h"
#include "edit/search.h"
#include "edit/transform.h"
#include "edit/undo_cmd.h"
#include "screen/window.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/message.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

// The dialogs' settings: what each opens with next time.
struct Settings {
  // 0 to 9 pick an entry of RESOLUTIONS; 10, OTHER_CHOICE, asks for a number of ticks instead.
  int16_t quantize_choice;
  int16_t quantize_times;
  int16_t quantize_durations;
  int16_t quantize_filter;
  int16_t other_resolution;  // ticks, the last resolution used
  int16_t slide_amount;
  int16_t slide_units;  // 0 measures, 1 ticks
  int16_t slide_filter;
  int16_t velocity_start;
  int16_t velocity_end;
  int16_t velocity_filter;
  int16_t fill_number;
  // FillControllers wants 0-15, so ControllerFillCommand passes one less.
  int16_t fill_channel;  // 1-16 as shown
  int16_t fill_start;
  int16_t fill_end;
  int16_t transpose_amount;
  int16_t transpose_harmonic;
  int16_t transpose_filter;
  int16_t length_times;
  int16_t length_durations;
  int16_t length_percent;
  int16_t length_filter;
  int16_t retrograde_filter;
};
// The values go by position, so a field added to Settings needs its value at the same place here.
// Choice 8 is RESOLUTIONS[8], 15 ticks, which agrees with the 15 in other_resolution.
constexpr Settings FIRST_SETTINGS = {8, 1, 0, 0, 15, 0, 0, 0, 64, 64, 0, 0, 1, 64, 64, 0, 0, 0, 1, 1, 100, 0, 0};
Settings settings = FIRST_SETTINGS;

// The dialog's From and Thru fields; they open with the markers.
uint32_t field_from = 0;
uint32_t field_thru = 0;

// Ticks for the first ten entries of QUANTIZE_CHOICES, in the same order. The (3) entries are two
// thirds of the plain one before them: Quarter is 120 and Quarter (3) is 80.
constexpr uint32_t RESOLUTIONS[] = {480, 240, 120, 80, 60, 40, 30, 20, 15, 10};
// Both the index of "Other..." and the number of entries in RESOLUTIONS, so the two lists must
// grow together with it.
constexpr int16_t OTHER_CHOICE = 10;

// The first string is the heading; choice 0 is the one after it. The literal is broken before the
// entries that start with a digit because "\0" followed by 4, 6 or 3 would be read as one octal
// escape and lose the separator.
const char QUANTIZE_CHOICES[] =
    "Resolution:\0Whole\0Half\0Quarter\0" "4: Quarter (3)\0Eighth\0" "8: 8th (3)\0Sixteenth\0"
    "6: 16th (3)\0Thirty-second\0" "3: 32nd (3)\0Other...\0";
// QuantizeCommand lists its value pointers in this order. They are passed as void*, so the
// compiler does not notice a swap of a 16-bit setting and a 32-bit time.
const DialogItem QUANTIZE_ITEMS[] = {
    OptionsItem(2, 3, QUANTIZE_CHOICES),
    CheckItem(3, 26, "Starting times"),
    CheckItem(4, 26, "Durations"),
    CheckItem(6, 26, "Use event filter..."),
    TimeItem(9, 26, "From:"),
    TimeItem(12, 26, "Thru:"),
};
// The last number, 6, equals the count of entries in QUANTIZE_ITEMS; the other dialogs follow the
// same pattern.
const Dialog QUANTIZE_DIALOG{"Quantize", 20, 55, 6, QUANTIZE_ITEMS};

// After the heading, Measures is 0 and Ticks is 1, which SlideCommand tests with slide_units == 0.
const char SLIDE_UNITS[] = "Units\0Measures\0Ticks\0";
const DialogItem SLIDE_ITEMS[] = {
    IntItem(3, 2, "Amount:", -32767, 32767),
    OptionsItem(2, 25, SLIDE_UNITS),
    CheckItem(7, 2, "Use event filter..."),
    TimeItem(10, 2, "From:"),
    TimeItem(10, 25, "Thru:"),
};
const Dialog SLIDE_DIALOG{"Slide", 16, 60, 5, SLIDE_ITEMS};

// The filter box comes last here, after the times, so VelocityScaleCommand passes velocity_filter
// last too.
const DialogItem VELOCITY_ITEMS[] = {
    IntItem(2, 3, "Starting velocity:", 0, 127),
    IntItem(5, 3, "Ending velocity:  ", 0, 127),
    TimeItem(2, 35, "From time:"),
    TimeItem(5, 35, "Thru time:"),
    CheckItem(8, 35, "Use event filter..."),
};
const Dialog VELOCITY_DIALOG{"Velocity scale", 15, 70, 5, VELOCITY_ITEMS};

const DialogItem FILL_ITEMS[] = {
    IntItem(2, 3, "Controller number:", 0, 127),
    IntItem(2, 35, "MIDI channel:", 1, 16),
    IntItem(5, 3, "Starting value:", 0, 127),
    IntItem(8, 3, "Ending value:  ", 0, 127),
    TimeItem(5, 35, "From time:"),
    TimeItem(8, 35, "Thru time:"),
};
const Dialog FILL_DIALOG{"Controller fill", 17, 70, 6, FILL_ITEMS};

const DialogItem TRANSPOSE_ITEMS[] = {
    IntItem(3, 2, "Amount:", -127, 127),
    CheckItem(2, 30, "Harmonic math"),
    CheckItem(4, 30, "Use event filter"),
    TimeItem(7, 2, "From:"),
    TimeItem(7, 30, "Thru:"),
};
const Dialog TRANSPOSE_DIALOG{"Transpose note pitches", 15, 60, 5, TRANSPOSE_ITEMS};

// The lowest percent is 1, so the factor LengthenRegion derives is never zero or negative; 32767
// is the most the int16_t setting holds.
const DialogItem LENGTH_ITEMS[] = {
    CheckItem(2, 2, "Starting times"),
    CheckItem(3, 2, "Durations (notes only)"),
    IntItem(5, 2, "Percent of original value?", 1, 32767),
    CheckItem(7, 2, "Use event filter..."),
    TimeItem(11, 2, "From:"),
    TimeItem(11, 25, "Thru:"),
};
const Dialog LENGTH_DIALOG{"Change event times", 18, 60, 6, LENGTH_ITEMS};

const DialogItem RETROGRADE_ITEMS[] = {
    CheckItem(2, 2, "Use event filter..."),
    TimeItem(5, 2, "From:"),
    TimeItem(8, 2, "Thru:"),
};
const Dialog RETROGRADE_DIALOG{"Retrograde", 15, 35, 3, RETROGRADE_ITEMS};

// The dialog with its From and Thru fields opened at the markers; true
// after Okay.
bool AskRegion(const Dialog& d, std::initializer_list<void*> values) {
  // Both fields are overwritten at each opening, so a region typed by hand lasts for one command,
  // unlike the values kept in settings.
  field_from = from_time;
  field_thru = thru_time;
  return RunDialog(d, values) == DIALOG_OKAY;
}

// The region as entered (the fields in either order) and the filter choice.
TransformRegion EnteredRegion(int16_t use_filter) {
  // From 960 and Thru 480 become the region 480..960. The ramp and mirror sums rely on from not
  // lying after thru.
  return TransformRegion{std::min(field_from, field_thru), std::max(field_from, field_thru), use_filter != 0};
}

// After the dialog: the filter dialog when asked for, then the undo copies
// named by the menu entry, then "please wait". false: stop, nothing changed.
bool CommonStart(int16_t use_filter, const char* filter_prompt, int item) {
  // The filter question comes before the undo copies, so giving up there costs nothing and leaves
  // the earlier undo in place.
  if (use_filter && !EventFilterDialog(edit_filter, filter_prompt)) return false;
  if (!PrepareUndo(UNDO_SELECTED_TRACKS, menu_bar.menus[MENU_EDIT].items[item].label)) return false;
  // Shown once no question can stop the command any more; every path after it ends in
  // RedrawScreen.
  ShowPleaseWait();
  return true;
}

// After a transform that changed events.
void CommonEnd() {
  // Moved times or changed durations can shift the end of the song.
  ComputeSongEnd();
  chase_needed = true;
  FinishEditForNow();
  RedrawScreen();
}

// After a transform that found nothing to change: the screen only.
void EndUnchanged() { RedrawScreen(); }

// For transforms that report whether they changed an event. The undo copies have been taken by
// then in either case.
void Finish(bool changed) {
  if (changed) {
    CommonEnd();
  } else {
    EndUnchanged();
  }
}

}  // namespace

// field_from and field_thru need no reset, since AskRegion sets them before each use.
void ResetTransformSettings() { settings = FIRST_SETTINGS; }

void QuantizeCommand() {
  Settings& s = settings;
  if (!AskRegion(QUANTIZE_DIALOG, {&s.quantize_choice, &s.quantize_times, &s.quantize_durations, &s.quantize_filter,
                                   &field_from, &field_thru})) {
    return;
  }
  // With neither box ticked there is nothing to quantize, so it stops before the resolution prompt
  // and the undo copies.
  if (!s.quantize_times && !s.quantize_durations) return;
  uint32_t r = 0;
  if (s.quantize_choice == OTHER_CHOICE) {
    // The lower limit of 1 matters: QuantizedTime divides by this value.
    if (PromptInt(&s.other_resolution, "Enter resolution in ticks...", 1, 32767) != DIALOG_OKAY) return;
    r = static_cast<uint32_t>(s.other_resolution);
  } else {
    r = RESOLUTIONS[std::clamp<int16_t>(s.quantize_choice, 0, OTHER_CHOICE - 1)];
    // Kept for the next use of "Other...": after Eighth it holds 60.
    s.other_resolution = static_cast<int16_t>(r);
  }
  const TransformRegion region = EnteredRegion(s.quantize_filter);
  if (!CommonStart(s.quantize_filter, "Indicate which events to quantize", EDIT_QUANTIZE)) return;
  // With r = 120 a time of 180 lies halfway between 120 and 240 and goes to 240; a duration of 50
  // is below r and becomes 119.
  Finish(QuantizeRegion(region, r, s.quantize_times != 0, s.quantize_durations != 0));
}

void SlideCommand() {
  Settings& s = settings;
  if (!AskRegion(SLIDE_DIALOG, {&s.slide_amount, &s.slide_units, &s.slide_filter, &field_from, &field_thru})) return;
  const TransformRegion region = EnteredRegion(s.slide_filter);
  // One delta, worked out from the start of the region, moves every event by the same number of
  // ticks. With units of ticks, -200 from a region starting at 100 becomes -100, so that start
  // lands on 0.
  const int32_t delta = SlideDelta(region.from, s.slide_amount, s.slide_units == 0);
  if (!CommonStart(s.slide_filter, "Indicate which events to slide", EDIT_SLIDE)) return;
  Finish(SlideRegion(region, delta));
}

void VelocityScaleCommand() {
  Settings& s = settings;
  if (!AskRegion(VELOCITY_DIALOG, {&s.velocity_start, &s.velocity_end, &field_from, &field_thru, &s.velocity_filter})) {
    return;
  }
  const TransformRegion region = EnteredRegion(s.velocity_filter);
  if (!CommonStart(s.velocity_filter, "Scale velocities for which note events", EDIT_VELOCITY_SCALE)) return;
  // A ramp from 40 to 100 over 0..480 gives a note at 240 the velocity 40 + 240 * 60 / 480 = 70.
  // Equal start and end values set each note to that value.
  ScaleVelocities(region, s.velocity_start, s.velocity_end);
  CommonEnd();
}

void ControllerFillCommand() {
  Settings& s = settings;
  if (!AskRegion(FILL_DIALOG,
                 {&s.fill_number, &s.fill_channel, &s.fill_start, &s.fill_end, &field_from, &field_thru})) {
    return;
  }
  const TransformRegion region = EnteredRegion(0);
  // The filter choice is 0, so the prompt text is not used.
  if (!CommonStart(0, "", EDIT_CONTROLLER_FILL)) return;
  const bool ramp = s.fill_start != s.fill_end;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (!IsTargetTrack(t)) continue;
    // A ramp from 64 to 67 over 0..300 inserts one event for each value, at 0, 100, 200 and 300.
    if (FillControllers(t, s.fill_number, s.fill_channel - 1, s.fill_start, s.fill_end, region.from, region.thru)) {
      continue;
    }
    // A ramp that fails ends the command, and tracks already filled keep their events; a single
    // value goes on to the next track after the message.
    if (ramp) {
      ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "Incomplete fill");
      break;
    }
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], common_text[TXT_EMPTY]);
  }
  // Reached after a failed fill as well, because FillControllers removes old events before it
  // needs memory for new ones.
  ComputeSongEnd();
  chase_needed = true;
  FinishEdit(STATUS_COUNTS);  // the fill removed and inserted events
  RedrawScreen();
}

void PitchTransposeCommand() {
  Settings& s = settings;
  if (!AskRegion(TRANSPOSE_DIALOG, {&s.transpose_amount, &s.transpose_harmonic, &s.transpose_filter, &field_from,
                                    &field_thru})) {
    return;
  }
  // An amount of 0 leaves every key as it is, so no filter question or undo copy is needed.
  if (s.transpose_amount == 0) return;
  const TransformRegion region = EnteredRegion(s.transpose_filter);
  if (!CommonStart(s.transpose_filter, "Supply transposition criteria", EDIT_PITCH_TRANSPOSE)) return;
  // Harmonic +2 with tonic 0 takes key 60 to 62 and then 64. Plain +70 takes it to 130, which
  // folds to 130 % 12 + 108 = 118.
  TransposeRegion(region, s.transpose_amount, s.transpose_harmonic != 0);
  CommonEnd();
}

void LengthCommand() {
  Settings& s = settings;
  if (!AskRegion(LENGTH_DIALOG, {&s.length_times, &s.length_durations, &s.length_percent, &s.length_filter,
                                 &field_from, &field_thru})) {
    return;
  }
  if (!s.length_times && !s.length_durations) {
    ShowError("Nothing for me to do", "(Thanks for the break!)");
    return;
  }
  const TransformRegion region = EnteredRegion(s.length_filter);
  if (!CommonStart(s.length_filter, "Enter criteria for events to be changed", EDIT_LENGTH)) return;
  // At 50 percent, with the region starting at 480, an event at 960 moves to 720 and a duration of
  // 101 becomes 51.
  Finish(LengthenRegion(region, s.length_percent, s.length_times != 0, s.length_durations != 0));
}

void RetrogradeCommand() {
  Settings& s = settings;
  if (!AskRegion(RETROGRADE_DIALOG, {&s.retrograde_filter, &field_from, &field_thru})) return;
  const TransformRegion region = EnteredRegion(s.retrograde_filter);
  if (!CommonStart(s.retrograde_filter, "Enter criteria for retrograded events", EDIT_RETROGRADE)) return;
  // The mirror is the region as entered, not its first and last events: in 0..480 an event at 120
  // goes to 360.
  Finish(RetrogradeRegion(region));
}

}  // namespace quav
