// heapmem: the handle heap that holds all song data.
//
// One arena of paragraphs (16-byte units). Callers hold a 16-bit Handle and
// ask for the block's current address when they need it: blocks move when the
// heap compacts, so an address from HandlePtr is valid only until the next
// call that can move blocks (any allocation, resize or compaction). A lock
// count pins a block in place. Sizes passed in are bytes, rounded up to whole
// paragraphs. Paragraph numbers are 32-bit so the arena may exceed 1 MiB;
// a block's data is at most 0xFFFF paragraphs.
//
// Foreground only. Interrupt-time code never calls the heap; it uses the
// addresses of blocks the foreground has locked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quav {

using Handle = int16_t;
constexpr Handle NULL_HANDLE = -1;
constexpr int HANDLE_COUNT = 512;
constexpr uint32_t PARAGRAPH = 16;

// Creates the arena. The system's "largest free block" is the configured
// arena size (QUAV_HEAP_KB, see HeapConfiguredParagraphs). Returns 1 / 0.
int HeapInit(uint32_t min_paragraphs, uint32_t max_paragraphs, uint32_t reserve_paragraphs);
// Releases the arena (tests; the program never frees it).
void HeapShutdown();

Handle AllocHandle(uint32_t bytes);
int FreeHandle(Handle h);
int ResizeHandle(Handle h, uint32_t bytes);
void* HandlePtr(Handle h);
void* LockHandle(Handle h);
int UnlockHandle(Handle h);
void* HeapAlloc(uint32_t bytes);
void HeapFree(void* address);
uint32_t HeapFreeBytes();
uint32_t HeapLargestFree(bool compact_first);
void CompactHeap();
int HeapGiveBack();
int HeapTakeBack();
int chkheap();

// Data size of a block in bytes (its paragraphs x 16); 0 for a bad handle.
uint32_t HandleSize(Handle h);

}  // namespace quav
