// The "Event Filter" dialog: one row per kind with its pass box and up to
// three value ranges (Not box, Min, Max), channel, beat and tick ranges on
// the right, and a Reset button.
#include <cstdint>

#include "edit/search.h"
#include "ui/button.h"
#include "ui/dialog.h"

namespace quav {
namespace {

constexpr uint16_t PASS_DIALOG_BITS = 0x3F;  // the six kinds the dialog shows
constexpr int16_t WHEEL_CENTRE = 8192;       // Wheel values are shown around it
constexpr int16_t ANY_OCTAVE_PITCH = 255;    // a pitch field's high: "?" octave admitted

#define BAR "\xB3"

// What the open dialog edits; copied back into the filter on Okay only.
struct Fields {
  int16_t pass[6];
  int16_t invert[FILTER_WHEEL_VAL + 1];
  int16_t min[FILTER_RANGE_COUNT];
  int16_t max[FILTER_RANGE_COUNT];
  uint16_t dur_min;
  uint16_t dur_max;
};
Fields fields;
uint16_t kept_kind_bits;  // bits 0x40 and 0x80 pass through the dialog untouched

void Load(const EventFilter& f) {
  for (int k = 0; k < 6; ++k) fields.pass[k] = (f.kinds >> k) & 1;
  for (int i = 0; i <= FILTER_WHEEL_VAL; ++i) fields.invert[i] = f.ranges[i].invert ? 1 : 0;
  for (int i = 0; i < FILTER_RANGE_COUNT; ++i) {
    fields.min[i] = static_cast<int16_t>(f.ranges[i].min);
    fields.max[i] = static_cast<int16_t>(f.ranges[i].max);
  }
  fields.dur_min = f.ranges[FILTER_NOTE_DUR].min;
  fields.dur_max = f.ranges[FILTER_NOTE_DUR].max;
  fields.min[FILTER_WHEEL_VAL] = static_cast<int16_t>(f.ranges[FILTER_WHEEL_VAL].min - WHEEL_CENTRE);
  fields.max[FILTER_WHEEL_VAL] = static_cast<int16_t>(f.ranges[FILTER_WHEEL_VAL].max - WHEEL_CENTRE);
  fields.min[FILTER_CHANNEL] = static_cast<int16_t>(f.ranges[FILTER_CHANNEL].min + 1);
  fields.max[FILTER_CHANNEL] = static_cast<int16_t>(f.ranges[FILTER_CHANNEL].max + 1);
  kept_kind_bits = static_cast<uint16_t>(f.kinds & ~PASS_DIALOG_BITS);
}

void Store(EventFilter& f) {
  uint16_t kinds = kept_kind_bits;
  for (int k = 0; k < 6; ++k) {
    if (fields.pass[k]) kinds = static_cast<uint16_t>(kinds | (1u << k));
  }
  f.kinds = kinds;
  for (int i = 0; i < FILTER_RANGE_COUNT; ++i) {
    f.ranges[i].min = static_cast<uint16_t>(fields.min[i]);
    f.ranges[i].max = static_cast<uint16_t>(fields.max[i]);
    if (i <= FILTER_WHEEL_VAL) f.ranges[i].invert = fields.invert[i] ? 1 : 0;
  }
  f.ranges[FILTER_NOTE_DUR].min = fields.dur_min;
  f.ranges[FILTER_NOTE_DUR].max = fields.dur_max;
  f.ranges[FILTER_WHEEL_VAL].min = static_cast<uint16_t>(fields.min[FILTER_WHEEL_VAL] + WHEEL_CENTRE);
  f.ranges[FILTER_WHEEL_VAL].max = static_cast<uint16_t>(fields.max[FILTER_WHEEL_VAL] + WHEEL_CENTRE);
  f.ranges[FILTER_CHANNEL].min = static_cast<uint16_t>(fields.min[FILTER_CHANNEL] - 1);
  f.ranges[FILTER_CHANNEL].max = static_cast<uint16_t>(fields.max[FILTER_CHANNEL] - 1);
}

Button reset_button[] = {{"Reset", 0, 18, 16, BUTTON_SINGLE, nullptr, 0, 0}};

// Columns of the three value groups: label, Not box, Min field, Max field.
struct Group {
  uint8_t label, invert, min, max;
};
constexpr Group G1{14, 17, 20, 27};
constexpr Group G2{36, 39, 42, 49};
constexpr Group G3{58, 61, 64, 70};
// The channel, beat and tick fields on the right.
constexpr uint8_t RIGHT_MIN = 50;
constexpr uint8_t RIGHT_MAX = 66;

constexpr DialogItem Field(uint8_t row, uint8_t col, int16_t kind, int16_t low, int16_t high,
                           const char* label = "") {
  return DialogItem{row, col, label, kind, low, high, nullptr};
}
// Not box, Min and Max of one range.
#define RANGE(row, g, kind, low, high)                                                    \
  CheckItem(row, g.invert, ""), Field(row, g.min, kind, low, high), Field(row, g.max, kind, low, high)

const DialogItem ITEMS[] = {
    // Captions and the lines between the groups.
    StaticItem(1, 1, "Pass        " BAR "   Not Min    Max    " BAR "   Not Min    Max    " BAR "   Not Min   Max"),
    StaticItem(2, 13, BAR), StaticItem(4, 13, BAR), StaticItem(6, 13, BAR), StaticItem(8, 13, BAR),
    StaticItem(10, 13, BAR), StaticItem(12, 13, BAR),
    StaticItem(2, 35, BAR), StaticItem(4, 35, BAR), StaticItem(6, 35, BAR), StaticItem(8, 35, BAR),
    StaticItem(2, 57, BAR), StaticItem(4, 57, BAR),
    StaticItem(3, 13, BAR "Key"), StaticItem(3, 35, BAR "Vel"), StaticItem(3, 57, BAR "Dur"),
    StaticItem(5, 13, BAR "Key"), StaticItem(5, 35, BAR "Val"),
    StaticItem(7, 13, BAR "Num"), StaticItem(7, 35, BAR "Val"),
    StaticItem(9, 13, BAR "Num"), StaticItem(11, 13, BAR "Amt"), StaticItem(13, 13, BAR "Val"),
    // The kinds.
    CheckItem(3, 1, "Note"), RANGE(3, G1, ITEM_PITCH, 0, ANY_OCTAVE_PITCH), RANGE(3, G2, ITEM_INT, 0, 127),
    RANGE(3, G3, ITEM_UNSIGNED, 0, -1),
    CheckItem(5, 1, "KeyAft"), RANGE(5, G1, ITEM_PITCH, 0, ANY_OCTAVE_PITCH), RANGE(5, G2, ITEM_INT, 0, 127),
    CheckItem(7, 1, "Control"), RANGE(7, G1, ITEM_INT, 0, 127), RANGE(7, G2, ITEM_INT, 0, 127),
    CheckItem(9, 1, "Patch"), RANGE(9, G1, ITEM_INT, 0, 127),
    CheckItem(11, 1, "Z:ChnAft"), RANGE(11, G1, ITEM_INT, 0, 127),
    CheckItem(13, 1, "Wheel"), RANGE(13, G1, ITEM_INT, -WHEEL_CENTRE, WHEEL_CENTRE),
    // Every kind.
    Field(11, RIGHT_MIN, ITEM_INT, 1, 16, "Y:Chan"), Field(11, RIGHT_MAX, ITEM_INT, 1, 16),
    Field(14, RIGHT_MIN, ITEM_INT, 1, 99, "Beat  "), Field(14, RIGHT_MAX, ITEM_INT, 1, 99),
    Field(17, RIGHT_MIN, ITEM_INT, 0, 479, "Tick  "), Field(17, RIGHT_MAX, ITEM_INT, 0, 479),
    ButtonsItem(0, 0, reset_button, 1),
};
#undef RANGE

int ResetPressed(int button, int) {
  if (button != 'R') return DIALOG_CONTINUE;
  EventFilter defaults;
  ResetEventFilter(defaults);
  defaults.kinds = static_cast<uint16_t>(defaults.kinds & PASS_DIALOG_BITS);
  const uint16_t kept = kept_kind_bits;
  Load(defaults);
  kept_kind_bits = kept;
  return DIALOG_REDRAW;
}

}  // namespace

bool EventFilterDialog(EventFilter& f, const char* prompt) {
  const Dialog d{prompt, 22, 79, static_cast<int16_t>(sizeof ITEMS / sizeof ITEMS[0]), ITEMS};
  Load(f);
  Fields& v = fields;
  int16_t* m = v.min;
  int16_t* x = v.max;
  int16_t* n = v.invert;
  const int result = RunDialogWithButtons(
      d, ResetPressed,
      {&v.pass[0], &n[0], &m[0], &x[0], &n[1], &m[1], &x[1], &n[2], &v.dur_min, &v.dur_max,
       &v.pass[1], &n[3], &m[3], &x[3], &n[4], &m[4], &x[4],
       &v.pass[2], &n[5], &m[5], &x[5], &n[6], &m[6], &x[6],
       &v.pass[3], &n[7], &m[7], &x[7],
       &v.pass[4], &n[8], &m[8], &x[8],
       &v.pass[5], &n[9], &m[9], &x[9],
       &m[FILTER_CHANNEL], &x[FILTER_CHANNEL], &m[FILTER_BEAT], &x[FILTER_BEAT], &m[FILTER_TICK], &x[FILTER_TICK]});
  if (result != DIALOG_OKAY) return false;
  Store(f);
  return true;
}

}  // namespace quav
