/*
 * Serves one resizable block from a single anonymous mapping that covers the whole region and its
 * guard. MemAllocBlock makes the mapping and MemFreeBlock removes it; between them MemResizeBlock
 * changes only page access and the recorded size, so the block never moves. All state sits in one
 * static Region, and calls that fail with 0 leave their errno there for MemLastErrorText.
 */
#include "platform/memblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quav {
namespace {

constexpr unsigned long long DEFAULT_KB = 65536;
constexpr unsigned long long MAX_KB = 4194240;  // 4 GiB - 64 KiB

struct Region {
  unsigned char* base = nullptr;  // mapping of the whole region
  uint32_t paragraphs = 0;        // size of the region
  uint32_t block = 0;             // paragraphs of the block that is out; 0 = none out
  // Kept apart from block because a resize to 0 paragraphs succeeds and the block is then still
  // out.
  bool out = false;
  int last_errno = 0;
  bool refuse_growth = false;
};

Region region;

// QUAV_HEAP_KB as paragraphs; an unset, empty or malformed value gives the default.
uint32_t ConfiguredParagraphs() {
  unsigned long long kb = DEFAULT_KB;
  if (const char* text = std::getenv("QUAV_HEAP_KB"); text && *text) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    // errno was cleared first because strtoull sets it only on failure. It also accepts a minus
    // sign and wraps the value, so "-1" would otherwise read as a huge size.
    if (errno == 0 && *end == '\0' && text[0] != '-') kb = v;
  }
  if (kb > MAX_KB) kb = MAX_KB;
  // One KiB is 64 paragraphs; the clamp above keeps the product within 32 bits (at most
  // 268431360).
  return static_cast<uint32_t>(kb * 64);
}

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// With 4096-byte pages, 5000 goes up to 8192 here and down to 4096 in PageDown.
size_t PageUp(size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }
size_t PageDown(size_t bytes) { return bytes / PageSize() * PageSize(); }

int Fail(int err) {
  region.last_errno = err;
  return 0;
}

}  // namespace

uint32_t MemLargestFreeBlock() {
  if (!region.out) return ConfiguredParagraphs();
  return region.paragraphs - region.block;
}

uint32_t MemAllocBlock(uint32_t paragraphs) {
  if (region.out) return static_cast<uint32_t>(Fail(ENOMEM));
  uint32_t total = ConfiguredParagraphs();
  if (paragraphs == 0 || paragraphs > total) return static_cast<uint32_t>(Fail(ENOMEM));
  // Widened before multiplying: with the largest region, the guard takes the byte count past 32
  // bits.
  size_t bytes = (static_cast<size_t>(total) + MEM_GUARD_PARAGRAPHS) * 16;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) return static_cast<uint32_t>(Fail(errno));
  region.base = static_cast<unsigned char*>(p);
  // Remembered for the block's lifetime, so a later change of QUAV_HEAP_KB cannot alter the limits
  // or the length to unmap.
  region.paragraphs = total;
  region.block = paragraphs;
  region.out = true;
  return MEM_FIRST_PARAGRAPH;
}

int MemResizeBlock(uint32_t segment, uint32_t paragraphs) {
  if (!region.out || segment != MEM_FIRST_PARAGRAPH) return Fail(EINVAL);
  if (paragraphs > region.paragraphs) return Fail(ENOMEM);
  size_t old_end = static_cast<size_t>(region.block) * 16;
  size_t new_end = static_cast<size_t>(paragraphs) * 16;
  if (paragraphs < region.block) {
    // Whole pages above the new end go back to the system: their contents are
    // dropped and any later access faults.
    size_t from = PageUp(new_end), to = PageUp(old_end);
    // Nothing to give back when both ends round up to the same page. From 1024 to 300 paragraphs
    // with 4096-byte pages, bytes 8192 to 16384 go, and the page holding the new end stays usable.
    if (to > from) {
      if (madvise(region.base + from, to - from, MADV_DONTNEED) != 0 ||
          mprotect(region.base + from, to - from, PROT_NONE) != 0)
        return Fail(errno);
    }
  } else if (paragraphs > region.block) {
    if (region.refuse_growth) return Fail(ENOMEM);
    // mprotect needs a page-aligned start, so the range begins with the page that holds the old
    // end, even if that page is already accessible.
    size_t from = PageDown(old_end), to = PageUp(new_end);
    if (mprotect(region.base + from, to - from, PROT_READ | PROT_WRITE) != 0) return Fail(errno);
  }
  region.block = paragraphs;
  return 1;
}

int MemFreeBlock(uint32_t segment) {
  if (!region.out || segment != MEM_FIRST_PARAGRAPH) return Fail(EINVAL);
  munmap(region.base, (static_cast<size_t>(region.paragraphs) + MEM_GUARD_PARAGRAPHS) * 16);
  region.base = nullptr;
  region.paragraphs = 0;
  region.block = 0;
  region.out = false;
  return 1;
}

void* MemParagraphAddress(uint32_t paragraph) {
  if (!region.out || paragraph < MEM_FIRST_PARAGRAPH ||
      paragraph - MEM_FIRST_PARAGRAPH > region.paragraphs + MEM_GUARD_PARAGRAPHS)
    return nullptr;
  return region.base + static_cast<size_t>(paragraph - MEM_FIRST_PARAGRAPH) * 16;
}

uint32_t MemRegionEnd() {
  return region.out ? MEM_FIRST_PARAGRAPH + region.paragraphs + MEM_GUARD_PARAGRAPHS : MEM_FIRST_PARAGRAPH;
}

const char* MemLastErrorText() { return std::strerror(region.last_errno); }

void MemRefuseGrowth(bool refuse) { region.refuse_growth = refuse; }

}  // namespace quav
