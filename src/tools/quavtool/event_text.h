// Event kinds as the event view labels them, for quavtool's listings.
#pragma once

#include <cstdint>

namespace quav::tool {

// "Note", "KeyAft", "Contrl", "Patch", "ChnAft", "Wheel", "SysEx"; "Status"
// for a status byte no recorded event has.
const char* KindLabel(uint8_t status);
// Every kind but SysEx carries a channel.
bool HasChannel(uint8_t status);

}  // namespace quav::tool
