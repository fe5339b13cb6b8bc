/*
 * Passes bank numbers from one writer to one reader without a lock: each side stores only its own
 * index, and ClearBankQueue acts as the reader.
 */
#include "midi/bank_queue.h"

#include <atomic>

namespace quav {

namespace {

uint8_t banks[BANK_QUEUE_SIZE];
// Free-running counters; write - read is the number queued.
std::atomic<uint32_t> write_index{0};
std::atomic<uint32_t> read_index{0};

}  // namespace

bool PutQueuedBank(uint8_t bank) {
  uint32_t w = write_index.load(std::memory_order_relaxed);
  if (w - read_index.load(std::memory_order_acquire) >= BANK_QUEUE_SIZE) return false;
  // The bank is in place before the release store shows it. As 16 divides 2^32, slots stay in step
  // when the counters wrap.
  banks[w % BANK_QUEUE_SIZE] = bank;
  write_index.store(w + 1, std::memory_order_release);
  return true;
}

int TakeQueuedBank() {
  uint32_t r = read_index.load(std::memory_order_relaxed);
  if (r == write_index.load(std::memory_order_acquire)) return -1;
  int bank = banks[r % BANK_QUEUE_SIZE];
  read_index.store(r + 1, std::memory_order_release);
  return bank;
}

void ClearBankQueue() { read_index.store(write_index.load()); }

}  // namespace quav
