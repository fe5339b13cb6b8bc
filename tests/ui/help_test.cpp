// Help on the fake terminal: pages, the title and prompt, related topics,
// the unknown-topic picker, failures, and F1 from a dialog.
#include "ui/help.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/term/keycodes.h"
#include "ui/dialog.h"
#include "ui/helpfile.h"
#include "ui_fixture.h"

namespace quav {
namespace {

// Empty stands for no help file: FindTestHelp then returns 0 and leaves the caller's path alone.
std::string help_path;

int FindTestHelp(const char*, std::string* path) {
  if (help_path.empty()) return 0;
  *path = help_path;
  return 1;
}

// Gives each test a fresh help window, ShowHelp as the help hook and a small help file on disk.
// Tests queue keys, bring up help and then compare the snapshots taken along the way with the
// expected rows.
class HelpTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(CreateHelpWindow(), 1);
    SetHelpFileFinder(FindTestHelp);
    SetHelpHook(ShowHelp);
    // In these texts '|' switches the highlight on and off, a form feed starts a new page and '~'
    // begins each related name. OTHER has no list, so help ends after its text.
    Write(BuildHelpFile({
        {{"TWO PAGES"}, "First |page| line\nsecond line\fPage two~other\r\n~NO SUCH PAGE\r\n"},
        {{"OTHER"}, "Other text.\n\nNo related list."},
        {{"HELP USING HELP!"}, "How to use help."},
        {{"DIALOG BOXES"}, "Moving between fields."},
    }));
  }
  void TearDown() override {
    // The hook goes first, so that F1 cannot start help once its window is deleted.
    SetHelpHook(nullptr);
    SetHelpFileFinder(nullptr);
    DeleteHelpWindow();
    std::remove(help_path.c_str());
    help_path.clear();
    UiTest::TearDown();
  }
  // Writes the bytes as the current help file, replacing any earlier one. A failed ASSERT_NE
  // returns from this function only; the caller goes on.
  void Write(const std::vector<uint8_t>& bytes) {
    help_path = ::testing::TempDir() + "QUAVERLY-" + std::to_string(getpid()) + ".HLP";  // one per test process
    FILE* f = std::fopen(help_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Rows top..top+n-1 of a snapshot, columns left..left+width-1.
  static std::vector<std::string> Block(const Snapshot& s, int top, int n, int left, int width) {
    std::vector<std::string> rows;
    for (int r = top; r < top + n; ++r) rows.push_back(Cut(s.rows[static_cast<size_t>(r)], left, width));
    return rows;
  }
  static void Print(const std::vector<std::string>& rows) {
    for (const std::string& r : rows) std::printf("\"%s\",\n", r.c_str());
  }
  // Help window rows of each snapshot.
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) TypeLater(k);
  }
};

const std::string BLANK = "║" + std::string(68, ' ') + "║";

TEST_F(HelpTest, TwoPagesThenARelatedTopic) {
  PushHelpTopic("two pages");
  // The keys turn to page two, open the picker, take its highlighted first name and end help, with
  // one snapshot before each.
  Keys({"x", "x", "\r", "x"});
  ShowHelp();
  PopHelpTopic();
  ASSERT_EQ(snapshots.size(), 4u);
  std::vector<std::string> page1 = {
      "╔═ TWO PAGES ════════════════════════════════════════════════════════╗",
      "║First page line                                                     ║",
      "║second line                                                         ║",
  };
  // Two text rows and 16 blank ones make the 18 rows a page can hold; with the frame the window is
  // 20 rows high.
  page1.insert(page1.end(), 16, BLANK);
  page1.push_back("╚═════════ Press a key to continue, or <Escape> to quit help ════════╝");
  EXPECT_EQ(Block(snapshots[0], 0, 20, 5, 70), page1);
  // Text, highlight and reversed title colours.
  EXPECT_EQ(snapshots[0].attrs[1][6], 0x07);
  // Text starts at column 6, after the frame at column 5, so "First " fills 6 to 11 and the
  // highlighted "page" 12 to 15; column 16 is plain again.
  EXPECT_EQ(snapshots[0].attrs[1][12], 0x09);
  EXPECT_EQ(snapshots[0].attrs[1][16], 0x07);
  EXPECT_EQ(snapshots[0].attrs[0][8], 0x70);

  const std::vector<std::string> page2 = {
      "╔═ TWO PAGES (Continued) ════════════════════════════════════════════╗",
      "║Page two                                                            ║",
      BLANK,
  };
  EXPECT_EQ(Block(snapshots[1], 0, 3, 5, 70), page2);
  EXPECT_EQ(Block(snapshots[1], 19, 1, 5, 70),
            std::vector<std::string>{"╚══════ Press a key to see related topics, or <Escape> to quit ══════╝"});

  const std::vector<std::string> picker = {
      "╔══════════════════════════════════╗",
      "║Pick a related topic:             ║",
      "║┌────────────────────────────────┐║",
      "║│other                           ▲║",
      "║│NO SUCH PAGE                    ▓║",
      "║│HELP USING HELP!                ░║",
      "║│                                ▼║",
      "║└────────────────────────────────┘║",
      "╚══════════════════════════════════╝",
  };
  // The file lists only the first two names; the picker adds HELP USING HELP! itself. Names appear
  // as written in the file, even one that has no page.
  EXPECT_EQ(Block(snapshots[2], 1, 9, 35, 36), picker);
  // The picker's top left corner is at row 1, column 35, so its first name begins at row 4, column
  // 37.
  EXPECT_EQ(snapshots[2].attrs[4][37], 0x70);  // the highlighted name
  EXPECT_EQ(snapshots[2].attrs[5][37], 0x07);

  // "other" was looked up as OTHER; its text has no "~": any key ends help.
  const std::vector<std::string> other = {
      "╔═ OTHER ════════════════════════════════════════════════════════════╗",
      "║Other text.                                                         ║",
      BLANK,
      "║No related list.                                                    ║",
  };
  EXPECT_EQ(Block(snapshots[3], 0, 4, 5, 70), other);
  EXPECT_FALSE(HelpRunning());
  EXPECT_TRUE(HelpWindow()->flags & WIN_HIDDEN);
  EXPECT_EQ(Shown(1, 5, 20), std::string(20, ' '));  // the screen is back as it was
}

TEST_F(HelpTest, UnknownTopicOffersHelpUsingHelp) {
  PushHelpTopic("NO SUCH PAGE");
  // The first key leaves the apology for a picker that holds HELP USING HELP! alone, and Enter
  // opens it.
  Keys({"x", "\r", keys::ESC});
  ShowHelp();
  PopHelpTopic();
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(Block(snapshots[0], 0, 3, 5, 70), (std::vector<std::string>{
      "╔═ NO SUCH PAGE ═════════════════════════════════════════════════════╗",
      BLANK,
      "║ Sorry, no help is available on that topic.                         ║",
  }));
  EXPECT_EQ(Block(snapshots[1], 4, 5, 36, 34), (std::vector<std::string>{
      "│HELP USING HELP!                ▲",
      "│                                ▓",
      "│                                ░",
      "│                                ▼",
      "└────────────────────────────────┘",
  }));
  EXPECT_EQ(Block(snapshots[2], 0, 2, 5, 70), (std::vector<std::string>{
      "╔═ HELP USING HELP! ═════════════════════════════════════════════════╗",
      "║How to use help.                                                    ║",
  }));
}

TEST_F(HelpTest, EscapeQuitsAndF1InsideHelpDoesNothing) {
  // Nothing pushed: help on using help. F1 while it shows changes nothing.
  Keys({"\x1bOP", keys::ESC});
  ShowHelp();
  // Two keys but one snapshot: F1 must not bring up a second page.
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(Cut(snapshots[0].rows[0], 5, 22), "╔═ HELP USING HELP! ══");
  EXPECT_FALSE(HelpRunning());
}

TEST_F(HelpTest, F1InADialogShowsDialogHelp) {
  static const DialogItem items[] = {TextItem(2, 3, "Name:", 0, 10)};
  static const Dialog d{"Some dialog", 8, 40, 1, items};
  char name[11] = "";
  // F1 opens help, the first Escape closes it and the second leaves the dialog, which then returns
  // 0.
  Keys({"\x1bOP", keys::ESC, keys::ESC});
  EXPECT_EQ(RunDialog(d, {name}), 0);
  bool shown = false;
  for (const Snapshot& s : snapshots) shown |= Cut(s.rows[0], 5, 18) == "╔═ DIALOG BOXES ══";
  EXPECT_TRUE(shown);
}

TEST_F(HelpTest, MissingOrDamagedFileIsReported) {
  struct Case {
    std::vector<uint8_t> bytes;  // empty: no file at all
    const char* message;
  } cases[] = {
      {{}, "Cannot access help file"},
      {{5, 0, 'A'}, "The help file is damaged"},
  };
  for (const Case& c : cases) {
    // The checks below read snapshots[0], which would otherwise still be the previous case's
    // screen.
    snapshots.clear();
    if (c.bytes.empty()) {
      std::remove(help_path.c_str());
      help_path.clear();
    } else {
      // A count of 5 names with a single byte behind it cannot be a whole index.
      Write(c.bytes);
    }
    Keys({"x"});
    ShowHelp();
    ASSERT_FALSE(snapshots.empty());
    const std::string row = snapshots[0].rows[ERROR_WINDOW_TOP + 2];
    EXPECT_NE(row.find(c.message), std::string::npos) << row;
    EXPECT_FALSE(HelpRunning());
  }
}

}  // namespace
}  // namespace quav
