#include "midi/transport.h"

namespace quav {

uint8_t shuttle_flags = 0;
uint32_t shuttle_rewind_time = 0;
uint32_t shuttle_stop_time = 0xFFFFFF;

void ResetAutoShuttle() {
  shuttle_flags = 0;
  shuttle_rewind_time = 0;
  shuttle_stop_time = 0xFFFFFF;
}

}  // namespace quav
