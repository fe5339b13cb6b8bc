#include "time/markers.h"

namespace quav {

bool chase_needed = false;
uint32_t now = 0;

void ResetNow() { now = 0; }

}  // namespace quav
