// memblock: the system's memory-block service, as the handle heap sees it.
//
// The machine's free memory is one region of the configured size
// (QUAV_HEAP_KB KiB, default 65536; values above 4194240 are clamped so byte
// counts of the whole region stay 32-bit). Memory is counted in paragraphs of
// 16 bytes and addressed by 32-bit paragraph numbers; the region starts at
// paragraph MEM_FIRST_PARAGRAPH, so 0 never names memory. The service hands
// out one block at a time, from the start of the region: the heap's arena.
// Shrinking a block makes the memory above its new end inaccessible (a stray
// access faults); growing it back makes it usable again, with undefined
// contents.
//
// Foreground only.
#pragma once

#include <cstdint>

namespace quav {

constexpr uint32_t MEM_FIRST_PARAGRAPH = 0x1000;

// Paragraphs an allocation could get now (the whole region when no block is
// out, otherwise what lies above the block).
uint32_t MemLargestFreeBlock();

// Allocates a block of n paragraphs; returns its first paragraph, or 0 when
// the request cannot be met (see MemLastErrorText).
uint32_t MemAllocBlock(uint32_t paragraphs);

// Shrinks or grows the block starting at segment to n paragraphs in place.
// Returns 1, or 0 with the block unchanged.
int MemResizeBlock(uint32_t segment, uint32_t paragraphs);

// Returns the block to the system. Returns 1, or 0 for an unknown segment.
int MemFreeBlock(uint32_t segment);

// Address of a paragraph of the region; nullptr when no block is out or the
// paragraph lies outside the region.
void* MemParagraphAddress(uint32_t paragraph);

// Above the region lie MEM_GUARD_PARAGRAPHS that the system keeps for itself
// and never hands out, so that a write past the end of a block that fills
// the region lands in memory a checksum can watch.
constexpr uint32_t MEM_GUARD_PARAGRAPHS = 8000;

// The paragraph after the guard (MEM_FIRST_PARAGRAPH when no block is out).
// Memory between a block's end and here stays readable while the block is
// out, except what a shrink gave back.
uint32_t MemRegionEnd();

// The system's text for the last failure of this service.
const char* MemLastErrorText();

// Fault injection for tests: while set, every request to grow a block is
// refused as if the memory had been taken meanwhile.
void MemRefuseGrowth(bool refuse);

}  // namespace quav
