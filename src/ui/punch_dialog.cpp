/*
 * Edits the punch-in settings through local copies, so the caller's values change only on Okay.
 */
#include "ui/punch_dialog.h"

#include <cstdint>

#include "ui/dialog.h"

namespace quav {
namespace {

// The order must match the list of value pointers given to RunDialog: a 16-bit flag, then two
// 32-bit times.
const DialogItem PUNCH_ITEMS[] = {
    CheckItem(2, 4, "Enabled"),
    TimeItem(5, 4, "In time:"),
    TimeItem(8, 4, "Out time:"),
};
const Dialog PUNCH_DIALOG{"Punch-In settings", 14, 34, 3, PUNCH_ITEMS};

}  // namespace

int RunPunchDialog(PunchSettings* values) {
  int16_t enabled = values->enabled ? 1 : 0;
  uint32_t in_time = values->in_time;
  uint32_t out_time = values->out_time;
  if (RunDialog(PUNCH_DIALOG, {&enabled, &in_time, &out_time}) != DIALOG_OKAY) return 0;
  values->enabled = enabled != 0;
  values->in_time = in_time;
  values->out_time = out_time;
  return 1;
}


}  // namespace quav
