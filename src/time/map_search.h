// Lookup shared by the meter and tempo maps: both are arrays sorted by a
// 32-bit key (a measure number, a tick or a frame count) in which a position
// falls under the last entry whose key does not exceed it. Foreground and
// interrupt time (no heap calls, no state).
#pragma once

#include <cstdint>

namespace quav {

// Index of the last of entries[0..count-1] whose key(entry) <= key; 0 when
// even the first entry's key is larger; count must be at least 1. A key at or
// beyond the last entry's key answers the last index without a search. With
// equal keys (a damaged map) the last of them wins.
template <typename Entry, typename KeyOf>
int LastIndexAtOrBefore(const Entry* entries, int count, uint32_t key, KeyOf key_of) {
  int last = count - 1;
  if (key >= key_of(entries[last])) return last;
  // Invariant: key_of(entries[lo]) <= key or lo == 0; key_of(entries[hi]) > key.
  int lo = 0;
  int hi = last;
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (key_of(entries[mid]) <= key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace quav
