// The help file that ships with the program has a page for every topic the
// program can push: every literal topic in the sources, every menu title and
// every menu entry; and every related topic it offers leads to a page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ui/help_topic.h"
#include "ui/helpfile.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

// A file that cannot be opened gives an empty string, so a missing help file reaches CheckHelpFile
// as zero bytes and is refused there.
std::string ReadWhole(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

std::vector<uint8_t> ShippedHelpFile() {
  const std::string bytes = ReadWhole(std::string(QUAV_BIN_DIR) + "/QUAVERLY.HLP");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// As PushHelpTopic keeps it.
std::string Pushed(const std::string& name) { return name.substr(0, HELP_TOPIC_LENGTH); }

// Reads each file whole, so a call broken between the parenthesis and its string still matches.
// Only string literals are found; a topic passed as a variable escapes this scan.
std::set<std::string> TopicsPushedInSources() {
  std::set<std::string> topics;
  // The backslash before the last quote keeps )" from occurring inside the raw string, where it
  // would end the literal early.
  const std::regex push(R"(PushHelpTopic\(\s*"([^"]*)\")");
  const std::filesystem::path src = std::filesystem::path(QUAV_TEST_DATA_DIR) / ".." / ".." / "src";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = ReadWhole(entry.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), push), end; m != end; ++m) {
      topics.insert(Pushed((*m)[1]));
    }
  }
  return topics;
}

std::set<std::string> MenuTopics() {
  std::set<std::string> topics;
  for (int m = 0; m < menu_bar.menu_count; ++m) {
    const Menu& menu = menu_bar.menus[m];
    topics.insert(Pushed(menu.title));
    for (int i = 0; i < menu.item_count; ++i) {
      // Entries whose label starts with '-' need no page; the others are looked up as title,
      // space, label, as in "File Load".
      if (menu.items[i].label[0] == '-') continue;
      topics.insert(Pushed(std::string(menu.title) + " " + menu.items[i].label));
    }
  }
  return topics;
}

TEST(HelpCoverage, EveryPushedTopicHasAPage) {
  const std::vector<uint8_t> f = ShippedHelpFile();
  ASSERT_EQ(CheckHelpFile(f.data(), f.size()), 1) << "QUAVERLY.HLP missing or damaged";
  std::set<std::string> topics = TopicsPushedInSources();
  // Without these known names, a scan that matched nothing would let the test pass while checking
  // too little.
  EXPECT_TRUE(topics.count("TRACK VIEW") && topics.count("DIALOG BOXES")) << "the source scan found nothing";
  const std::set<std::string> menus = MenuTopics();
  EXPECT_TRUE(menus.count("File Load"));
  topics.insert(menus.begin(), menus.end());
  topics.insert("HELP USING HELP!");  // the empty stack's topic
  topics.insert("HELP INDEX");
  std::set<std::string> missing;
  for (const std::string& t : topics) {
    HelpText text;
    if (!FindHelpTopic(f.data(), f.size(), t.c_str(), &text)) missing.insert(t);
  }
  EXPECT_EQ(missing, std::set<std::string>{});
}

TEST(HelpCoverage, EveryRelatedTopicHasAPageAndEveryPageFits) {
  const std::vector<uint8_t> f = ShippedHelpFile();
  ASSERT_EQ(CheckHelpFile(f.data(), f.size()), 1);
  const unsigned count = static_cast<unsigned>(f[0] | f[1] << 8);
  ASSERT_GT(count, 100u);
  for (unsigned i = 0; i < count; ++i) {
    // Entries follow the two-byte count. The name can be read as a C string because CheckHelpFile
    // refuses an index name without its terminating zero.
    const char* name = reinterpret_cast<const char*>(&f[2 + HELP_INDEX_ENTRY_BYTES * i]);
    HelpText t;
    ASSERT_TRUE(FindHelpTopic(f.data(), f.size(), name, &t)) << name;
    const std::string text(f.begin() + t.offset, f.begin() + t.offset + t.length);
    const size_t tilde = text.find('~');
    // Pages of at most 18 rows of 68 columns, so that nothing runs into
    // the frame or the prompt.
    size_t rows = 1;
    size_t cols = 0;
    // Counts what stands before the related list, or the whole text if there is none. A form feed
    // sets rows to 0 and then adds 1, so the next page starts at row 1; '|' switches the highlight
    // and takes no column.
    for (char c : text.substr(0, tilde)) {
      if (c == '\f') rows = 0;
      if (c == '\n' || c == '\f') {
        ++rows;
        cols = 0;
      } else if (c != '|') {
        ++cols;
      }
      EXPECT_LE(rows, 18u) << name;
      EXPECT_LE(cols, 68u) << name;
    }
    EXPECT_NE(tilde, std::string::npos) << name << " offers no related topics";
    // Without this, npos + 1 would wrap to 0 and the page's own text would be read as a list of
    // names.
    if (tilde == std::string::npos) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (const std::string& r : ReadRelatedTopics(bytes, static_cast<uint32_t>(tilde + 1),
                                                  static_cast<uint32_t>(text.size()))) {
      EXPECT_TRUE(FindHelpTopic(f.data(), f.size(), r.c_str(), &t)) << name << " -> " << r;
    }
  }
}

}  // namespace
}  // namespace quav
