// The dump-request macro file: good and bad lines, the table, and the
// placeholders' substitution.
#include "sysx/sysxreq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(DumpMacros, GoodLines) {
  struct Case {
    std::string line;
    std::string name;
    Bytes bytes;
    uint8_t first, last;
  } cases[] = {
      {"\"Voice\" F0 43 20 FE F7", "Voice", {0xF0, 0x43, 0x20, 0xFE, 0xF7}, 0, 0},
      {"  \t\"All voices\" /0 63/ F0 43 FC 20 FD FF F7  ", "All voices", {0xF0, 0x43, 0xFC, 0x20, 0xFD, 0xFF, 0xF7}, 0, 63},
      {"\"R\"/1 3 /f0 7e 7f 06 01 f7", "R", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, 1, 3},
      {"\"\" F0 141 F7", "", {0xF0, 0x41, 0xF7}, 0, 0},
  };
  for (const Case& c : cases) {
    DumpMacro m;
    std::string why;
    ASSERT_EQ(ParseMacroLine(c.line, &m, &why), MacroLine::Macro) << c.line << ": " << why;
    EXPECT_EQ(m.name, c.name);
    EXPECT_EQ(m.bytes, c.bytes) << c.line;
    EXPECT_EQ(m.first, c.first);
    EXPECT_EQ(m.last, c.last);
  }
  for (const char* skip : {"", "   \t ", "; a comment", ";\"x\" F0 F7"}) {
    DumpMacro m;
    std::string why;
    EXPECT_EQ(ParseMacroLine(skip, &m, &why), MacroLine::Skip) << skip;
  }
}

TEST(DumpMacros, BadLines) {
  const char* bad[] = {
      "Voice F0 F7",                 // no quotes
      "\"Voice F0 F7",               // no closing quote
      "\"V\" 43 20 F7",              // first byte not F0
      "\"V\" F0 43 20",              // last byte not F7
      "\"V\" F0",                    // one byte
      "\"V\" F0 4G F7",              // not hex
      "\"V\" F0 43,20 F7",           // a number not followed by white space
      "\"V\" /3 1/ F0 F7",           // range backwards
      "\"V\" /1 300/ F0 F7",         // past 255
      "\"V\" /1/ F0 F7",             // one number
      "\"V\" /1 2 F0 F7",            // no closing slash
      "\"V\" F0 43 FC 20 F7",        // FC with one value
      "\"V\" F0 FC FC 1 2 F7",       // FC inside FC
      "\"V\" F0 43 F7 00 F7",        // F7 inside
  };
  for (const char* line : bad) {
    DumpMacro m;
    std::string why;
    EXPECT_EQ(ParseMacroLine(line, &m, &why), MacroLine::Bad) << line;
    EXPECT_FALSE(why.empty()) << line;
  }
  DumpMacro m;
  std::string why;
  EXPECT_EQ(ParseMacroLine("\"" + std::string(124, 'x') + "\" F0 F7", &m, &why), MacroLine::Bad);
}

TEST(DumpMacros, TableKeepsGoodLinesAndNamesBadOnes) {
  std::vector<std::string> errors;
  const auto table = ReadDumpMacros("; macros\r\n\"A\" F0 01 F7\r\n\"B F0 F7\n\n\"C\" F0 02 F7", &errors);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].name, "<You start dump on front panel>");
  EXPECT_EQ(table[0].bytes, (Bytes{0xF0, 0xF7}));
  EXPECT_EQ(table[1].name, "A");
  EXPECT_EQ(table[2].name, "C");
  EXPECT_EQ(errors, std::vector<std::string>{"line 3: no closing quote"});
  errors.clear();
  EXPECT_EQ(ReadDumpMacros("", &errors).size(), 1u);
  EXPECT_TRUE(errors.empty());
}

int patch_asks = 0;

TEST(DumpMacros, Placeholders) {
  DumpMacro voice{"Voice", {0xF0, 0x43, 0x20, MACRO_PATCH, 0xF7}, 0, 0};
  std::vector<uint8_t> out;
  patch_asks = 0;
  ASSERT_TRUE(ExpandMacro(voice, 0, [](uint8_t p) { return p == MACRO_PATCH ? (++patch_asks, 42) : -1; }, &out));
  EXPECT_EQ(out, (Bytes{0xF0, 0x43, 0x20, 42, 0xF7}));
  EXPECT_EQ(patch_asks, 1);

  // FC 20 FD with the answer 3: one byte, 0x20 | (3 - 1).
  DumpMacro unit{"Unit", {0xF0, 0x43, MACRO_OR, 0x20, MACRO_CHANNEL, MACRO_REQUEST, 0xF7}, 1, 3};
  for (uint8_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(ExpandMacro(unit, n, [](uint8_t) { return 3; }, &out));
    EXPECT_EQ(out, (Bytes{0xF0, 0x43, 0x22, n, 0xF7}));
  }
  // A refused answer sends nothing.
  EXPECT_FALSE(ExpandMacro(unit, 1, [](uint8_t) { return -1; }, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace quav
