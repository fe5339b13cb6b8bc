#include "time/markers.h"

namespace quav {

uint32_t now = 0;

void ResetNow() { now = 0; }

}  // namespace quav
