// bank_queue: system-exclusive banks that playback reached and the
// foreground still has to send.
//
// A ring of BANK_QUEUE_SIZE bank numbers (librarian slot numbers). Playback
// puts a bank in at interrupt time when a track reaches a bank event; the
// periodic job takes them out, oldest first, and sends them through the
// librarian. A full ring refuses the new bank and keeps every queued one:
// playback then holds that track channel back a tick at a time until the
// foreground has made room, so no bank is lost or overwritten.
//
// One writer (interrupt time) and one reader (foreground); the indexes are
// atomics, so neither side needs the IRQ blocked.
#pragma once

#include <cstdint>

namespace quav {

constexpr int BANK_QUEUE_SIZE = 16;

// Interrupt time. False when full (nothing changes).
bool PutQueuedBank(uint8_t bank);
// Foreground. The oldest bank, or -1 when none is queued.
int TakeQueuedBank();
// Foreground, with the interface idle: drops every queued bank.
void ClearBankQueue();

}  // namespace quav
