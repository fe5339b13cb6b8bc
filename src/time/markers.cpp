#include "time/markers.h"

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

}  // namespace quav
