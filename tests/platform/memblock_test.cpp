/*
 * Checks a heap of 16-byte paragraphs that hands out a single block, sized in KB by an environment
 * variable. The tests set the variable, allocate, then resize in place and probe addresses through
 * raw pointers. Block and refusal switch outlive a test, so the fixture resets both.
 */
#include "platform/memblock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quav {
namespace {

class MemBlock : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("QUAV_HEAP_KB"); }
  void TearDown() override {
    // Runs even after a failed ASSERT, so refusal cannot leak into the next test.
    MemRefuseGrowth(false);
    MemFreeBlock(MEM_FIRST_PARAGRAPH);
  }
};

TEST_F(MemBlock, TheConfiguredSizeIsTheLargestFreeBlock) {
  struct Case {
    const char* kb;  // nullptr: unset
    uint32_t paragraphs;
  };
  // One KB is 64 paragraphs, so 512 gives 32768. Unset, empty, malformed and negative values give
  // 65536 KB; an oversized one is capped at 4194240 KB.
  for (Case c : {Case{nullptr, 65536 * 64}, Case{"", 65536 * 64}, Case{"512", 512 * 64},
                 Case{"12abc", 65536 * 64}, Case{"-5", 65536 * 64}, Case{"99999999999", 4194240u * 64}}) {
    if (c.kb)
      setenv("QUAV_HEAP_KB", c.kb, 1);
    else
      unsetenv("QUAV_HEAP_KB");
    EXPECT_EQ(MemLargestFreeBlock(), c.paragraphs) << (c.kb ? c.kb : "unset");
  }
}

TEST_F(MemBlock, OneBlockFromTheStartOfTheRegion) {
  setenv("QUAV_HEAP_KB", "64", 1);  // 4096 paragraphs
  EXPECT_EQ(MemAllocBlock(4097), 0u);
  EXPECT_EQ(MemAllocBlock(0), 0u);
  ASSERT_EQ(MemAllocBlock(1000), MEM_FIRST_PARAGRAPH);
  EXPECT_EQ(MemLargestFreeBlock(), 3096u);
  EXPECT_EQ(MemAllocBlock(10), 0u) << "only one block is handed out";
  EXPECT_EQ(MemRegionEnd(), MEM_FIRST_PARAGRAPH + 4096 + MEM_GUARD_PARAGRAPHS);
  auto* first = static_cast<unsigned char*>(MemParagraphAddress(MEM_FIRST_PARAGRAPH));
  EXPECT_EQ(static_cast<unsigned char*>(MemParagraphAddress(MEM_FIRST_PARAGRAPH + 3)), first + 48);
  EXPECT_EQ(MemParagraphAddress(MEM_FIRST_PARAGRAPH - 1), nullptr);
  // One paragraph past MemRegionEnd(), which already includes the guard.
  EXPECT_EQ(MemParagraphAddress(MEM_FIRST_PARAGRAPH + 4097 + MEM_GUARD_PARAGRAPHS), nullptr);
}

TEST_F(MemBlock, ShrinkAndGrowInPlaceUnlessRefused) {
  setenv("QUAV_HEAP_KB", "1024", 1);
  ASSERT_EQ(MemAllocBlock(60000), MEM_FIRST_PARAGRAPH);
  auto* first = static_cast<unsigned char*>(MemParagraphAddress(MEM_FIRST_PARAGRAPH));
  std::memset(first, 0x5A, 16 * 100);
  ASSERT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH, 100), 1);
  EXPECT_EQ(first[16 * 100 - 1], 0x5A) << "the kept part keeps its contents";
  MemRefuseGrowth(true);
  EXPECT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH, 200), 0);
  EXPECT_STRNE(MemLastErrorText(), "");
  MemRefuseGrowth(false);
  ASSERT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH, 60000), 1);
  first[16 * 60000 - 1] = 1;  // usable again
  EXPECT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH + 1, 10), 0) << "not a block";
  // 1024 KB is 65536 paragraphs, so this asks for one too many.
  EXPECT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH, 1024 * 64 + 1), 0);
}

TEST_F(MemBlock, GivenBackMemoryFaults) {
  setenv("QUAV_HEAP_KB", "1024", 1);
  ASSERT_EQ(MemAllocBlock(60000), MEM_FIRST_PARAGRAPH);
  auto* first = static_cast<volatile unsigned char*>(MemParagraphAddress(MEM_FIRST_PARAGRAPH));
  ASSERT_EQ(MemResizeBlock(MEM_FIRST_PARAGRAPH, 100), 1);
  // Byte 800000 lies inside the original 960000 bytes but beyond the 1600 kept. The volatile
  // pointer stops the compiler dropping the store.
  EXPECT_DEATH(first[16 * 50000] = 1, "");
}

}  // namespace
}  // namespace quav
