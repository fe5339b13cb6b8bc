// sysx: the system-exclusive librarian: the 64 dump slots of the song
// (song/sysx_slots.h) received from MIDI In, sent to MIDI Out, named, marked
// for sending after a load, and edited as hexadecimal text in the notepad.
//
// The receive buffer is a locked heap block that the interface's interrupt
// service fills (SysexByteReceived) while a dump is received; bytes beyond
// its capacity are dropped. Everything else is foreground.
#pragma once

#include <cstdint>

namespace quav {

// Interrupt time (the decoder's system-exclusive receiver): appends b to the
// receive buffer while one is set and has room.
void SysexByteReceived(uint8_t b);
// Bytes in the receive buffer of the dump being received.
uint32_t SysexBytesReceived();

// Sends slot n's messages (one system-message transfer each); a beep
// without the interface, nothing for an empty slot.
void SendSlot(int n);
// The periodic job: sends the banks playback queued, oldest first.
void SendQueuedSlots();
// After a work file is loaded: every slot marked Auto that has bytes.
void SendAutoSlots();

// What receiving asks the user: the dump-request dialog (sysxreq.h).
using DumpRequest = int (*)(uint32_t (*bytes_received)());
// Receives a dump into the empty slot n: 1 when the slot took it.
int ReceiveSlot(int n, DumpRequest request);

// View / System Exclusive.
void SysexLibrarian();

// The slot the librarian's list shows selected (kept between openings).
int SelectedSlot();
// Tests: back to slot 0, no receive buffer.
void ResetLibrarian();

}  // namespace quav
