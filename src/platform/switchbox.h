// switchbox: the PC's output port 0x302, where an external MIDI switch box
// takes the one byte that routes its inputs to its controller ports.
//
// On Linux the byte goes to the device or file named by the environment
// variable QUAV_SWITCH_BOX (a serial or parallel port device driving the
// box, a FIFO read by a routing script, or a plain file, which then collects
// every byte written, one per write). Without the variable the byte is only
// remembered. Every byte written is remembered, whether or not the device
// took it. Foreground only.
#pragma once

#include <cstdint>
#include <string>

namespace quav {

constexpr const char* SWITCH_BOX_VARIABLE = "QUAV_SWITCH_BOX";

// true when the byte was delivered (or no device is named); false when the
// named device could not be opened or written (SwitchBoxError says why).
bool SwitchBoxOut(uint8_t byte);
// The last byte written, -1 before the first; the number of writes.
int SwitchBoxLastByte();
int SwitchBoxWriteCount();
// The device and the reason of the last failure, "" after a success.
const std::string& SwitchBoxError();
// Forgets the writes (tests).
void ResetSwitchBox();

}  // namespace quav
