#include "tools/quavtool/event_text.h"

namespace quav::tool {

const char* KindLabel(uint8_t status) {
  switch (status >> 4) {
    case 0x9: return "Note";
    case 0xA: return "KeyAft";
    case 0xB: return "Contrl";
    case 0xC: return "Patch";
    case 0xD: return "ChnAft";
    case 0xE: return "Wheel";
    case 0xF: return status == 0xF0 ? "SysEx" : "Status";
    default: return "Status";
  }
}

bool HasChannel(uint8_t status) { return status >= 0x90 && status < 0xF0; }

}  // namespace quav::tool
