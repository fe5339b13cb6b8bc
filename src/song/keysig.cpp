#include "song/keysig.h"

#include "song/status_hook.h"

namespace quav {

uint8_t key_signature = 0;
bool use_flats = false;

namespace {
// Db, Eb, F, Gb, Ab and Bb are spelled with flats.
constexpr bool FLAT_KEYS[12] = {false, true, false, true, false, true,
                                true,  false, true, false, true, false};
}  // namespace

void SetKeySignature(int k) {
  if (k < 0 || k > 11) return;
  key_signature = static_cast<uint8_t>(k);
  use_flats = FLAT_KEYS[k];
  RefreshStatus(STATUS_KEY);
}

}  // namespace quav
