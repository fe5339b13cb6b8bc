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

// Creates the arena from the system's largest free memory block (on Linux the
// configured size, QUAV_HEAP_KB, see platform/memblock.h) less the reserve,
// at most max_paragraphs (UINT32_MAX for no limit). Returns 1 / 0; 0 also when
// an arena already exists.
int HeapInit(uint32_t min_paragraphs, uint32_t max_paragraphs, uint32_t reserve_paragraphs);
// Releases the arena (tests; the program never frees it).
void HeapShutdown();

// New unlocked block (first fit, compacting once if nothing fits); -1 when
// out of memory (not reported) or out of handles (reported). 0 bytes gives a
// valid handle to a block with no data.
Handle AllocHandle(uint32_t bytes);
// Frees a block, locked or not. Misuse (-1, a freed handle) is reported as an
// internal error and gives 0.
int FreeHandle(Handle h);
// Keeps the contents up to the smaller size. Growth takes the free block
// right after this one when it can (no copy); otherwise the block moves,
// unless it is locked. On 0 the block is as it was. Shrinking a non-empty
// block to 0 bytes shows a warning box but succeeds.
int ResizeHandle(Handle h, uint32_t bytes);
// Current address of the data; nullptr (reported) for a bad handle.
void* HandlePtr(Handle h);
// Pins the block and returns its address; at most 127 locks deep.
void* LockHandle(Handle h);
// 0 (reported) when the block is not locked; the count never goes below 0.
int UnlockHandle(Handle h);
// A locked block for code that keeps plain addresses; nullptr when out of memory.
void* HeapAlloc(uint32_t bytes);
void HeapFree(void* address);
uint32_t HeapFreeBytes();
uint32_t HeapLargestFree(bool compact_first);
// Packs unlocked blocks towards the bottom, in order; locked blocks stay.
void CompactHeap();
// Around the shell: compacts and hands the free top of the arena to the
// system; nothing can be allocated there until HeapTakeBack. 1, or 0 when the
// system refused (reported).
int HeapGiveBack();
// 1, or 0 after the error box when the memory could not be had back; the
// arena then stays smaller but consistent.
int HeapTakeBack();
// Consistency check of the handle table, the chain of blocks and the memory
// just above the arena; 1 when no fault was found (faults are reported).
int chkheap();

// Data size of a block in bytes (its paragraphs x 16); 0 for a bad handle.
uint32_t HandleSize(Handle h);

// Largest data size of one block, in paragraphs; bigger requests fail.
constexpr uint32_t MAX_BLOCK_PARAGRAPHS = 0xFFFF;

// Debug aid for tests of every module that keeps heap data. While on, every
// AllocHandle and every ResizeHandle first compacts the heap, so blocks move
// far more often than in normal use: code that keeps an address from
// HandlePtr across such a call then reads poisoned or foreign memory and
// fails its test instead of passing by luck. Builds with QUAV_HEAP_DEBUG
// (all test builds) also fill freed blocks, cut-off tails and the old places
// of moved blocks with HEAP_POISON bytes. The switch stays set across
// HeapInit and HeapShutdown. Typical use in a fixture:
//   HeapInit(250, 4096, 0); HeapSetCompactEveryAlloc(true);
//   ... test ...
//   HeapSetCompactEveryAlloc(false); HeapShutdown();
void HeapSetCompactEveryAlloc(bool on);
constexpr unsigned char HEAP_POISON = 0xDB;

// Bytes copied by block moves (compaction and moving resizes) since
// HeapInit; for benchmarks.
uint64_t HeapBytesMoved();

// Number of blocks on the free list; for tests and diagnostics.
int HeapFreeBlockCount();
// Paragraphs in the arena now (less while memory is given back).
uint32_t HeapArenaParagraphs();
// Paragraph number of a block's header; 0 for a bad handle.
uint32_t HandleParagraph(Handle h);

// The memory map (the Alt-D diagnostic of ui/memmap.h): one line per block
// in address order, "Handle h: para/hex, n pars/bytes, locks" for a used
// block and the same without handle and locks for a free one. Lines have no
// newline.
using HeapOutputFn = void (*)(const char* line);
void WriteHeapMap(HeapOutputFn out);

}  // namespace quav
