#include "files/smf_song.h"

#include <array>
#include <cstddef>
#include <new>
#include <vector>

namespace quav {

namespace {

int key_signature = 0;
std::array<std::vector<uint8_t>, SONG_SLOT_COUNT> slots;

}  // namespace

void SongSetKeySignature(int k) {
  if (k >= 0 && k <= 11) key_signature = k;
}

int SongKeySignature() { return key_signature; }

void SongClearSlots() {
  for (auto& s : slots) std::vector<uint8_t>().swap(s);
}

int SongSetSlot(int n, const uint8_t* bytes, uint32_t count) {
  if (n < 0 || n >= SONG_SLOT_COUNT) return 0;
  auto& s = slots[static_cast<std::size_t>(n)];
  try {
    s.assign(bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    std::vector<uint8_t>().swap(s);
    return 0;
  }
  return 1;
}

const uint8_t* SongSlotBytes(int n, uint32_t* count) {
  *count = 0;
  if (n < 0 || n >= SONG_SLOT_COUNT || slots[static_cast<std::size_t>(n)].empty()) return nullptr;
  const auto& s = slots[static_cast<std::size_t>(n)];
  *count = static_cast<uint32_t>(s.size());
  return s.data();
}

}  // namespace quav
