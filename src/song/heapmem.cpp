#include "song/heapmem.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/memblock.h"
#include "platform/report.h"

#define HEAP_ERROR(message) InternalError("heapmem", __LINE__, message)

namespace quav {
namespace {

// The header paragraph in front of every block's data.
struct Header {
  uint32_t next;  // free blocks: paragraph of the next free block, 0 = end of list
  uint16_t size;  // data paragraphs after this header
  int8_t locks;   // the block may not move while this is above 0
  uint8_t unused[9];
};
static_assert(sizeof(Header) == PARAGRAPH, "a block header is one paragraph");

// Paragraphs spanned by the largest block, header included.
constexpr uint32_t CHUNK = MAX_BLOCK_PARAGRAPHS + 1;
// Bytes above the arena summed by the consistency check (32000 words).
constexpr uint32_t HIMEM_PARAGRAPHS = 32000 * 4 / PARAGRAPH;

struct Heap {
  unsigned char* mem = nullptr;  // address of heap_base
  uint32_t heap_base = 0;
  uint32_t heap_paragraphs = 0;
  uint32_t arena_top = 0;  // end of the arena as created
  uint32_t free_head = 0;
  std::array<uint32_t, HANDLE_COUNT> handles{};
  int handles_used = 0;

  uint32_t himem_sum = 0;
  bool himem_taken = false;
  bool checking = false;

  uint32_t given_back = 0;  // first paragraph handed to the system, 0 = none
  uint32_t given_back_end = 0;

  bool compact_every_alloc = false;
  uint64_t bytes_moved = 0;
};

Heap heap;

uint32_t End() { return heap.heap_base + heap.heap_paragraphs; }

unsigned char* Addr(uint32_t paragraph) {
  return heap.mem + static_cast<size_t>(paragraph - heap.heap_base) * PARAGRAPH;
}
Header* H(uint32_t paragraph) { return reinterpret_cast<Header*>(Addr(paragraph)); }
unsigned char* Data(uint32_t block) { return Addr(block + 1); }

void Poison([[maybe_unused]] unsigned char* p, [[maybe_unused]] size_t bytes) {
#ifdef QUAV_HEAP_DEBUG
  std::memset(p, HEAP_POISON, bytes);
#endif
}

uint64_t ParagraphsFor(uint32_t bytes) { return (uint64_t{bytes} + PARAGRAPH - 1) / PARAGRAPH; }

// The block of h, or 0 after reporting why there is none.
uint32_t BlockOf(Handle h) {
  if (h == NULL_HANDLE) {
    HEAP_ERROR("Attempt to use null handle");
    return 0;
  }
  if (h < 0 || h >= HANDLE_COUNT) {
    char text[40];
    std::snprintf(text, sizeof text, "Bad handle %d", h);
    HEAP_ERROR(text);
    return 0;
  }
  uint32_t b = heap.handles[static_cast<size_t>(h)];
  if (b == 0) HEAP_ERROR("Attempt to access null segment");
  return b;
}

// The block of h without reporting; 0 for a bad or free handle.
uint32_t QuietBlockOf(Handle h) {
  if (h < 0 || h >= HANDLE_COUNT) return 0;
  return heap.handles[static_cast<size_t>(h)];
}

void WriteFreeHeader(uint32_t at, uint32_t size, uint32_t next) {
  Header* hd = H(at);
  hd->size = static_cast<uint16_t>(size);
  hd->next = next;
  hd->locks = 0;
}

// Covers [start, end) with free blocks, each as large as a header allows, and
// appends them to the free list after tail (0: the list is empty).
void AppendFreeRun(uint32_t start, uint32_t end, uint32_t& tail) {
  while (start < end) {
    uint32_t span = std::min(end - start, CHUNK);
    WriteFreeHeader(start, span - 1, 0);
    if (tail)
      H(tail)->next = start;
    else
      heap.free_head = start;
    tail = start;
    start += span;
  }
}

// a and its successor on the free list are adjacent: merge them, or where
// one header cannot hold both, move the boundary up so that a is as large
// as allowed.
void Coalesce(uint32_t a) {
  Header* ha = H(a);
  Header* hb = H(ha->next);
  uint32_t total = ha->size + 1u + hb->size;
  uint32_t after = hb->next;
  if (total <= MAX_BLOCK_PARAGRAPHS) {
    ha->size = static_cast<uint16_t>(total);
    ha->next = after;
    return;
  }
  if (ha->size == MAX_BLOCK_PARAGRAPHS) return;
  ha->size = MAX_BLOCK_PARAGRAPHS;
  ha->next = a + CHUNK;
  WriteFreeHeader(a + CHUNK, total - CHUNK, after);
}

bool Adjacent(uint32_t a, uint32_t b) { return a + H(a)->size + 1u == b; }

// Puts block b (its size set) on the free list at its address position and
// merges it with free neighbours.
void ReleaseBlock(uint32_t b) {
  uint32_t prev = 0, f = heap.free_head;
  while (f && f < b) {
    prev = f;
    f = H(f)->next;
  }
  H(b)->next = f;
  H(b)->locks = 0;
  if (prev)
    H(prev)->next = b;
  else
    heap.free_head = b;
  if (f && Adjacent(b, f)) Coalesce(b);
  if (prev && Adjacent(prev, b)) Coalesce(prev);
}

// First fit: carves a block of p data paragraphs from the lowest free block
// that holds it; returns its paragraph or 0.
uint32_t AllocB(uint32_t p) {
  uint32_t prev = 0, f = heap.free_head;
  while (f && H(f)->size < p) {
    prev = f;
    f = H(f)->next;
  }
  if (!f) return 0;
  Header* hf = H(f);
  uint32_t next = hf->next;
  if (hf->size > p) {
    uint32_t rest = f + p + 1;
    WriteFreeHeader(rest, hf->size - p - 1u, next);
    next = rest;
    hf->size = static_cast<uint16_t>(p);
  }
  if (prev)
    H(prev)->next = next;
  else
    heap.free_head = next;
  hf->next = 0;
  hf->locks = 0;
  return f;
}

// allocB, once more after a compaction, and the range check of the result.
uint32_t NewBlock(uint32_t p) {
  uint32_t b = AllocB(p);
  if (!b) {
    CompactHeap();
    b = AllocB(p);
  }
  if (!b) return 0;
  if (b < heap.heap_base || b + p + 1 > End()) {
    HEAP_ERROR("bad allocB()");
    return 0;
  }
  return b;
}

// Cuts n paragraphs off the end of block b and frees them.
void ShrinkBlock(uint32_t b, uint32_t n) {
  Header* hb = H(b);
  if (n > hb->size) {
    HEAP_ERROR("Excessive shrink");
    return;
  }
  if (n == hb->size) ShowErrorBox("shrinkBlock()", "warning: Total shrink");
  if (n == 0) return;
  hb->size = static_cast<uint16_t>(hb->size - n);
  uint32_t tail = b + hb->size + 1;
  Poison(Data(tail), static_cast<size_t>(n - 1) * PARAGRAPH);
  WriteFreeHeader(tail, n - 1, 0);
  ReleaseBlock(tail);
}

// Used handles in ascending address order of their blocks; returns the count.
int SortedHandles(std::array<int16_t, HANDLE_COUNT>& order) {
  int n = 0;
  for (int i = 0; i < heap.handles_used; ++i)
    if (heap.handles[static_cast<size_t>(i)]) order[static_cast<size_t>(n++)] = static_cast<int16_t>(i);
  std::sort(order.begin(), order.begin() + n, [](int16_t a, int16_t b) {
    return heap.handles[static_cast<size_t>(a)] < heap.handles[static_cast<size_t>(b)];
  });
  return n;
}


}  // namespace

int HeapInit(uint32_t min_paragraphs, uint32_t max_paragraphs, uint32_t reserve_paragraphs) {
  if (heap.mem) return 0;
  uint64_t largest = MemLargestFreeBlock();
  if (largest < uint64_t{reserve_paragraphs} + min_paragraphs) return 0;
  uint64_t size = largest - reserve_paragraphs;
  if (max_paragraphs < size) size = max_paragraphs;
  if (size == 0) return 0;
  uint32_t base = MemAllocBlock(static_cast<uint32_t>(size));
  if (!base) return 0;
  bool compact_every_alloc = heap.compact_every_alloc;
  heap = Heap{};
  heap.compact_every_alloc = compact_every_alloc;
  heap.mem = static_cast<unsigned char*>(MemParagraphAddress(base));
  heap.heap_base = base;
  heap.heap_paragraphs = static_cast<uint32_t>(size);
  heap.arena_top = End();
  uint32_t tail = 0;
  AppendFreeRun(base, End(), tail);
  return 1;
}

void HeapShutdown() {
  if (heap.mem) MemFreeBlock(heap.heap_base);
  bool compact_every_alloc = heap.compact_every_alloc;
  heap = Heap{};
  heap.compact_every_alloc = compact_every_alloc;
}

Handle AllocHandle(uint32_t bytes) {
  int h = 0;
  while (h < HANDLE_COUNT && heap.handles[static_cast<size_t>(h)]) ++h;
  if (h == HANDLE_COUNT) {
    HEAP_ERROR("Out of handles");
    return NULL_HANDLE;
  }
  uint64_t p = ParagraphsFor(bytes);
  if (p > MAX_BLOCK_PARAGRAPHS) return NULL_HANDLE;
  if (heap.compact_every_alloc) CompactHeap();
  uint32_t b = NewBlock(static_cast<uint32_t>(p));
  if (!b) return NULL_HANDLE;
  heap.handles[static_cast<size_t>(h)] = b;
  if (h >= heap.handles_used) heap.handles_used = h + 1;
  return static_cast<Handle>(h);
}

int FreeHandle(Handle h) {
  uint32_t b = BlockOf(h);
  if (!b) return 0;
  Poison(Data(b), size_t{H(b)->size} * PARAGRAPH);
  ReleaseBlock(b);
  heap.handles[static_cast<size_t>(h)] = 0;
  return 1;
}

int ResizeHandle(Handle h, uint32_t bytes) {
  if (!BlockOf(h)) return 0;
  uint64_t p = ParagraphsFor(bytes);
  if (heap.compact_every_alloc) CompactHeap();
  uint32_t b = heap.handles[static_cast<size_t>(h)];
  uint32_t cur = H(b)->size;
  if (p < cur) {
    ShrinkBlock(b, cur - static_cast<uint32_t>(p));
    return 1;
  }
  if (p == cur) return 1;
  if (p > MAX_BLOCK_PARAGRAPHS || !heap.free_head) return 0;

  // Grow into the free block right after this one, without copying.
  uint32_t need = static_cast<uint32_t>(p) - cur;
  uint32_t n = b + cur + 1;
  uint32_t prev = 0, f = heap.free_head;
  while (f && f < n) {
    prev = f;
    f = H(f)->next;
  }
  if (f == n && H(n)->size + 1u >= need) {
    uint32_t n_size = H(n)->size;
    uint32_t next = H(n)->next;
    if (n_size + 1u > need) {
      WriteFreeHeader(n + need, n_size - need, next);
      next = n + need;
    }
    if (prev)
      H(prev)->next = next;
    else
      heap.free_head = next;
    H(b)->size = static_cast<uint16_t>(p);
    return 1;
  }

  // Otherwise move it, unless it is pinned.
  if (H(b)->locks > 0) return 0;
  uint32_t nb = NewBlock(static_cast<uint32_t>(p));
  if (!nb) return 0;
  b = heap.handles[static_cast<size_t>(h)];  // the compaction may have moved it
  size_t copy = size_t{cur} * PARAGRAPH;
  std::memcpy(Data(nb), Data(b), copy);
  heap.bytes_moved += copy;
  Poison(Data(b), copy);
  ReleaseBlock(b);
  heap.handles[static_cast<size_t>(h)] = nb;
  return 1;
}

void* HandlePtr(Handle h) {
  uint32_t b = BlockOf(h);
  return b ? Data(b) : nullptr;
}

void* LockHandle(Handle h) {
  uint32_t b = BlockOf(h);
  if (!b) return nullptr;
  Header* hb = H(b);
  if (hb->locks == INT8_MAX) {
    HEAP_ERROR("Too many locks");
    return nullptr;
  }
  ++hb->locks;
  return Data(b);
}

int UnlockHandle(Handle h) {
  uint32_t b = BlockOf(h);
  if (!b) return 0;
  Header* hb = H(b);
  if (hb->locks <= 0) {
    // A count below zero would leave the next lock without effect.
    HEAP_ERROR("Unlock of unlocked block");
    return 0;
  }
  --hb->locks;
  return 1;
}

void* HeapAlloc(uint32_t bytes) {
  Handle h = AllocHandle(bytes);
  return h == NULL_HANDLE ? nullptr : LockHandle(h);
}

void HeapFree(void* address) {
  for (int i = 0; i < heap.handles_used; ++i) {
    uint32_t b = heap.handles[static_cast<size_t>(i)];
    if (b && Data(b) == address) {
      FreeHandle(static_cast<Handle>(i));
      return;
    }
  }
  HEAP_ERROR("Bad free");
}

uint32_t HeapFreeBytes() {
  uint32_t paragraphs = 0;
  for (uint32_t f = heap.free_head; f; f = H(f)->next) paragraphs += H(f)->size;
  return paragraphs * PARAGRAPH;
}

uint32_t HeapLargestFree(bool compact_first) {
  if (compact_first) CompactHeap();
  uint32_t largest = 0;
  for (uint32_t f = heap.free_head; f; f = H(f)->next) largest = std::max<uint32_t>(largest, H(f)->size);
  return largest * PARAGRAPH;
}

void CompactHeap() {
  if (!heap.free_head) return;
  std::array<int16_t, HANDLE_COUNT> order;
  int count = SortedHandles(order);
  heap.free_head = 0;
  uint32_t tail = 0;
  uint32_t cursor = heap.heap_base;
  for (int i = 0; i < count; ++i) {
    size_t h = static_cast<size_t>(order[static_cast<size_t>(i)]);
    uint32_t b = heap.handles[h];
    uint32_t span = H(b)->size + 1u;
    if (b > cursor) {
      if (H(b)->locks > 0) {
        AppendFreeRun(cursor, b, tail);
      } else {
        std::memmove(Addr(cursor), Addr(b), size_t{span} * PARAGRAPH);
        heap.bytes_moved += size_t{span} * PARAGRAPH;
        uint32_t stale = std::max(b, cursor + span);
        Poison(Addr(stale), size_t{b + span - stale} * PARAGRAPH);
        heap.handles[h] = cursor;
        b = cursor;
      }
    }
    cursor = b + span;
  }
  if (cursor < End()) AppendFreeRun(cursor, End(), tail);
}

int HeapGiveBack() {
  if (!heap.mem || heap.given_back) return 1;
  CompactHeap();
  // Find the run of adjacent free blocks that ends the arena.
  uint32_t run = 0, before_run = 0, prev = 0;
  for (uint32_t f = heap.free_head; f; prev = f, f = H(f)->next) {
    if (!prev || !Adjacent(prev, f)) {
      run = f;
      before_run = prev;
    }
  }
  if (!prev || !Adjacent(prev, End())) return 1;
  uint32_t kept = run - heap.heap_base;
  if (!MemResizeBlock(heap.heap_base, kept)) {
    HEAP_ERROR("");
    return 0;
  }
  // The given-back memory leaves the free list so that nothing is placed
  // there while it belongs to the system.
  if (before_run)
    H(before_run)->next = 0;
  else
    heap.free_head = 0;
  heap.given_back = run;
  heap.given_back_end = End();
  heap.heap_paragraphs = kept;
  return 1;
}

int HeapTakeBack() {
  if (!heap.given_back) return 1;
  uint32_t start = heap.given_back, end = heap.given_back_end;
  heap.given_back = 0;
  heap.given_back_end = 0;
  if (!MemResizeBlock(heap.heap_base, end - heap.heap_base)) {
    // The arena stays at its shrunk size.
    ShowErrorBox("Unable to un-compress heap", MemLastErrorText());
    return 0;
  }
  heap.heap_paragraphs = end - heap.heap_base;
  uint32_t tail = 0;
  for (uint32_t f = heap.free_head; f; f = H(f)->next) tail = f;
  uint32_t old_tail = tail;
  AppendFreeRun(start, end, tail);
  if (old_tail && Adjacent(old_tail, start)) Coalesce(old_tail);
  return 1;
}

int chkheap() {
  if (heap.checking) return 1;
  heap.checking = true;
  bool ok = true;
  for (int i = 0; i < heap.handles_used; ++i) {
    uint32_t b = heap.handles[static_cast<size_t>(i)];
    if (!b) continue;
    if (b < heap.heap_base) {
      HEAP_ERROR("chkheap");
      ok = false;
    } else if (b >= End() || b + H(b)->size + 1u > End()) {
      char text[64];
      std::snprintf(text, sizeof text, "chkheap handle %d seg %u out of range", i, b);
      HEAP_ERROR(text);
      ok = false;
    }
  }

  uint32_t walk = heap.heap_base;
  while (walk < End()) walk += H(walk)->size + 1u;
  if (walk != End()) {
    HEAP_ERROR("contiguity test failed");
    ok = false;
  }

  // Memory just above the arena belongs to nobody; a change means something
  // wrote past the end of the last block.
  if (heap.mem) {
    uint32_t from = heap.arena_top;
    uint32_t to = std::min(from + HIMEM_PARAGRAPHS, MemRegionEnd());
    const unsigned char* p = static_cast<const unsigned char*>(MemParagraphAddress(from));
    uint32_t sum = 0;
    for (size_t i = 0; p && i < size_t{to - from} * PARAGRAPH; i += 4) {
      uint32_t word;
      std::memcpy(&word, p + i, 4);
      sum += word;
    }
    if (heap.himem_taken && sum != heap.himem_sum) {
      HEAP_ERROR("HiMem checksum changed");
      ok = false;
    }
    heap.himem_sum = sum;
    heap.himem_taken = true;
  }
  heap.checking = false;
  return ok ? 1 : 0;
}

uint32_t HandleSize(Handle h) {
  uint32_t b = QuietBlockOf(h);
  return b ? uint32_t{H(b)->size} * PARAGRAPH : 0;
}

void HeapSetCompactEveryAlloc(bool on) { heap.compact_every_alloc = on; }

uint64_t HeapBytesMoved() { return heap.bytes_moved; }

int HeapFreeBlockCount() {
  int n = 0;
  for (uint32_t f = heap.free_head; f; f = H(f)->next) ++n;
  return n;
}

uint32_t HeapArenaParagraphs() { return heap.heap_paragraphs; }

uint32_t HandleParagraph(Handle h) { return QuietBlockOf(h); }

void WriteHeapMap(HeapOutputFn out) {
  std::array<int16_t, HANDLE_COUNT> order;
  int count = SortedHandles(order);
  int next_used = 0;
  uint32_t f = heap.free_head;
  char line[96];
  while (f || next_used < count) {
    Handle h = next_used < count ? order[static_cast<size_t>(next_used)] : NULL_HANDLE;
    uint32_t b = h == NULL_HANDLE ? 0 : heap.handles[static_cast<size_t>(h)];
    if (f && (h == NULL_HANDLE || f < b)) {
      unsigned size = H(f)->size;
      std::snprintf(line, sizeof line, "            %5u/%4xh, %5u pars/%6lu bytes", f, f, size,
                    static_cast<unsigned long>(size * PARAGRAPH));
      f = H(f)->next;
    } else {
      unsigned size = H(b)->size;
      std::snprintf(line, sizeof line, "Handle %3u: %5u/%4xh, %5u pars/%6lu bytes, %d locks",
                    static_cast<unsigned>(h), b, b, size, static_cast<unsigned long>(size * PARAGRAPH),
                    H(b)->locks);
      ++next_used;
    }
    out(line);
  }
}

}  // namespace quav
