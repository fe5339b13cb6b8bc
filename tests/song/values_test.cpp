/*
 * Checks the small value helpers: splitting a 14-bit number into two 7-bit bytes and joining them
 * again, trimming spaces in place, and testing whether a text is a signed integer.
 */
#include "song/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quav {
namespace {

TEST(Values, FourteenBitRoundTrip) {
  for (unsigned v = 0; v < 0x4000; ++v) {
    const Bytes14 b = Unpack14(v);
    ASSERT_LT(b.lsb, 0x80);
    ASSERT_LT(b.msb, 0x80);
    ASSERT_EQ(Pack14(b.lsb, b.msb), v);
  }
  EXPECT_EQ(Pack14(0x00, 0x40), 8192);  // the Wheel's centre
  // The top bit of each byte is dropped: 0x7F * 128 + 0x7F = 0x3FFF.
  EXPECT_EQ(Pack14(0xFF, 0xFF), 0x3FFF);  // never more than 14 bits
}

TEST(Values, TrimSpaces) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"   ", ""},
                                         {"abc", "abc"},
                                         {"  a b  ", "a b"},
                                         {"\tx ", "\tx"},
                                         {" x", "x"}}) {
    std::string s = c.in;
    TrimSpaces(s.data());
    // Trimming shortens the text but not the std::string's size, so the result is read up to its
    // terminator.
    EXPECT_EQ(std::string(s.c_str()), c.out) << '"' << c.in << '"';
  }
}

TEST(Values, IsSignedInteger) {
  struct Case {
    const char* text;
    bool expected;
  };
  // A sign may stand only in first place. A lone sign passes, but an empty text does not.
  for (const Case& c : std::vector<Case>{{"", false},
                                         {"0", true},
                                         {"-12", true},
                                         {"+7", true},
                                         {"-", true},
                                         {"+", true},
                                         {"1-2", false},
                                         {"12a", false},
                                         {" 1", false},
                                         {"1 ", false},
                                         {"--1", false}}) {
    EXPECT_EQ(IsSignedInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quav
