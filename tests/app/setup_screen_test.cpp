// The setup screen: its main menu and colour screen as shown, editing the
// colours, the directory, the IRQ and the port, saving QUAVERLY.INI and
// leaving without saving.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/config.h"
#include "app/setup_screen.h"
#include "platform/dosfs.h"
#include "platform/temp_dir.h"
#include "platform/timer.h"
#include "screen/screen_fixture.h"
#include "ui/help_topic.h"

namespace quav {
namespace {

using Screen = std::vector<std::string>;
// Filled by the hook in SetUp. A screen is compared with the last one stored only, so one that
// comes back later is stored again.
std::vector<Screen> screens;  // each different screen shown while keys were awaited
std::string sample_attrs;     // rows 15-22 of the first colour sample shown, one byte a cell

// Keys are queued first, then RunSetupScreen reads them until it is left. Meanwhile a periodic
// hook photographs the terminal, and the tests examine those pictures afterwards, since the
// screens are gone by the time the call returns.
class SetupScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(dir.ok());
    config = DefaultConfig();
    screens.clear();
    sample_attrs.clear();
    // The hook has no capture and finds the terminal through self, so this comes before the jobs
    // are enabled.
    self = this;
    SetPeriodicHook(JOB_NOW_DISPLAY, [] {
      Screen s;
      for (int r = 0; r < FakeTerminal::ROWS; ++r) s.push_back(self->term.Row(r));
      if (screens.empty() || screens.back() != s) screens.push_back(s);
      // Taken once, and only while the sample for the pull-down menus is up, because later samples
      // have other colours.
      if (sample_attrs.empty() && s[1].find("<< SCREEN COLORS >>") != std::string::npos &&
          s[15].find("Pull-down menus") != std::string::npos) {
        for (int r = 15; r < 23; ++r) {
          // Cells are stored row by row, 80 to a row, which is how the lookup in the colour test
          // finds them again.
          for (int c = 0; c < FakeTerminal::COLS; ++c) sample_attrs.push_back(static_cast<char>(self->term.Attr(r, c)));
        }
      }
    });
    EnablePeriodicJobs(true);
  }
  void TearDown() override {
    // Help topics opened by the setup screen must all be closed again when it is left.
    EXPECT_EQ(HelpTopicDepth(), 0);
    EnablePeriodicJobs(false);
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    config = DefaultConfig();
    ScreenTest::TearDown();
  }
  // Each call is a group of its own with a delay before it, which lets the hook see the screen
  // that the previous group produced. That is why tests split their keys where they want a
  // picture.
  void Keys(const std::string& keys) { term.Type(keys, 500); }
  std::string IniBytes() const {
    // Read as binary so that the comparison covers the exact bytes; a missing file gives an empty
    // string.
    std::ifstream in(dir.Path(CONFIG_FILE_NAME), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The first screen shown that holds text.
  static const Screen* Showing(const std::string& text) {
    // The result points into screens and holds only until that list changes; text that was never
    // shown gives null.
    for (const Screen& s : screens) {
      for (const std::string& row : s) {
        if (row.find(text) != std::string::npos) return &s;
      }
    }
    return nullptr;
  }

  TempDir dir;
  static inline SetupScreenTest* self = nullptr;
};

std::string Framed(const std::string& text, int col) {
  std::string inner(78, ' ');
  // The frame takes screen column 0, so column 21 is place 20 of the inside. col must be at least
  // 1, and the text must be plain ASCII that fits, or the row would no longer be 80 cells wide.
  inner.replace(static_cast<size_t>(col - 1), text.size(), text);
  return "║" + inner + "║";
}

TEST_F(SetupScreenTest, TheMainMenuAndTheColourScreenAsShown) {
  Keys("1");
  // Return leaves the colour screen, and 6 leaves the menu without saving.
  Keys("\r6");
  RunSetupScreen();

  const std::string top = "╔" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "═"; return s; }() + "╗";
  // Each box character is three bytes in UTF-8, so cutting 3 bytes from the front and 3 from the
  // end strips the two corners.
  const std::string bottom = "╚" + top.substr(3, top.size() - 6) + "╝";
  Screen menu(25, Framed("", 1));
  menu[0] = top;
  menu[24] = bottom;
  const std::pair<int, const char*> lines[] = {
      {1, "Quaverly Release 2 Configuration Setup"}, {5, "(1) Screen Colors"},
      {6, "(2) Default Drive/Directory"},            {7, "(3) MPU IRQ Number"},
      {8, "(4) MPU Base Port Address"},              {10, "(5) Save changed settings as new defaults"},
      {11, "(6) Start Quaverly using changed settings"}, {13, "(7) Quit without saving or using changes"},
      {16, "Press the number of your choice: "},
  };
  for (const auto& [row, text] : lines) menu[static_cast<size_t>(row)] = Framed(text, 21);
  ASSERT_FALSE(screens.empty());
  // The very first picture has to be the menu, before any key has been read.
  EXPECT_EQ(screens.front(), menu);

  const Screen* colours = Showing("<< SCREEN COLORS >>");
  ASSERT_NE(colours, nullptr);
  const Screen expected_top = {
      "",
      " << SCREEN COLORS >>",
      " Use <Up> and <Down> cursor keys to move between lines.",
      " Use <+> and <-> to cycle through choices on a line.",
      " Press <Return> when done to return to the Main Menu.",
      "",
      "        DISPLAY SECTION: Pull-down menus",
      " Highlighted Foreground: Light Blue",
      "      Normal Foreground: Light Grey",
      "             Background: Black",
  };
  for (size_t r = 0; r < expected_top.size(); ++r) {
    std::string want = expected_top[r];
    // Padding by bytes works here because these rows are plain ASCII; the framed rows of the
    // sample below are written out in full width instead.
    want.resize(80, ' ');
    EXPECT_EQ((*colours)[r], want) << r;
  }
  std::string dashes;
  // The title row has to match the 58 cells inside the frame: 1 dash, 15 letters of title and 42
  // dashes.
  for (int i = 0; i < 42; ++i) dashes += "─";
  std::string blank58(58, ' ');
  const Screen sample = {
      "          ┌─Pull-down menus" + dashes + "┐          ",
      "          │" + blank58 + "│          ",
      "          │    Highlighted     (Reverse highlighted)                 │          ",
      "          │" + blank58 + "│          ",
      "          │    Normal          (Reverse normal)                      │          ",
      "          │" + blank58 + "│          ",
      "          │" + blank58 + "│          ",
      "          └" + [] { std::string s; for (int i = 0; i < 58; ++i) s += "─"; return s; }() + "┘          ",
  };
  for (size_t r = 0; r < sample.size(); ++r) EXPECT_EQ((*colours)[15 + r], sample[r]) << 15 + r;
  // The sample in the set's colours: normal light grey on black, the
  // highlighted word light blue, the reversed texts the other way round.
  ASSERT_EQ(sample_attrs.size(), 8u * 80);
  auto attr = [](int row, int col) { return static_cast<uint8_t>(sample_attrs[static_cast<size_t>((row - 15) * 80 + col)]); };
  // An attribute holds the background in the high half and the foreground in the low half, so 0x07
  // is 7 on 0 and its reverse is 0x70.
  EXPECT_EQ(attr(19, 15), 0x07);
  EXPECT_EQ(attr(17, 15), 0x09);
  EXPECT_EQ(attr(19, 31), 0x70);
  // Light blue is 9, and only its lower three bits fit a background: 9 & 7 = 1, which gives 0x10.
  EXPECT_EQ(attr(17, 31), 0x10);  // a background has three bits
}

// A page as shown: rows 0-24, each padded to 80 columns.
Screen Page(std::initializer_list<std::pair<int, const char*>> lines) {
  Screen page(25, std::string(80, ' '));
  // As many cells are replaced as the text is long, so the row stays at 80 columns.
  for (const auto& [row, text] : lines) page[static_cast<size_t>(row)].replace(0, std::string(text).size(), text);
  return page;
}

TEST_F(SetupScreenTest, TheIrqAndPortPagesAsShown) {
  Keys("3");
  Keys("\r4");
  Keys("\r6");
  RunSetupScreen();

  const Screen* irq = Showing("<< MPU IRQ NUMBER >>");
  ASSERT_NE(irq, nullptr);
  // Whole pages are compared, so leftovers of the main menu in rows not listed would fail the
  // test.
  EXPECT_EQ(*irq, Page({
                      {1, " << MPU IRQ NUMBER >>"},
                      {3, " Do not change this value unless you have a modified"},
                      {4, " MPU card that generates an interrupt other than IRQ 2!"},
                      {10, " Press a number from 0 to 7 for a new IRQ,"},
                      {11, " OR press <Return> to go back to the Main Menu."},
                      {13, " Current IRQ number is: 2"},
                      {18, " (On Linux the built-in interface does not use it; it is kept in QUAVERLY.INI.)"},
                  }));
  const Screen* port = Showing("<< BASE PORT ADDRESS >>");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(*port, Page({
                       {1, " << BASE PORT ADDRESS >>"},
                       {3, " Do not change this value unless you have a modified"},
                       {4, " MPU card that uses a base port address other than 330h!"},
                       {6, " Enter a new base address (in hexadecimal):"},
                       {8, " >330"},
                       {18, " (On Linux the built-in interface does not use it; it is kept in QUAVERLY.INI.)"},
                   }));
}

TEST_F(SetupScreenTest, ChangesAreSavedAndReadBack) {
  // Colours: the next set (dialog boxes), normal foreground up from 7 past
  // 15 to 0, background down from 0 to 7.
  Keys("1+");
  // Two steps down: past the highlighted foreground to the normal one.
  Keys("\x1b[B\x1b[B");
  // Eight steps lead from 7 to 15, and the ninth goes round to 0.
  Keys("+++++++++");
  // Going down from 0 gives 7, not 15, because a background has only eight colours.
  Keys("\x1b[B-\r");
  Keys("2/home/me/");
  // The blanks before Return are dropped: the directory is expected to end in "songs".
  Keys("songs  \r");
  Keys("35\r");
  // Ctrl-U removes the 330 already in the field, and the new digits are read as hexadecimal.
  Keys("4\x15" "340\r");
  Keys("5");
  // y answers the question about saving, then 6 leaves the menu.
  Keys("y6");
  RunSetupScreen();

  const ColorSet dialog = config.screen_colors[COLORS_DIALOG];
  EXPECT_EQ(dialog.hot, 9);
  EXPECT_EQ(dialog.fg, 0);
  EXPECT_EQ(dialog.bg, 7);
  EXPECT_STREQ(config.default_dir, "/home/me/songs");
  EXPECT_EQ(config.mpu_irq, 5);
  EXPECT_EQ(config.mpu_port, 0x340);
  ASSERT_NE(Showing("Sure you want to save changes (y/n)? "), nullptr);

  // The file holds what the screen set.
  const Config edited = config;
  // Back to the defaults first, so that the values compared below must have come from the file.
  config = DefaultConfig();
  ASSERT_EQ(ReadConfig(), CONFIG_READ);
  uint8_t a[CONFIG_FILE_BYTES], b[CONFIG_FILE_BYTES];
  // Comparing the encoded forms covers what the file stores, including settings this test did not
  // touch.
  EncodeConfig(config, a);
  EncodeConfig(edited, b);
  EXPECT_EQ(std::string(a, a + sizeof a), std::string(b, b + sizeof b));
}

TEST_F(SetupScreenTest, LeavingWithoutSavingKeepsTheFileAndEscapeKeepsAValue) {
  // A value other than the default goes into the file first, so an unwanted save would show in its
  // bytes.
  config.mpu_irq = 3;
  ASSERT_EQ(WriteConfig(), 1);
  const std::string before = IniBytes();
  // A colour changed, a directory typed and then abandoned with Escape, a
  // port of 0 refused, the save question answered No, then Start.
  Keys("1\x1b[B+\r");
  Keys("2/tmp\x1b");
  // After the refusal the port page stays open, and the next group of keys clears the field and
  // enters 330.
  Keys("4\x15" "000\r");
  Keys("\x15" "330\r");
  // x is not a choice and rings, 5 asks about saving, n declines, and 6 starts with the settings
  // as they are in memory.
  Keys("x5n6");
  const int bells = term.Bells();
  RunSetupScreen();
  EXPECT_EQ(IniBytes(), before);
  EXPECT_STREQ(config.default_dir, "");
  // The one step from 9 to 10 stays in force for this run even though the file was not written.
  EXPECT_EQ(config.screen_colors[COLORS_MENU].hot, 10);
  EXPECT_EQ(term.Bells() - bells, 2);  // the port 0 and the unknown choice
}

TEST_F(SetupScreenTest, ASaveThatCannotCreateTheFileSaysSo) {
  // Nothing can be written beside QUAVERLY.INI: the settings are not saved,
  // and the menu must not look as after a save.
  ASSERT_TRUE(dir.MakeDir("QUAVERLY.INI.new"));
  // Changes the IRQ so that there is something to save.
  Keys("35\r");
  Keys("5");
  Keys("y");
  // The error report waits for a key. Without this one it would take the 6, and the menu would
  // never be left.
  Keys("k");  // the report's key
  Keys("6");
  RunSetupScreen();
  // The directory stands where the new file would be written, so QUAVERLY.INI itself must not have
  // come into being.
  EXPECT_FALSE(DosExists(dir.Path(CONFIG_FILE_NAME).c_str()));
  EXPECT_NE(Showing("Error writing QUAVERLY.INI.  Press a key..."), nullptr);
}

TEST_F(SetupScreenTest, QuitEndsTheProgramWithCodeZero) {
  Keys("7");
  // The exit happens in a child process, so it does not end the test run. The keys are queued
  // beforehand so that the child finds them waiting.
  EXPECT_EXIT(RunSetupScreen(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quav
