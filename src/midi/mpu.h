// The MPU-401 driver: the only code that talks to the interface.
//
// It resets and detects the interface, sends commands with their data bytes,
// runs the interrupt service that drains every byte the interface sends into
// the receive decoder (midi/mpu_decode.h), and keeps the IRQ mask stack.
// Every wait is a bounded poll of the status port; with the interface absent
// every send and read is refused at once.
//
// Threads: everything here is foreground unless marked. MpuWriteData and
// MpuReadData are also called at interrupt time (by playback's request
// handlers). Foreground code that changes state read at interrupt time
// brackets the change with PicMaskPush/PicMaskPop.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "midi/mpu_decode.h"
#include "platform/progstate.h"  // mpu_present: set by MpuDetect

namespace quav {

class MpuPorts;

// The ports the driver talks to; set once before MpuInstall (the program
// passes the system's interface, tests a virtual one). nullptr detaches.
void SetMpuPorts(MpuPorts* ports);

bool MpuWriteData(uint8_t b);
// The MIDI Out port (0-15) of the track reply or want-to-send channel
// message written next (with the IRQ blocked),
// and the ports a song about to play uses (foreground; bit n = port n).
void MpuSetReplyPort(uint8_t port);
void MpuUseOutPorts(uint16_t ports);
int MpuReadData();  // byte, or -1
bool MpuCommand(uint8_t cmd, int n = 0, const uint8_t* bytes = nullptr);
bool MpuCommand(uint8_t cmd, std::initializer_list<uint8_t> bytes);
bool MpuReset();
bool MpuDetect();
// Decoder idle and flags cleared, ports remembered, interrupt service on the
// line's vector and the line unmasked; the time modules' command hook set.
void MpuInstall(int irq, uint16_t port);
// Masks the line and restores the vector found by MpuInstall. For the exit chain.
void MpuRemove();

// The IRQ mask stack (nestable). Also usable at interrupt time.
void PicMaskPush();
void PicMaskPop();
int PicMaskDepth();

// The interrupt service: drains every byte into the decoder. Interrupt time.
void MpuInterruptService();

// Installed receivers of decoded input (playback, recorder, librarian).
void SetMpuReceivers(const MpuReceivers& receivers);
MpuDecoder& MpuInput();  // queries and flags

// Queries named by the rest of the program.
uint8_t MpuRunningStatus();
int MpuHeldNotes();
uint8_t MpuGetRecordFilter();
void MpuSetRecordFilter(uint8_t bits);
bool MpuAllEnd();
bool MpuTakeSongPosition(uint16_t* position);  // read and clear together
void ClearRealtimeFlags();

uint16_t MpuDataPort();
uint16_t MpuCommandPort();
int MpuIrq();

// The fixed command list that ends every set-up (0xEC 0xFF ... 0x30).
void MpuSendFixedSetup();

}  // namespace quav
