#include "time/markers.h"

namespace quav {

uint32_t now = 0;
bool chase_needed = false;

void ResetNow() { now = 0; }

}  // namespace quav
