/*
 * Empties or frees the slot table; the freeing path must release blocks and names before the
 * overwrite that would lose their pointers.
 */
#include "song/sysx_slots.h"

#include "song/ownstring.h"

namespace quav {

std::array<SysxSlot, SYSX_SLOT_COUNT> sysx_slots;

void EmptySlots() {
  for (SysxSlot& s : sysx_slots) s = SysxSlot{};
}

void FreeSlotData(SysxSlot& slot) {
  if (slot.data != NULL_HANDLE) FreeHandle(slot.data);
  slot.data = NULL_HANDLE;
  slot.byte_count = 0;
}

void FreeSlots() {
  for (SysxSlot& s : sysx_slots) {
    FreeSlotData(s);
    FreeString(&s.name);
  }
  EmptySlots();
}

}  // namespace quav
