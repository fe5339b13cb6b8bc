// The help file's bytes: lookup, related lists, and damaged files refused.
#include "ui/helpfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace quav {
namespace {

// Three topics under four names: the first has two names, one in mixed case, so the tests can see
// case folding and two names sharing one text.
std::vector<uint8_t> SmallFile() {
  return BuildHelpFile({
      {{"Track view", "TRACKS"}, "Tracks.~EVENT VIEW\r\n~note view\r\n"},
      {{"EVENT VIEW"}, "Events."},
      {{"HELP USING HELP!"}, "Help."},
  });
}

std::string TextOf(const std::vector<uint8_t>& f, const char* name) {
  HelpText t;
  if (!FindHelpTopic(f.data(), f.size(), name, &t)) return "<none>";
  return std::string(f.begin() + t.offset, f.begin() + t.offset + t.length);
}

TEST(HelpFile, LayoutAndLookup) {
  const std::vector<uint8_t> f = SmallFile();
  ASSERT_EQ(CheckHelpFile(f.data(), f.size()), 1);
  // Four names, sorted, then a table of three topics.
  EXPECT_EQ(f[0] | f[1] << 8, 4);
  // Names are kept upper-cased in byte order; the space in TRACK VIEW sorts before the S of
  // TRACKS.
  const char* sorted[] = {"EVENT VIEW", "HELP USING HELP!", "TRACK VIEW", "TRACKS"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(reinterpret_cast<const char*>(&f[2 + 36 * i]), sorted[i]);
  // Two count bytes, four 36-byte index entries, three 8-byte table entries and texts of 32, 7 and
  // 5 bytes make 214. The text under two names is stored once, and no terminator follows a text.
  EXPECT_EQ(f.size(), 2u + 36 * 4 + 8 * 3 + 32 + 7 + 5);

  EXPECT_EQ(TextOf(f, "TRACK VIEW"), "Tracks.~EVENT VIEW\r\n~note view\r\n");
  EXPECT_EQ(TextOf(f, "  tracks "), TextOf(f, "TRACK VIEW"));  // trimmed, upper-cased, same topic
  EXPECT_EQ(TextOf(f, "help using help!"), "Help.");
  // Near misses: nothing, a prefix, a longer name, and names before the first and after the last
  // entry.
  for (const char* missing : {"", "TRACK", "TRACK VIEWS", "A", "ZZZ"}) EXPECT_EQ(TextOf(f, missing), "<none>") << missing;
}

TEST(HelpFile, RelatedLists) {
  struct Case {
    std::string bytes;  // what follows the first "~"
    std::vector<std::string> names;
  } cases[] = {
      {"EVENT VIEW\r\n~note view\r\n", {"EVENT VIEW", "note view"}},
      {"ONE\r\nmore text", {"ONE"}},  // the list ends at a byte other than "~"
      {"ONE\nTWO", {"ONE"}},          // a bare line feed ends a name too
      {"LAST", {"LAST"}},             // the length ends the list
      {std::string(40, 'X') + "\r\n", {std::string(31, 'X')}},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(ReadRelatedTopics(p, 0, static_cast<uint32_t>(c.bytes.size())), c.names) << c.bytes;
  }
  std::string many;
  // Twenty names are offered, but the list stops at 15.
  for (int i = 0; i < 20; ++i) many += "T" + std::to_string(i) + "\r\n~";
  const auto* p = reinterpret_cast<const uint8_t*>(many.data());
  EXPECT_EQ(ReadRelatedTopics(p, 0, static_cast<uint32_t>(many.size())).size(), 15u);
}

// Overwrites four bytes in place, low byte first; the vector must already reach at + 3.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(HelpFile, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = SmallFile();
  // Topic 0's table entry starts here, at byte 146: its text offset, then its length at byte 150.
  const size_t table = 2 + 36 * 4;
  // Setting the count's high byte to 0x10 makes 4100 names, far beyond the file. A length of
  // 0xFFFFFFFF added to an offset in 32 bits would wrap to one less than the offset and seem to
  // fit, so that case needs a check that does not wrap.
  struct Fault {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  } faults[] = {
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
      {"one byte", [](std::vector<uint8_t>& f) { f.resize(1); }},
      {"index past the end", [](std::vector<uint8_t>& f) { f[1] = 0x10; }},
      {"cut inside the index", [](std::vector<uint8_t>& f) { f.resize(2 + 36 * 3); }},
      {"cut inside the table", [&](std::vector<uint8_t>& f) { f.resize(table + 4); }},
      {"name without its zero", [](std::vector<uint8_t>& f) { std::memset(&f[2], 'A', 34); }},
      {"names out of order", [](std::vector<uint8_t>& f) { std::swap_ranges(&f[2], &f[38], &f[38]); }},
      {"topic number past the table", [](std::vector<uint8_t>& f) { f[2 + 34] = 200; }},
      {"text offset past the end", [&](std::vector<uint8_t>& f) { Put32(f, table, 0xFFFFFF00u); }},
      {"text length past the end", [&](std::vector<uint8_t>& f) { Put32(f, table + 4, 0xFFFFFFFFu); }},
      {"text cut short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
  };
  for (const Fault& fault : faults) {
    std::vector<uint8_t> f = good;
    fault.apply(f);
    EXPECT_EQ(CheckHelpFile(f.data(), f.size()), 0) << fault.what;
  }
  // An empty index is a (useless) good file.
  const uint8_t none[2] = {0, 0};
  EXPECT_EQ(CheckHelpFile(none, 2), 1);
}

// A refusal is an empty vector. "A" and "a" fold to one name, lookup trims blanks so a padded name
// would not match, and 33 characters plus the zero fill the 34-byte name field.
TEST(HelpFile, WriterRefusesNamesItCouldNotFind) {
  EXPECT_TRUE(BuildHelpFile({{{"A", "a"}, "x"}}).empty());  // the same name twice
  EXPECT_TRUE(BuildHelpFile({{{" PADDED"}, "x"}}).empty());
  EXPECT_TRUE(BuildHelpFile({{{std::string(34, 'N')}, "x"}}).empty());
  EXPECT_TRUE(BuildHelpFile({{{""}, "x"}}).empty());
  EXPECT_FALSE(BuildHelpFile({{{std::string(33, 'N')}, "x"}}).empty());
}

}  // namespace
}  // namespace quav
