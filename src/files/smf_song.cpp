// The MIDI file side's view of the song's key signature (song/keysig.h) and
// system-exclusive slots (song/sysx_slots.h).
#include "files/smf_song.h"

#include <cstring>

#include "song/heapmem.h"
#include "song/keysig.h"
#include "song/sysx_slots.h"

namespace quav {

static_assert(SONG_SLOT_COUNT == SYSX_SLOT_COUNT);

void SongSetKeySignature(int k) { SetKeySignature(k); }

int SongKeySignature() { return key_signature; }

void SongClearSlots() { FreeSlots(); }

int SongSetSlot(int n, const uint8_t* bytes, uint32_t count) {
  if (n < 0 || n >= SYSX_SLOT_COUNT) return 0;
  SysxSlot& slot = sysx_slots[static_cast<size_t>(n)];
  FreeSlotData(slot);
  if (count == 0) return 1;
  if (count > 0xFFFF) return 0;  // a slot counts its bytes in 16 bits
  Handle h = AllocHandle(count);
  if (h == NULL_HANDLE) return 0;
  std::memcpy(HandlePtr(h), bytes, count);
  slot.data = h;
  slot.byte_count = static_cast<uint16_t>(count);
  return 1;
}

const uint8_t* SongSlotBytes(int n, uint32_t* count) {
  *count = 0;
  if (n < 0 || n >= SYSX_SLOT_COUNT) return nullptr;
  const SysxSlot& slot = sysx_slots[static_cast<size_t>(n)];
  if (!slot.byte_count) return nullptr;
  *count = slot.byte_count;
  return static_cast<const uint8_t*>(HandlePtr(slot.data));
}

}  // namespace quav
