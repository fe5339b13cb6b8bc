/*
 * Exercises the handle-based heap through its public calls: allocation, resizing, locking,
 * compaction, giving memory back, error reports and the consistency check. The fixture starts a
 * small arena before a test and shuts it down after; its hooks collect reports in two
 * namespace-scope vectors that the tests compare with exact texts. A test that needs another arena
 * must call HeapShutdown before HeapInit, since a second init is refused while a heap is live.
 * Most expected numbers come from the block layout: sizes round up to 16-byte paragraphs and one
 * header paragraph is added, so 64 bytes occupy 5 paragraphs.
 */
#include "song/heapmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/memblock.h"
#include "platform/report.h"

namespace quav {
namespace {

constexpr uint32_t ARENA = 4096;  // paragraphs of the test arena: 64 KiB

std::vector<std::string> errors;  // internal errors, "module: message"
std::vector<std::string> boxes;   // error boxes, "line1|line2"

class Heap : public ::testing::Test {
 protected:
  void SetUp() override {
    // An inherited value would change the arena size that the paragraph arithmetic of the tests
    // relies on.
    unsetenv("QUAV_HEAP_KB");
    unsetenv("QUAV_DIAG_PASSWORD");
    errors.clear();
    boxes.clear();
    // The lambda captures nothing, which is why the vectors it fills live at namespace scope.
    SetInternalErrorHook([](const char* module, int, const char* message) {
      errors.push_back(std::string(module) + ": " + message);
    });
    SetErrorBoxHook([](const char* a, const char* b) { boxes.push_back(std::string(a) + "|" + b); });
    ASSERT_EQ(HeapInit(250, ARENA, 0), 1);
  }
  // Runs after a failed assertion too, so a test may leave the compaction and growth switches on
  // without affecting the next one. The hooks are removed after HeapShutdown, which keeps them in
  // place for anything reported during the shutdown.
  void TearDown() override {
    HeapSetCompactEveryAlloc(false);
    MemRefuseGrowth(false);
    HeapShutdown();
    unsetenv("QUAV_HEAP_KB");  // some tests size the arena: later heaps take the default
    SetInternalErrorHook(nullptr);
    SetErrorBoxHook(nullptr);
  }

  // Hands NULL_HANDLE back without touching memory, so callers can use a failed allocation as a
  // result or a loop end.
  static Handle Filled(uint32_t bytes, unsigned char seed) {
    Handle h = AllocHandle(bytes);
    if (h != NULL_HANDLE) Fill(h, bytes, seed);
    return h;
  }
  // Byte i becomes seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15. Data displaced by one
  // paragraph differs by 112 in each byte and is noticed; the pattern repeats after 256 bytes. The
  // address is fetched from the handle here because an earlier one may be stale.
  static void Fill(Handle h, uint32_t bytes, unsigned char seed) {
    auto* p = static_cast<unsigned char*>(HandlePtr(h));
    for (uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(seed + i * 7);
  }
  // The pattern depends on the offset from the block start alone, so a smaller count than was
  // filled checks the surviving prefix after a shrink or a move.
  static bool Holds(Handle h, uint32_t bytes, unsigned char seed) {
    auto* p = static_cast<unsigned char*>(HandlePtr(h));
    for (uint32_t i = 0; i < bytes; ++i)
      if (p[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
  }
};

TEST_F(Heap, SizesRoundUpToParagraphsAndZeroBytesGiveAHeaderOnlyBlock) {
  struct Case {
    uint32_t bytes;
    uint32_t size;
  };
  // The last case is the largest block, 65535 paragraphs. With its header it takes 65536, which is
  // why the arena here has 0x20000 paragraphs: the 16-byte neighbour must still fit behind it.
  for (Case c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{0xFFFF * 16, 0xFFFF * 16}}) {
    ASSERT_EQ(HeapInit(250, 0x20000, 0), 0) << "one arena only";
    HeapShutdown();
    ASSERT_EQ(HeapInit(250, 0x20000, 0), 1);
    Handle h = AllocHandle(c.bytes);
    Handle next = AllocHandle(16);
    ASSERT_NE(h, NULL_HANDLE) << c.bytes;
    EXPECT_EQ(HandleSize(h), c.size) << c.bytes;
    // The neighbour's position reveals the true extent of the block: 17 bytes round up to 2
    // paragraphs, plus the header makes a distance of 3.
    EXPECT_EQ(HandleParagraph(next), HandleParagraph(h) + c.size / 16 + 1) << c.bytes;
  }
  // One byte above the limit would need 65536 paragraphs. The second value is so large that adding
  // 15 to round it up in 32 bits would wrap to 14 and look like a tiny request.
  for (uint32_t too_big : {0xFFFFu * 16 + 1, 0xFFFFFFFFu}) EXPECT_EQ(AllocHandle(too_big), NULL_HANDLE);
  EXPECT_TRUE(errors.empty()) << "running out of memory is not an internal error";
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, InitFailsBelowTheMinimumOrWhenTheReserveTakesEverything) {
  HeapShutdown();
  setenv("QUAV_HEAP_KB", "3", 1);  // 192 paragraphs
  // The paragraph limit is at its maximum so that the environment variable decides the size; 192
  // is below the required 250.
  EXPECT_EQ(HeapInit(250, UINT32_MAX, 0), 0);
  setenv("QUAV_HEAP_KB", "1024", 1);
  // 1024 KB are 65536 paragraphs. This reserve leaves 249, one too few, and the next call leaves
  // exactly the minimum. A failed init leaves no heap behind, so no shutdown is needed between the
  // calls.
  EXPECT_EQ(HeapInit(250, UINT32_MAX, 1024 * 64 - 249), 0);
  ASSERT_EQ(HeapInit(250, UINT32_MAX, 1024 * 64 - 250), 1);
  EXPECT_EQ(HeapArenaParagraphs(), 250u);
}

TEST_F(Heap, The513thHandleIsRefusedAndFreedEntriesAreReused) {
  std::vector<Handle> all;
  // Zero-byte blocks cost one header paragraph apiece, so the handle table runs out long before
  // the 4096 paragraphs do.
  for (int i = 0; i < HANDLE_COUNT; ++i) all.push_back(AllocHandle(0));
  // Handles are given out in ascending order from 0, so 0 is a valid handle and must not be tested
  // for as null.
  for (int i = 0; i < HANDLE_COUNT; ++i) ASSERT_EQ(all[static_cast<size_t>(i)], i);
  EXPECT_EQ(AllocHandle(0), NULL_HANDLE);
  EXPECT_EQ(errors, std::vector<std::string>{"heapmem: Out of handles"});
  ASSERT_EQ(FreeHandle(300), 1);
  ASSERT_EQ(FreeHandle(7), 1);
  // Of the free entries 7 and 300 the lower one is taken.
  EXPECT_EQ(AllocHandle(32), 7);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, AllocationTakesTheLowestHoleThatFits) {
  Handle a = AllocHandle(64), b = AllocHandle(160), c = AllocHandle(64), d = AllocHandle(320);
  // Separates d from the free top; without it the freed d would merge upwards and there would be
  // no second hole.
  AllocHandle(16);
  FreeHandle(b);  // 10 paragraphs at the bottom
  FreeHandle(d);  // 20 paragraphs higher up
  // 300 bytes need 19 paragraphs. The lower hole offers 10, so the search goes on to the one that
  // d left, right behind c and its 5 paragraphs.
  Handle e = AllocHandle(300);
  EXPECT_EQ(HandleParagraph(e), HandleParagraph(c) + 5) << "too big for the lower hole";
  // Takes 7 paragraphs and a header from the 11 that b occupied. The 3 left over are a free header
  // and 2 usable paragraphs, just what g asks for.
  Handle f = AllocHandle(100);
  EXPECT_EQ(HandleParagraph(f), HandleParagraph(a) + 5) << "first fit";
  Handle g = AllocHandle(16 * 2);  // exactly what is left of the lower hole
  EXPECT_EQ(HandleParagraph(g), HandleParagraph(f) + 8);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, AdjacentFreesMergeInAnyOrder) {
  // The orders cover a merge with the block above, with the block below and, where 1 is freed
  // last, with both sides at once.
  const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {0, 2, 1}, {2, 0, 1}, {1, 2, 0}};
  for (const auto& order : orders) {
    HeapShutdown();
    ASSERT_EQ(HeapInit(250, ARENA, 0), 1);
    std::vector<Handle> h = {AllocHandle(48), AllocHandle(80), AllocHandle(16)};
    AllocHandle(0);  // keeps the run apart from the free top
    for (int i : order) ASSERT_EQ(FreeHandle(h[static_cast<size_t>(i)]), 1);
    // Headers inside the merged run become usable space and one remains: two freed blocks give 4 +
    // 6 - 1 = 9 paragraphs, three give 11.
    uint32_t run = 4 + 6 + (order.size() == 3 ? 2 : 0) - 1;  // paragraphs less one header
    EXPECT_EQ(HeapFreeBlockCount(), 2);
    // The free top starts after all 13 paragraphs of the four blocks and spends one on its own
    // header, which leaves 4082 paragraphs.
    EXPECT_EQ(HeapLargestFree(false), (ARENA - (4 + 6 + 2 + 1) - 1) * 16);
    EXPECT_EQ(HeapFreeBytes(), (ARENA - (4 + 6 + 2 + 1) - 1) * 16 + run * 16);
    EXPECT_EQ(chkheap(), 1);
  }
}

TEST_F(Heap, GrowthIntoTheNextFreeBlockKeepsTheAddress) {
  Handle a = Filled(40, 1);
  Handle b = AllocHandle(64);
  AllocHandle(16);
  FreeHandle(b);  // 5 paragraphs free after a
  void* before = HandlePtr(a);
  // 72 bytes round up to 5 paragraphs, 2 more than a has. They come out of the 5 behind it, and
  // the remaining 3 stay a free block with its own header.
  ASSERT_EQ(ResizeHandle(a, 40 + 32), 1);  // part of the free block
  EXPECT_EQ(HeapFreeBlockCount(), 2);
  // 8 paragraphs need exactly those last 3, so the free header is absorbed as well and just the
  // free top is left.
  ASSERT_EQ(ResizeHandle(a, 48 + 80), 1);  // the rest, header included
  EXPECT_EQ(HeapFreeBlockCount(), 1);
  EXPECT_EQ(HandlePtr(a), before);
  EXPECT_EQ(HandleSize(a), 128u);
  EXPECT_TRUE(Holds(a, 40, 1));
  // An unchanged address could also result from moving away and back; the counter rules out any
  // copying.
  EXPECT_EQ(HeapBytesMoved(), 0u);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, ResizeOfALockedBlockWithoutFreeNeighbourFailsUnlockedItMoves) {
  Handle a = Filled(100, 9);
  // Stands directly behind a, so a cannot grow in place and the outcome depends on whether it may
  // move.
  Handle wall = AllocHandle(16);
  ASSERT_NE(LockHandle(a), nullptr);
  void* before = HandlePtr(a);
  // A refused resize must leave address, size and contents as they were, because the caller goes
  // on using the old block.
  EXPECT_EQ(ResizeHandle(a, 500), 0);
  EXPECT_EQ(HandlePtr(a), before);
  EXPECT_EQ(HandleSize(a), 112u);
  EXPECT_TRUE(Holds(a, 100, 9));
  ASSERT_EQ(UnlockHandle(a), 1);
  ASSERT_EQ(ResizeHandle(a, 500), 1);
  EXPECT_GT(HandleParagraph(a), HandleParagraph(wall));
  EXPECT_EQ(HandleSize(a), 512u);
  // The first 100 bytes are compared because the resize carries over the old contents; the added
  // space was never filled.
  EXPECT_TRUE(Holds(a, 100, 9));
  EXPECT_EQ(ResizeHandle(a, 0xFFFF * 16 + 1), 0);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, ShrinkingFreesTheTailAndATotalShrinkWarns) {
  Handle a = Filled(160, 3);
  uint32_t free_before = HeapFreeBytes();
  ASSERT_EQ(ResizeHandle(a, 50), 1);
  EXPECT_EQ(HandleSize(a), 64u);
  EXPECT_TRUE(Holds(a, 50, 3));
  // Going from 10 paragraphs to 4 cuts off 6, or 96 bytes. They join the free top, whose existing
  // header serves the larger block, so none of the 96 bytes is lost to a new header.
  EXPECT_EQ(HeapFreeBytes(), free_before + 96) << "merged with the free top, header and all";
  EXPECT_EQ(HeapFreeBlockCount(), 1);
  EXPECT_TRUE(boxes.empty());
  // Shrinking to nothing succeeds with a warning box. The handle stays valid and keeps a
  // header-only block, unlike after FreeHandle.
  ASSERT_EQ(ResizeHandle(a, 0), 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"shrinkBlock()|warning: Total shrink"});
  EXPECT_EQ(HandleSize(a), 0u);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, CompactionPacksUnlockedBlocksInOrderAndLeavesLockedOnesInPlace) {
  struct Case {
    const char* name;
    bool lock_middle;
    int free_blocks;
  };
  for (Case c : {Case{"none locked", false, 1}, Case{"middle locked", true, 2}}) {
    HeapShutdown();
    ASSERT_EQ(HeapInit(250, ARENA, 0), 1);
    std::vector<Handle> h;
    // Block i holds i + 1 paragraphs plus a header, so the six take 2, 3, 4, 5, 6 and 7 paragraphs
    // from the bottom up. Freeing the even ones leaves a hole below each survivor.
    for (int i = 0; i < 6; ++i) h.push_back(Filled(16u * static_cast<uint32_t>(i + 1), static_cast<unsigned char>(i)));
    FreeHandle(h[0]);
    FreeHandle(h[2]);
    FreeHandle(h[4]);
    if (c.lock_middle) LockHandle(h[3]);
    uint32_t locked_at = HandleParagraph(h[3]);
    uint32_t free_bytes = HeapFreeBytes();
    CompactHeap();
    // With nothing locked the holes all end up in the free top. A locked h[3] divides the arena:
    // the space below it collects into one free block and the space above it into another.
    EXPECT_EQ(HeapFreeBlockCount(), c.free_blocks) << c.name;
    EXPECT_LT(HandleParagraph(h[1]), HandleParagraph(h[3])) << c.name;
    EXPECT_LT(HandleParagraph(h[3]), HandleParagraph(h[5])) << c.name;
    if (c.lock_middle) {
      EXPECT_EQ(HandleParagraph(h[3]), locked_at) << c.name;
    } else {
      EXPECT_EQ(HandleParagraph(h[1]), MEM_FIRST_PARAGRAPH) << c.name;
      // Adds up the top end of the arena: the free block with its header, the position of h[5],
      // and the 7 paragraphs h[5] occupies.
      EXPECT_EQ(HeapLargestFree(false) / 16 + 1 + HandleParagraph(h[5]) + 7, MEM_FIRST_PARAGRAPH + ARENA)
          << c.name << ": the free block is the top of the arena";
    }
    // There were four free blocks with a header each. One remaining block recovers 3 headers, or
    // 48 bytes; two remaining blocks recover 2, or 32 bytes.
    EXPECT_EQ(HeapFreeBytes(), free_bytes + (c.lock_middle ? 32u : 48u)) << c.name << ": headers reclaimed";
    for (int i : {1, 3, 5})
      EXPECT_TRUE(Holds(h[static_cast<size_t>(i)], 16u * static_cast<uint32_t>(i + 1), static_cast<unsigned char>(i)))
          << c.name;
    EXPECT_EQ(chkheap(), 1) << c.name;
  }
}

TEST_F(Heap, HeapAllocGivesAPinnedBlockAndHeapFreeFindsItByAddress) {
  Handle below = AllocHandle(64);
  void* p = HeapAlloc(100);
  ASSERT_NE(p, nullptr);
  // Opens a gap directly below p, so the compaction that follows would slide p down if its block
  // were not pinned.
  FreeHandle(below);
  CompactHeap();
  uint32_t free_bytes = HeapFreeBytes();
  // The pointer must still be the block's address here, since HeapFree looks the block up by it.
  // 100 bytes make 7 paragraphs and a header, hence the 16 * 8 below.
  HeapFree(p);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(HeapFreeBytes(), free_bytes + 16 * 8 + 16) << "its block and the free top's header";
  // An address outside the arena belongs to no block, so the free is reported and nothing is
  // released.
  int stack_byte = 0;
  HeapFree(&stack_byte);
  EXPECT_EQ(errors, std::vector<std::string>{"heapmem: Bad free"});
}

TEST_F(Heap, MisuseIsReportedAndRefused) {
  Handle h = AllocHandle(32);
  Handle gone = AllocHandle(32);
  // The number stays within the table while its entry has no block, which gives a different error
  // from a null or an out-of-range handle.
  FreeHandle(gone);
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    const char* error;
  };
  const Case cases[] = {
      {"free null", [] { return FreeHandle(NULL_HANDLE); }, 0, "Attempt to use null handle"},
      {"double free", [&] { return FreeHandle(gone); }, 0, "Attempt to access null segment"},
      {"resize null", [] { return ResizeHandle(NULL_HANDLE, 16); }, 0, "Attempt to use null handle"},
      {"resize freed", [&] { return ResizeHandle(gone, 16); }, 0, "Attempt to access null segment"},
      {"lock freed", [&] { return LockHandle(gone) != nullptr ? 1 : 0; }, 0, "Attempt to access null segment"},
      {"pointer of null", [] { return HandlePtr(NULL_HANDLE) != nullptr ? 1 : 0; }, 0,
       "Attempt to use null handle"},
      {"unlock null", [] { return UnlockHandle(NULL_HANDLE); }, 0, "Attempt to use null handle"},
      {"unlock unlocked", [&] { return UnlockHandle(h); }, 0, "Unlock of unlocked block"},
      {"handle out of range", [] { return FreeHandle(600); }, 0, "Bad handle 600"},
      {"negative handle", [] { return UnlockHandle(-5); }, 0, "Bad handle -5"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the comparison also proves that one misuse yields exactly one
    // report.
    errors.clear();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_EQ(errors, std::vector<std::string>{std::string("heapmem: ") + c.error}) << c.name;
  }
  EXPECT_EQ(HandleSize(NULL_HANDLE), 0u);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, AnUnbalancedUnlockDoesNotDisarmTheNextLock) {
  Handle gap = AllocHandle(64);
  Handle h = AllocHandle(16);
  // The lock count is already zero, so this must be refused without lowering it. At -1 the
  // following lock would merely bring it back to 0, and the compaction would move h into the gap.
  UnlockHandle(h);
  LockHandle(h);
  uint32_t at = HandleParagraph(h);
  FreeHandle(gap);
  CompactHeap();
  EXPECT_EQ(HandleParagraph(h), at);
  // One lock is already held, so these 126 calls bring the count to 127, the most a block can
  // have; the next one is refused with a null pointer.
  for (int i = 1; i < 127; ++i) ASSERT_NE(LockHandle(h), nullptr);
  errors.clear();
  EXPECT_EQ(LockHandle(h), nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{"heapmem: Too many locks"});
}

#ifdef QUAV_HEAP_DEBUG
TEST_F(Heap, FreedAndMovedBlocksArePoisoned) {
  auto poisoned = [](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
      if (b[i] != HEAP_POISON) return false;
    return true;
  };
  Handle a = Filled(64, 1);
  Handle b = Filled(320, 2);
  Handle wall = Filled(16, 3);
  LockHandle(wall);
  void* old_a = HandlePtr(a);
  void* old_b = HandlePtr(b);
  FreeHandle(a);
  EXPECT_TRUE(poisoned(old_a, 64));
  CompactHeap();  // b moves down 5 paragraphs; the first of its stale 5 holds a free header
  // b occupied paragraphs 5 to 25 of the arena and now occupies 0 to 20. The free header sits at
  // 21, so 22 to 25, the last 64 bytes of the old contents, must be poison.
  EXPECT_TRUE(poisoned(static_cast<unsigned char*>(old_b) + 320 - 64, 64));
  EXPECT_TRUE(Holds(b, 320, 2));
  void* old_wall = HandlePtr(wall);
  ASSERT_EQ(ResizeHandle(wall, 200), 1);  // locked, but grows in place into the free top
  EXPECT_EQ(HandlePtr(wall), old_wall);
  void* old_b2 = HandlePtr(b);
  // Growing from 20 to 30 paragraphs needs 10 more, but the gap up to the locked wall has 5. The
  // old copy must be poisoned over its whole length after the move.
  ASSERT_EQ(ResizeHandle(b, 480), 1);  // the gap after b is too small: b moves
  EXPECT_NE(HandlePtr(b), old_b2);
  EXPECT_TRUE(poisoned(old_b2, 320));
  EXPECT_TRUE(Holds(b, 320, 2));
}
#endif

TEST_F(Heap, CompactOnEveryAllocationMovesBlocksThatStaleAddressesPointAt) {
  HeapSetCompactEveryAlloc(true);
  Handle a = AllocHandle(64);
  Handle b = Filled(64, 5);
  void* stale = HandlePtr(b);
  FreeHandle(a);
  // The compaction triggered here runs before the block is placed: b slides into the space of a,
  // and c follows directly after the 5 paragraphs of b.
  Handle c = AllocHandle(16);
  EXPECT_NE(HandlePtr(b), stale);
  EXPECT_TRUE(Holds(b, 64, 5));
  EXPECT_EQ(HandleParagraph(b), MEM_FIRST_PARAGRAPH);
  EXPECT_EQ(HandleParagraph(c), MEM_FIRST_PARAGRAPH + 5);
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, GiveBackReturnsTheFreeTopAndTakeBackRestoresIt) {
  Handle a = Filled(64, 1);
  Handle b = AllocHandle(64);
  Handle c = Filled(64, 3);
  FreeHandle(b);
  ASSERT_EQ(HeapGiveBack(), 1);
  // a and c take 5 paragraphs each; the hole left by b moves to the top during compaction and is
  // given back with it.
  EXPECT_EQ(HeapArenaParagraphs(), 10u) << "compacted, then cut after the last block";
  EXPECT_EQ(HeapFreeBlockCount(), 0);
  EXPECT_EQ(AllocHandle(16), NULL_HANDLE) << "nothing is placed in given-back memory";
  EXPECT_EQ(chkheap(), 1);
  ASSERT_EQ(HeapTakeBack(), 1);
  EXPECT_EQ(HeapArenaParagraphs(), ARENA);
  // The 10 used paragraphs and the header of the restored free block come off the arena, which
  // makes 11.
  EXPECT_EQ(HeapFreeBytes(), (ARENA - 11) * 16);
  EXPECT_TRUE(Holds(a, 64, 1));
  EXPECT_TRUE(Holds(c, 64, 3));
  // 4084 paragraphs and a header fill all but one paragraph of the restored top. Writing through
  // to the end shows that the memory is really accessible.
  Handle d = Filled(ARENA * 16 - 12 * 16, 4);
  ASSERT_NE(d, NULL_HANDLE) << "the whole top is usable again";
  EXPECT_TRUE(Holds(d, ARENA * 16 - 12 * 16, 4));
  EXPECT_EQ(HeapTakeBack(), 1) << "nothing given back";
  EXPECT_EQ(chkheap(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Heap, ARefusedTakeBackLeavesAConsistentSmallerArena) {
  Handle a = Filled(64, 1);
  Handle b = Filled(64, 2);
  LockHandle(b);
  Handle c = AllocHandle(64);
  AllocHandle(16);
  FreeHandle(a);
  ASSERT_EQ(HeapGiveBack(), 1);
  EXPECT_EQ(HeapFreeBlockCount(), 1) << "the gap below the locked block stays";
  // Makes the platform layer refuse the request, so the failure path runs without memory actually
  // being short.
  MemRefuseGrowth(true);
  EXPECT_EQ(HeapTakeBack(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 matches at the start alone, so this is a prefix test. The second half of
  // the box is system text that varies, so it is merely required to be non-empty.
  EXPECT_EQ(boxes[0].rfind("Unable to un-compress heap|", 0), 0u) << boxes[0];
  EXPECT_GT(boxes[0].size(), std::string("Unable to un-compress heap|").size()) << "with the system's text";
  EXPECT_EQ(HeapArenaParagraphs(), 5u + 5 + 5 + 2);
  EXPECT_EQ(chkheap(), 1);
  FreeHandle(c);
  // The locked b separates the gap below it from the one c left above. They cannot be joined even
  // by compaction, so the largest block stays at 4 usable paragraphs.
  EXPECT_EQ(HeapLargestFree(true), (5u - 1) * 16);
  EXPECT_TRUE(Holds(b, 64, 2));
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(Heap, ConsistencyCheckFindsBrokenHeadersAndWritesAboveTheArena) {
  HeapShutdown();
  setenv("QUAV_HEAP_KB", "64", 1);  // the arena takes all memory: ARENA paragraphs
  ASSERT_EQ(HeapInit(250, UINT32_MAX, 0), 1);
  ASSERT_EQ(HeapArenaParagraphs(), ARENA);
  EXPECT_EQ(chkheap(), 1);
  Handle a = AllocHandle(16);
  // a takes 2 paragraphs, which leaves 4094: a header and the 4093 requested. The next byte after
  // this block is therefore outside the arena.
  Handle last = AllocHandle(ARENA * 16 - 3 * 16);  // fills the arena exactly
  ASSERT_NE(last, NULL_HANDLE);
  EXPECT_EQ(HeapFreeBlockCount(), 0);
  EXPECT_EQ(chkheap(), 1);
  EXPECT_TRUE(errors.empty());

  // Flipping a bit guarantees a changed value whatever the byte held, which writing a constant
  // would not.
  static_cast<unsigned char*>(HandlePtr(last))[HandleSize(last) + 5] ^= 0x40;  // past the end
  EXPECT_EQ(chkheap(), 0);
  EXPECT_EQ(errors, std::vector<std::string>{"heapmem: HiMem checksum changed"});
  errors.clear();
  EXPECT_EQ(chkheap(), 1) << "the changed memory is the new baseline";

  // The header is the paragraph just below the address a handle yields. Overwriting it breaks both
  // the check of the handle's own block and the walk from block to block, so two errors follow in
  // that order.
  unsigned char* header = static_cast<unsigned char*>(HandlePtr(a)) - 16;
  std::memset(header, 0xFF, 16);
  EXPECT_EQ(chkheap(), 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "heapmem: chkheap handle %d seg %u out of range", a,
                MEM_FIRST_PARAGRAPH);
  EXPECT_EQ(errors, (std::vector<std::string>{expected, "heapmem: contiguity test failed"}));
}

TEST_F(Heap, LargeArenasAreCoveredByBlocksOfAtMostTheLargestSize) {
  HeapShutdown();
  setenv("QUAV_HEAP_KB", "4100", 1);  // 262400 paragraphs: four full blocks and a rest
  ASSERT_EQ(HeapInit(250, UINT32_MAX, 0), 1);
  const uint32_t total = 4100 * 64;
  // A free block covers at most 65535 paragraphs and its header. Four of these take 262144
  // paragraphs, and the remaining 256 form the fifth.
  EXPECT_EQ(HeapFreeBlockCount(), 5);
  std::vector<Handle> big;
  // The failing allocation ends the loop. Each block takes 40001 paragraphs, so a full-size free
  // block has room for one; six fit in the arena only when the leftovers are brought together.
  for (Handle h; (h = Filled(40000 * 16, static_cast<unsigned char>(big.size()))) != NULL_HANDLE;)
    big.push_back(h);
  EXPECT_EQ(big.size(), 6u) << "compaction packs them across the full-size free blocks";
  EXPECT_EQ(chkheap(), 1);
  for (size_t i = 0; i < big.size(); ++i) EXPECT_TRUE(Holds(big[i], 40000 * 16, static_cast<unsigned char>(i)));
  // A mixed order makes blocks merge with neighbours below and above while the size limit keeps
  // them from becoming one.
  for (int i : {1, 3, 0, 5, 2, 4}) FreeHandle(big[static_cast<size_t>(i)]);
  EXPECT_EQ(HeapLargestFree(false), 0xFFFFu * 16);
  // Each free block spends one paragraph on its header, so the sum must come to the arena less the
  // number of free blocks, however the merging divided it.
  EXPECT_EQ(HeapFreeBytes(), (total - static_cast<uint32_t>(HeapFreeBlockCount())) * 16)
      << "no paragraph lost while merging";
  Handle h = Filled(0xFFFF * 16, 9);
  EXPECT_NE(h, NULL_HANDLE);
  EXPECT_EQ(chkheap(), 1);
}

std::string map_text;

TEST_F(Heap, MapListsEveryBlockInAddressOrder) {
  Handle a = AllocHandle(32);
  Handle b = AllocHandle(16);
  AllocHandle(0);
  LockHandle(a);
  FreeHandle(b);
  map_text.clear();
  WriteHeapMap([](const char* line) { map_text += std::string(line) + "\n"; });
  // Free blocks have no handle column. The addresses advance by size plus header: 4096 + 3 = 4099,
  // then 4101 and 4102, and the last block ends at 8192, the end of the arena.
  EXPECT_EQ(map_text,
            "Handle   0:  4096/1000h,     2 pars/    32 bytes, 1 locks\n"
            "             4099/1003h,     1 pars/    16 bytes\n"
            "Handle   2:  4101/1005h,     0 pars/     0 bytes, 0 locks\n"
            "             4102/1006h,  4089 pars/ 65424 bytes\n");
}

// Random operations against a model of what every block must hold.
TEST_F(Heap, RandomOperationsKeepContentsAndConsistency) {
  for (bool compact_always : {false, true}) {
    HeapSetCompactEveryAlloc(compact_always);
    // Fixed seeds make a failing step number reproducible; the two passes use different sequences.
    std::mt19937 rng(compact_always ? 7 : 11);
    // What the heap must preserve for one handle: the leading bytes whose contents are known, the
    // seed of their pattern, the expected lock count and the address the last lock returned.
    struct Block {
      uint32_t bytes;
      unsigned char seed;
      int locks;
      void* pinned;
    };
    std::map<Handle, Block> live;
    for (int step = 0; step < 3000; ++step) {
      uint32_t bytes = rng() % 3 == 0 ? rng() % 4000 : rng() % 200;
      // Must not be called with no live blocks, since it takes a remainder by their number; the
      // switch below forces an allocation in that case.
      auto pick = [&]() {
        auto it = live.begin();
        std::advance(it, static_cast<long>(rng() % live.size()));
        return it;
      };
      switch (live.empty() ? 0 : rng() % 6) {
        case 0:
        case 1: {
          Handle h = AllocHandle(bytes);
          // A full arena is a legitimate result here and adds nothing to the model.
          if (h == NULL_HANDLE) break;
          auto seed = static_cast<unsigned char>(rng());
          Fill(h, bytes, seed);
          live[h] = {bytes, seed, 0, nullptr};
          break;
        }
        case 2: {
          auto it = pick();
          // The block may still be locked; freeing it succeeds all the same.
          ASSERT_EQ(FreeHandle(it->first), 1);
          live.erase(it);
          break;
        }
        case 3: {
          auto it = pick();
          Block& b = it->second;
          uint32_t size_before = HandleSize(it->first);
          if (ResizeHandle(it->first, bytes) == 1) {
            // Bytes gained by growing are not refilled, so the known part can only get smaller:
            // 100 bytes resized to 40 and then to 90 still have 40 to compare.
            b.bytes = std::min(b.bytes, bytes);
          } else {
            // A refusal is allowed, for instance for a locked block with no room behind it, but it
            // must not change the size.
            ASSERT_EQ(HandleSize(it->first), size_before);
          }
          break;
        }
        case 4: {
          auto it = pick();
          Block& b = it->second;
          // Up to two locks are nested, so an unlock may leave the block still pinned. With no
          // lock held and an even draw, nothing happens.
          if (b.locks < 2 && rng() % 2) {
            b.pinned = LockHandle(it->first);
            ++b.locks;
          } else if (b.locks > 0) {
            ASSERT_EQ(UnlockHandle(it->first), 1);
            --b.locks;
          }
          break;
        }
        default:
          CompactHeap();
      }
      ASSERT_TRUE(errors.empty()) << step << ": " << errors.front();
      // Comparing all live blocks after each step catches damage to blocks the operation was not
      // aimed at, and close to where it happened.
      for (auto& [h, b] : live) {
        ASSERT_TRUE(Holds(h, b.bytes, b.seed)) << "step " << step << " handle " << h;
        if (b.locks > 0) {
          ASSERT_EQ(HandlePtr(h), b.pinned) << "a locked block moved";
        }
      }
      if (step % 50 == 0) {
        ASSERT_EQ(chkheap(), 1) << step;
      }
    }
    ASSERT_EQ(chkheap(), 1);
    for (auto& [h, b] : live) FreeHandle(h);
    // With all blocks freed the arena must be one free block again, less its header. The second
    // pass starts on this same heap.
    EXPECT_EQ(HeapLargestFree(true), (ARENA - 1) * 16);
    EXPECT_EQ(HeapFreeBlockCount(), 1);
  }
}

}  // namespace
}  // namespace quav
