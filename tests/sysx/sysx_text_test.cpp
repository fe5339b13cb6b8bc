// A slot's bytes as hexadecimal text and back.
#include "sysx/sysx_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

// Each byte becomes two lowercase digits and a space, a row breaks after sixteen bytes, and F7
// closes its message with a blank line. An empty slot still gives the bare frame f0 f7.
TEST(SysxText, BytesToText) {
  struct Case {
    Bytes bytes;
    std::string text;
  } cases[] = {
      {{}, "f0 f7\n"},
      {{0xF0, 0xF7}, "f0 f7 \n\n"},
      {{0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x42, 0xF7}, "f0 41 10 f7 \n\nf0 42 f7 \n\n"},
      {{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xF7},
       "f0 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n10 f7 \n\n"},
      {{0xF0, 0x7F}, "f0 7f \n"},  // no F7: the text still ends with a newline
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(SlotToText(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &text));
    EXPECT_EQ(text, c.text);
  }
  // The old content shows that a refused conversion empties the string instead of leaving it
  // alone.
  std::string text = "old";
  const Bytes big(100, 0x10);
  EXPECT_FALSE(SlotToText(big.data(), 100, &text, 299));  // 300 characters would be needed
  EXPECT_EQ(text, "");
  // 100 bytes take 300 characters of digits and spaces, six breaks after full rows of sixteen and
  // one closing newline: 307.
  EXPECT_TRUE(SlotToText(big.data(), 100, &text, 307));
}

TEST(SysxText, TextToBytes) {
  struct Case {
    std::string text;
    HexResult result;
    Bytes bytes;
  } cases[] = {
      {"f0 41 10 f7", HexResult::Ok, {0xF0, 0x41, 0x10, 0xF7}},
      {"  F0\n0x41\t+10 f7\n\n", HexResult::Ok, {0xF0, 0x41, 0x10, 0xF7}},
      {"f0 141 f7", HexResult::Ok, {0xF0, 0x41, 0xF7}},  // the low 8 bits
      {"f0 -1 f7", HexResult::Ok, {0xF0, 0xFF, 0xF7}},
      {"f0 f7", HexResult::Ok, {0xF0, 0xF7}},
      {"f0 41 10", HexResult::BadEnd, {}},
      {"41 f7", HexResult::BadStart, {}},
      {"", HexResult::BadStart, {}},
      {"f0 zz f7", HexResult::BadNumber, {}},
      {"f0 0x f7", HexResult::BadNumber, {}},
      {"f0 - f7", HexResult::BadNumber, {}},
  };
  for (const Case& c : cases) {
    // Three stale bytes go in, so a failing row also proves that the vector is emptied, and a good
    // row that it is replaced, not appended to.
    Bytes out{1, 2, 3};
    EXPECT_EQ(TextToSlot(c.text.data(), c.text.size(), &out), c.result) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  const std::string five = "f0 01 02 03 f7";
  Bytes out;
  // The limit counts bytes, not characters, and is inclusive: five bytes fail against 4 and pass
  // against 5.
  EXPECT_EQ(TextToSlot(five.data(), five.size(), &out, 4), HexResult::TooBig);
  EXPECT_EQ(TextToSlot(five.data(), five.size(), &out, 5), HexResult::Ok);
}

// The dump holds two messages, so the blank line written between them must read back as plain
// white space.
TEST(SysxText, TextAndBytesRoundTrip) {
  const Bytes dump = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00, 0x7F, 0x55, 0xF7, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  std::string text;
  ASSERT_TRUE(SlotToText(dump.data(), static_cast<uint32_t>(dump.size()), &text));
  Bytes back;
  EXPECT_EQ(TextToSlot(text.data(), text.size(), &back), HexResult::Ok);
  EXPECT_EQ(back, dump);
}

}  // namespace
}  // namespace quav
