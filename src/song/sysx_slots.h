// sysx_slots: the song's 64 system-exclusive dump slots.
//
// Each slot holds complete system-exclusive messages back to back in one
// handle-heap block (byte_count bytes), a flags byte and an optional name.
// The plain table lives here, below the work-file code that saves and loads
// it and the librarian (sysx/) that fills, edits and sends it; tracks refer
// to a slot by number (status 0xF0, data1 = slot). Foreground only.
#pragma once

#include <array>
#include <cstdint>

#include "song/heapmem.h"

namespace quav {

constexpr int SYSX_SLOT_COUNT = 64;
constexpr int SYSX_NAME_MAX = 25;  // characters
constexpr uint8_t SYSX_AUTO = 0x01;  // sent after a work file is loaded

struct SysxSlot {
  Handle data = NULL_HANDLE;  // NULL_HANDLE exactly when byte_count is 0
  uint16_t byte_count = 0;
  uint8_t flags = 0;          // SYSX_AUTO
  char* name = nullptr;       // owned (song/ownstring.h); null when unnamed
};

extern std::array<SysxSlot, SYSX_SLOT_COUNT> sysx_slots;

// Start-up: every slot empty, without freeing anything.
void EmptySlots();
// File / New, Load and exit: frees every block and name, then EmptySlots.
void FreeSlots();
// Frees one slot's bytes (the name and flags stay).
void FreeSlotData(SysxSlot& slot);

}  // namespace quav
