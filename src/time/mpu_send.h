// Commands to the MIDI interface from the musical-time modules.
//
// The MPU-401 driver lives in a higher layer; it installs its MpuCommand here
// when it is installed. Until then, and whenever the interface is absent,
// every send is refused (returns false) and nothing else happens.
// Foreground only.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace quav {

// cmd: the command byte; data/n: the data bytes sent after the acknowledge.
// Returns true if the interface acknowledged the command.
using MpuSendHook = bool (*)(uint8_t cmd, const uint8_t* data, int n);
void SetMpuSendHook(MpuSendHook hook);
bool MpuSend(uint8_t cmd, std::initializer_list<uint8_t> data = {});

}  // namespace quav
