/*
 * Defines the start-up globals; ResetProgramState repeats their initial values by hand, so a new
 * variable or changed default has to be entered in both places.
 */
#include "platform/progstate.h"

namespace quav {

std::string program_path;
bool space_selects = false;
bool option_d = false;
bool option_o = false;
bool option_r = false;
uint16_t heap_reserve = 1;
bool mpu_present = false;
bool work_changed = false;
bool break_keys_end_program = false;

void ResetProgramState() {
  program_path.clear();
  space_selects = option_d = option_o = option_r = false;
  heap_reserve = 1;
  mpu_present = false;
  work_changed = false;
  break_keys_end_program = false;
}

}  // namespace quav
