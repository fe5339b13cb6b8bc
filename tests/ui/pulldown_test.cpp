/*
 * Drives the pull-down menus with scripted keys and mouse reports on a fake terminal and checks
 * the boxes drawn, the entry chosen and the handler run. Input is queued first; PullDown then
 * consumes it and returns an entry's index, OpenMenu returns menu * 256 + entry, and both give -1
 * when the menus are left without a choice. To see a box while it is open, a test queues F1, whose
 * help hook runs in the middle of the navigation. Hooks cannot capture, so static variables carry
 * the fixture and the results in and out. The tests share the global menu_bar, which the fixture
 * resets before and after each of its tests.
 */
#include "ui/pulldown.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/report.h"
#include "screen/display.h"
#include "screen/screen_fixture.h"
#include "ui/help_topic.h"

namespace quav {
namespace {

constexpr const char* DOWN = "\x1b[B";
constexpr const char* UP = "\x1b[A";
constexpr const char* LEFT = "\x1b[D";
constexpr const char* RIGHT = "\x1b[C";
constexpr const char* ENTER = "\r";
constexpr const char* F1 = "\x1bOP";

// Three different values, so that an attribute check can tell a hot letter from plain text.
constexpr uint8_t HOT = 14, FG = 7, BG = 1;

class MenuTest : public ScreenTest {
 public:
  // For hooks that look at the screen while a box is open.
  FakeTerminal& Term() { return term; }
  // Public like Term, because hooks reach it through a MenuTest pointer, and C++ does not let a
  // derived test class use protected members of its base that way.
  std::string Text(int r, int c, int n) const { return Shown(r, c, n); }

 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetMenuBar();
    // The colours must be in place before DrawMenuBar, which paints the titles with them.
    menu_bar.hot_fg = HOT;
    menu_bar.fg = FG;
    menu_bar.bg = BG;
    ASSERT_EQ(DrawMenuBar(menu_bar, 0), 1);
    RefreshWindow(menu_bar.bar_window);
    // Topics left by an earlier test would spoil the checks that HelpTopicDepth is 0 after a menu
    // closes.
    while (PopHelpTopic()) {
    }
  }
  void TearDown() override {
    ResetMenuBar();
    // A hook left set could still reach, through its static pointer, a fixture that no longer
    // exists.
    SetHelpHook(nullptr);
    ScreenTest::TearDown();
  }

  static void EnableAll() {
    for (int m = 0; m < MENU_COUNT; ++m) {
      // Separators are marked enabled too, so a test that sees them skipped shows they are skipped
      // as separators and not as disabled entries.
      for (int i = 0; i < menu_bar.menus[m].item_count; ++i) menu_bar.menus[m].items[i].enabled = 1;
    }
  }
  // Keys as the terminal sends them.
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) term.Type(k);
  }
  // A lone Escape, typed last so that nothing makes it an Alt key.
  void Escape() { term.Type("\x1b"); }

  static uint8_t Attr(uint8_t fg, uint8_t bg) { return MakeAttribute(fg, bg); }
};

TEST_F(MenuTest, BarShowsTitlesAtTheirColumnsWithHotFirstLetters) {
  // Two blanks part the titles: "File" at 2 is 4 long, so "Realtime" starts at 2 + 4 + 2 = 8, and
  // "Mark" at 8 + 8 + 2 = 18.
  const struct {
    const char* title;
    int col;
  } expected[] = {{"File", 2},  {"Realtime", 8}, {"Mark", 18}, {"Goto", 24},
                  {"Edit", 30}, {"Track", 36},   {"View", 43}, {"Settings", 49}};
  for (const auto& e : expected) {
    EXPECT_EQ(Shown(0, e.col, static_cast<int>(std::strlen(e.title))), e.title);
    EXPECT_EQ(term.Attr(0, e.col), Attr(HOT, BG)) << e.title;
    EXPECT_EQ(term.Attr(0, e.col + 1), Attr(FG, BG)) << e.title;
  }
  EXPECT_EQ(Shown(0, 0, 2), "  ");
  EXPECT_TRUE(menu_bar.bar_window->flags & WIN_KEEP_CURSOR);
}

TEST_F(MenuTest, HotLettersAreInTheirLabelsAndDistinctWithinEachMenu) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    // A new set for each menu: two menus may share a hot letter, two entries of one menu may not.
    std::set<int> seen;
    const Menu& menu = menu_bar.menus[m];
    for (int i = 0; i < menu.item_count; ++i) {
      const MenuItem& it = menu.items[i];
      if (it.label[0] == '-') continue;
      // Stops the test before the next line could index past the label's end.
      ASSERT_LT(it.hot_index, static_cast<int>(std::strlen(it.label))) << it.label;
      // Compared in upper case, because a typed hot letter is taken in either case.
      EXPECT_TRUE(seen.insert(std::toupper(it.label[it.hot_index])).second) << menu.title << " / " << it.label;
      // An accelerator and its label come as a pair: an entry has both or neither.
      EXPECT_EQ(it.key_code == NO_KEY, it.key_label[0] == '\0') << it.label;
    }
  }
}

// The KeyCode a key label names, worked out from the label's words.
int KeyOfLabel(const std::string& label) {
  const struct {
    const char* prefix;
    KeyCode (*f)(int);
  } fkeys[] = {{"F", KeyF}, {"Ctrl-F", KeyCtrlF}, {"Alt-F", KeyAltF}, {"Sh-F", KeyShiftF}};
  for (const auto& f : fkeys) {
    const std::string p = f.prefix;
    // The prefix must stand at the very start with a digit right after it. "Ctrl-F6" fails on "F",
    // matches "Ctrl-F" and gives KeyCtrlF(6).
    if (label.rfind(p, 0) == 0 && label.size() > p.size() && std::isdigit(label[p.size()])) {
      return f.f(std::stoi(label.substr(p.size())));
    }
  }
  const struct {
    const char* label;
    int key;
  } named[] = {{"Ctrl-Home", KEY_CTRL_HOME}, {"Ctrl-End", KEY_CTRL_END}, {"Ctrl-PgUp", KEY_CTRL_PGUP},
               {"Ctrl-PgDn", KEY_CTRL_PGDN}, {"Ctrl-W", 'W' - '@'}};
  for (const auto& n : named) {
    if (label == n.label) return n.key;
  }
  if (label.size() == 1) return label[0];
  // An unknown label gives a negative value, so the caller's comparison fails and names the entry.
  return -2;
}

TEST_F(MenuTest, AcceleratorsAreTheKeysTheirLabelsName) {
  int count = 0;
  for (int m = 0; m < MENU_COUNT; ++m) {
    const Menu& menu = menu_bar.menus[m];
    for (int i = 0; i < menu.item_count; ++i) {
      const MenuItem& it = menu.items[i];
      if (it.key_code == NO_KEY) continue;
      EXPECT_EQ(it.key_code, KeyOfLabel(it.key_label)) << menu.title << " / " << it.label;
      ++count;
    }
  }
  // The loop passes over entries without a key, so the count is what notices an accelerator that
  // has gone missing.
  EXPECT_EQ(count, 37);
}

// Box corners on the terminal: top-left at (1, left), size rows x cols.
void ExpectBox(const FakeTerminal& term, int left, int rows, int cols) {
  EXPECT_EQ(term.Char(1, left), 218);
  EXPECT_EQ(term.Char(1, left + cols - 1), 191);
  // The box starts on row 1, right under the bar, so its last row is 1 + rows - 1 = rows.
  EXPECT_EQ(term.Char(rows, left), 192);
  EXPECT_EQ(term.Char(rows, left + cols - 1), 217);
}

TEST_F(MenuTest, BoxGeometryDialogMarksKeyLabelsChecksAndHotColours) {
  // View: "System Exclusive..." (19) + "Ctrl-F6" (7) + 6 = 32 wide, 11 rows, column 43.
  // File: "Extract..." (10), no key labels: 16 wide, 14 rows, column 2; its
  // entries start disabled.
  SetMenuCheck(menu_bar, MENU_VIEW, VIEWMENU_TRACKS, true);
  // With a handler, Tracks is drawn as usable; the entry below it has none, and the hook compares
  // the two.
  SetMenuHandler(MENU_VIEW, VIEWMENU_TRACKS, [] {});
  // Inspect the box while it is open: F1 calls the help hook mid-navigation.
  static MenuTest* self = nullptr;
  // Assigned on each run, not in the static's initialiser, since a repeated test gets a new
  // fixture object.
  self = this;
  static bool checked = false;
  checked = false;
  SetHelpHook([] {
    FakeTerminal& t = self->Term();
    ExpectBox(t, 43, 11, 32);
    // Entry 0 on box row 1: check mark, label, key label at column L + 5 = 24.
    EXPECT_EQ(t.Char(2, 44), 251);
    // Column 43 is the frame, 44 holds the check mark and 45 the label's first letter.
    EXPECT_EQ(self->Text(2, 45, 6), "Tracks");
    EXPECT_EQ(self->Text(2, 43 + 24, 2), "F6");
    EXPECT_EQ(t.Attr(2, 45), Attr(HOT, BG)) << "enabled entries show their hot letter";
    EXPECT_EQ(t.Attr(2, 46), Attr(FG, BG));
    EXPECT_EQ(t.Attr(3, 45), Attr(FG, BG)) << "an enabled entry whose command is missing looks disabled";
    // Entry i is on screen row i + 2, after the bar and the frame: row 7 is entry 5, and the
    // separator on row 6 is entry 4.
    EXPECT_EQ(self->Text(7, 45, 11), "Comments...");
    EXPECT_EQ(t.Char(6, 44), 196) << "separator line";
    checked = true;
  });
  Keys({F1});
  Escape();
  EXPECT_EQ(PullDown(menu_bar, MENU_VIEW, false), -1);
  // Without this the test would pass even if the hook, and every check in it, had not run.
  EXPECT_TRUE(checked);

  checked = false;
  SetHelpHook([] {
    FakeTerminal& t = self->Term();
    ExpectBox(t, 2, 14, 16);
    EXPECT_EQ(self->Text(2, 4, 3), "New");
    EXPECT_EQ(t.Attr(2, 4), Attr(FG, BG)) << "a disabled entry has no coloured hot letter";
    EXPECT_EQ(self->Text(3, 4, 7), "Load...");
    checked = true;
  });
  Keys({F1});
  Escape();
  EXPECT_EQ(PullDown(menu_bar, MENU_FILE, false), -1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(term.Char(1, 2), ' ') << "the box is gone after the menu closes";
}

TEST_F(MenuTest, EveryBoxHasTheSizeOfItsLongestLabelAndKeyLabel) {
  struct Box {
    int menu;
    int left, rows, cols;  // cols: longest label with "..." + longest key label + 6
  };
  static const Box boxes[] = {{MENU_FILE, 2, 14, 16},     {MENU_REALTIME, 8, 15, 31}, {MENU_MARK, 18, 12, 30},
               {MENU_GOTO, 24, 13, 31},    {MENU_EDIT, 30, 17, 34},    {MENU_TRACK, 36, 17, 27},
               {MENU_VIEW, 43, 11, 32},    {MENU_SETTINGS, 49, 17, 29}};
  static MenuTest* self = nullptr;
  static const Box* expected = nullptr;
  static int seen = 0;
  self = this;
  seen = 0;
  SetHelpHook([] {
    ExpectBox(self->Term(), expected->left, expected->rows, expected->cols);
    ++seen;
  });
  for (const auto& b : boxes) {
    // Must be set before PullDown, during which the hook compares the open box with it.
    expected = &b;
    Keys({F1});
    Escape();
    EXPECT_EQ(PullDown(menu_bar, b.menu, false), -1);
  }
  EXPECT_EQ(seen, 8);
}

TEST_F(MenuTest, BoxNearTheRightEdgeIsShiftedLeft) {
  // One entry makes a box of 3 rows: the entry itself and the frame above and below it.
  MenuItem items[] = {{"ABCDEFGHIJKLMNOP", 0, "F12", 0x186, 0, nullptr, 1}};
  Menu menus[] = {{"Wide", items, 1, 60}};
  MenuBar bar = {menus, 1, 0, HOT, FG, BG, nullptr};
  ASSERT_EQ(DrawMenuBar(bar, 0), 1);
  static MenuTest* self = nullptr;
  self = this;
  static bool checked = false;
  SetHelpHook([] {
    // 16 + 3 + 6 = 25 columns: 60 + 25 reaches past 79, so the box starts at 54 and ends at 78.
    ExpectBox(self->Term(), 54, 3, 25);
    checked = true;
  });
  Keys({F1});
  Escape();
  EXPECT_EQ(PullDown(bar, 0, false), -1);
  EXPECT_TRUE(checked);
}

TEST_F(MenuTest, ABoxWithoutMemoryIsAnInternalErrorAndLeavesTheMenus) {
  // With the window memory used up, the menu box cannot be made, while the bar's window already
  // exists.
  const std::vector<Window*> hog = UseUpWindowMemory();
  RecordInternalErrors();
  Escape();  // ends the menu should a box be made after all
  EXPECT_EQ(PullDown(menu_bar, MENU_FILE, false), -1);
  SetInternalErrorHook(nullptr);
  // The memory is given back before the checks, so a failure leaves none of it taken.
  for (Window* w : hog) DeleteWindow(w);
  EXPECT_EQ(recorded_internal_error, "pulldown: Out of window memory");
  // The failing path, too, must leave no help topic behind.
  EXPECT_EQ(HelpTopicDepth(), 0);
}

TEST_F(MenuTest, LeftAndRightWrapAroundTheBar) {
  EnableAll();
  // Left from the first menu wraps to the last; "k" is then looked up in the box that opened
  // there.
  Keys({LEFT, "k"});  // File -> Settings, "Key signature"
  EXPECT_EQ(OpenMenu(menu_bar, 'f'), MENU_SETTINGS * 256 + SET_KEY_SIGNATURE);
  Keys({RIGHT, "q"});  // Settings -> File, "Quit"
  EXPECT_EQ(OpenMenu(menu_bar, 'S'), MENU_FILE * 256 + FILE_QUIT);
  // The names of the last choice stay readable after the menus have closed.
  EXPECT_EQ(CurrentMenuIndex(), MENU_FILE);
  EXPECT_STREQ(CurrentItemLabel(), "Quit");
  EXPECT_STREQ(CurrentMenuTitle(), "File");
}

TEST_F(MenuTest, HotLettersChooseAtOnceIncludingInnerLetters) {
  EnableAll();
  // "h" and "x" are not the first letters of Shell's or Extract's labels to be tried by position;
  // the hot letter decides. No Enter follows, and "X" finds the same entry as "x".
  const struct {
    const char* key;
    int item;
  } cases[] = {{"h", FILE_SHELL}, {"x", FILE_EXTRACT}, {"X", FILE_EXTRACT}, {"n", FILE_NEW}};
  for (const auto& c : cases) {
    Keys({c.key});
    EXPECT_EQ(PullDown(menu_bar, MENU_FILE, false), c.item) << c.key;
  }
}

TEST_F(MenuTest, DownAndUpSkipSeparatorsAndWrap) {
  EnableAll();
  Keys({DOWN, DOWN, ENTER});
  EXPECT_EQ(PullDown(menu_bar, MENU_EDIT, false), EDIT_COPY);
  // The first Down highlights the top entry, so Up has to wrap to the bottom one.
  Keys({DOWN, UP, ENTER});
  EXPECT_EQ(PullDown(menu_bar, MENU_EDIT, false), EDIT_CONTROLLER_FILL);
  Keys({UP, ENTER});
  EXPECT_EQ(PullDown(menu_bar, MENU_EDIT, false), EDIT_CONTROLLER_FILL) << "Up with nothing highlighted";
}

TEST_F(MenuTest, DisabledEntriesAreRefusedWithABeep) {
  // File starts disabled; Down finds nothing, the hot letter and the Enter are refused.
  const int before = BeepCount();
  Keys({"n", ENTER});
  EXPECT_EQ(PullDown(menu_bar, MENU_FILE, false), -1) << "Enter with nothing highlighted leaves";
  // The one beep is for the refused hot letter; the Enter leaves silently.
  EXPECT_EQ(BeepCount(), before + 1);
  // An accelerator typed inside the box: disabled beeps, enabled chooses.
  menu_bar.menus[MENU_REALTIME].items[RT_PLAY].enabled = 1;
  Keys({"\x1bOR", "\x1bOS"});  // F3 (Record, disabled), F4 (Play)
  EXPECT_EQ(PullDown(menu_bar, MENU_REALTIME, false), RT_PLAY);
  // F3 adds one beep and F4, now enabled, adds none.
  EXPECT_EQ(BeepCount(), before + 2);
}

TEST_F(MenuTest, HelpTopicFollowsTheHighlightedEntry) {
  EnableAll();
  static std::string topics;
  topics.clear();
  // The topic at each F1: the menu alone while nothing is highlighted, then with the entry's name,
  // where "Load..." has lost its dots.
  SetHelpHook([] { topics += std::string(CurrentHelpTopic()) + "|"; });
  Keys({F1, DOWN, F1, DOWN, F1});
  Escape();
  EXPECT_EQ(PullDown(menu_bar, MENU_FILE, false), -1);
  EXPECT_EQ(topics, "File|File New|File Load|");
  EXPECT_EQ(HelpTopicDepth(), 0);
}

TEST_F(MenuTest, OpenMenuRunsTheChosenHandlerOrBeepsWithoutOne) {
  EnableAll();
  static int runs = 0;
  runs = 0;
  SetMenuHandler(MENU_GOTO, GOTO_END, [] { ++runs; });
  Keys({"e"});
  EXPECT_EQ(OpenMenu(menu_bar, 'g'), MENU_GOTO * 256 + GOTO_END);
  EXPECT_EQ(runs, 1);
  const int beeps = BeepCount();
  Keys({"b"});
  // The result names the entry chosen, whether or not a handler ran.
  EXPECT_EQ(OpenMenu(menu_bar, 'G'), MENU_GOTO * 256 + GOTO_BEGINNING);
  EXPECT_EQ(BeepCount(), beeps + 1) << "a command without handler is refused visibly";
  // No title begins with this letter, so the call returns without waiting; no input is queued for
  // it.
  EXPECT_EQ(OpenMenu(menu_bar, 'z'), -1);
  Escape();
  EXPECT_EQ(OpenMenu(menu_bar, 'g'), -1);
  // Leaving without a choice clears the current menu and entry, unlike a choice, which keeps them.
  EXPECT_EQ(CurrentMenuIndex(), -1);
  EXPECT_EQ(CurrentItemLabel(), nullptr);
}

class MenuMouseTest : public MenuTest {
 protected:
  // A report of the left button that arrives a little after the one before,
  // as a hand moves (each is seen by its own wait).
  void Left(int col, int row, bool down, bool motion) {
    char s[40];
    // An SGR mouse report: 32 added to the button means motion, positions count from 1, and M or m
    // ends a press or a release. Left(27, 7, true, true) sends "\x1b[<32;28;8M".
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%d%c", motion ? 32 : 0, col + 1, row + 1, down ? 'M' : 'm');
    term.Type(s, 60);
  }
  // The press that ends the command loop's wait, as the loop sees it.
  void PressOnBar(int col) {
    term.Mouse(0, col, 0, true);
    // The narrower mask holds for this one wait; the pop restores the one before, so OpenMenu
    // starts from the usual mask.
    PushInputMask();
    SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
    ASSERT_EQ(WaitInput(), INPUT_MOUSE);
    PopInputMask();
  }
};

TEST_F(MenuMouseTest, PressDragAndReleaseChoosesTheEntryUnderThePointer) {
  EnableAll();
  PressOnBar(25);                          // "Goto"
  Left(27, 3, true, true);        // into the box, "From"
  Left(27, 7, true, true);        // "End": entry 5, box row 6, screen row 7
  Left(27, 7, false, false);
  EXPECT_EQ(OpenMenu(menu_bar, INPUT_MOUSE), MENU_GOTO * 256 + GOTO_END);
}

// Two ways to miss: a separator inside the box and a point far from it. Either release ends the
// navigation instead of leaving the box open.
TEST_F(MenuMouseTest, ReleaseOutsideAnyEntryLeavesTheMenus) {
  EnableAll();
  PressOnBar(25);
  Left(27, 5, true, true);  // the separator row
  Left(27, 5, false, false);
  EXPECT_EQ(OpenMenu(menu_bar, INPUT_MOUSE), -1);
  PressOnBar(3);
  Left(60, 20, true, true);
  Left(60, 20, false, false);
  EXPECT_EQ(OpenMenu(menu_bar, INPUT_MOUSE), -1);
}

TEST_F(MenuMouseTest, DraggingAlongTheBarSwitchesTheOpenBox) {
  EnableAll();
  PressOnBar(3);                     // "File"
  Left(25, 0, true, true);  // over "Goto" on the bar
  // Column 27 lies outside File's box (2 to 17) and inside Goto's (24 to 54), so the choice proves
  // the switch.
  Left(27, 7, true, true);  // "End" in Goto's box
  Left(27, 7, false, false);
  EXPECT_EQ(OpenMenu(menu_bar, INPUT_MOUSE), MENU_GOTO * 256 + GOTO_END);
}

TEST_F(MenuMouseTest, AMouseEventOtherThanAPressOpensNothing) {
  Left(3, 0, false, false);
  PushInputMask();
  // The mask asks for the release, so that the wait ends on a mouse event that is not a press.
  SetInputMask(INPUT_LEFT_UP);
  ASSERT_EQ(WaitInput(), INPUT_MOUSE);
  PopInputMask();
  EXPECT_EQ(OpenMenu(menu_bar, INPUT_MOUSE), -1);
}

TEST_F(MenuTest, DispatchMenuKeyRunsTheFirstEnabledEntryWithAHandler) {
  static int record_runs = 0;
  record_runs = 0;
  ASSERT_EQ(SetMenuHandler(MENU_REALTIME, RT_RECORD, [] { ++record_runs; }), 1);
  // The code is that of F3, Record's key. 0 means the key was not taken.
  EXPECT_EQ(DispatchMenuKey(menu_bar, 0x13D), 0) << "Record is disabled";
  menu_bar.menus[MENU_REALTIME].items[RT_RECORD].enabled = 1;
  EXPECT_EQ(DispatchMenuKey(menu_bar, 0x13D), 1);
  EXPECT_EQ(record_runs, 1);
  EXPECT_STREQ(CurrentItemLabel(), "Record");
  EXPECT_EQ(CurrentMenuBar(), &menu_bar);
  // Enabled but without handler: not taken.
  EXPECT_EQ(DispatchMenuKey(menu_bar, 0x143), 0) << "From = Now has no handler";
  // Entries without an accelerator hold NO_KEY themselves, so a plain comparison would match them.
  EXPECT_EQ(DispatchMenuKey(menu_bar, NO_KEY), 0);
  EXPECT_EQ(SetMenuHandler(MENU_FILE, 6, [] {}), 0) << "a separator takes no handler";
  EXPECT_EQ(SetMenuHandler(MENU_COUNT, 0, [] {}), 0);
}

TEST_F(MenuTest, SetMenuCheckRefusesIndexesOutOfRange) {
  EXPECT_EQ(SetMenuCheck(menu_bar, MENU_REALTIME, RT_PUNCH, true), 1);
  EXPECT_TRUE(menu_bar.menus[MENU_REALTIME].items[RT_PUNCH].flags & MENU_CHECK);
  // Setting the check must leave the entry's other flag bits alone.
  EXPECT_TRUE(menu_bar.menus[MENU_REALTIME].items[RT_PUNCH].flags & MENU_DIALOG);
  EXPECT_EQ(SetMenuCheck(menu_bar, MENU_REALTIME, RT_PUNCH, false), 1);
  EXPECT_FALSE(menu_bar.menus[MENU_REALTIME].items[RT_PUNCH].flags & MENU_CHECK);
  // One past the end: the Realtime box has 15 rows, 2 of them frame, so its 13 entries are 0 to
  // 12.
  EXPECT_EQ(SetMenuCheck(menu_bar, MENU_REALTIME, 13, true), 0);
  EXPECT_EQ(SetMenuCheck(menu_bar, -1, 0, true), 0);
  EXPECT_EQ(SetMenuCheck(menu_bar, MENU_COUNT, 0, true), 0);
}

// A title's range runs up to the next title, gaps included: 7 is past "File" but still File.
// Column 0 lies before the first title and gives the first menu, and the last menu has no right
// limit.
TEST(MenuColumns, MenuAtColumnTakesTheLastTitleAtOrBeforeTheColumn) {
  const struct {
    int col;
    int menu;
  } cases[] = {{0, MENU_FILE},      {7, MENU_FILE},  {8, MENU_REALTIME}, {17, MENU_REALTIME},
               {18, MENU_MARK},     {43, MENU_VIEW}, {48, MENU_VIEW},    {49, MENU_SETTINGS},
               {79, MENU_SETTINGS}};
  for (const auto& c : cases) EXPECT_EQ(MenuAtColumn(menu_bar, c.col), c.menu) << c.col;
  Menu one[] = {{"Solo", nullptr, 0, 30}};
  MenuBar single = {one, 1, 0, 0, 0, 0, nullptr};
  EXPECT_EQ(MenuAtColumn(single, 70), 0);
}

// The codes follow the keyboard's rows, not the alphabet: 0x110 to 0x119 run from Q to P, 0x11E to
// 0x126 from A to L, 0x12C to 0x132 from Z to M.
TEST(AltKeys, AltLettersAndDigitsBecomeTheirCharacters) {
  const struct {
    int key;
    int letter;
  } cases[] = {{0x110, 'Q'}, {0x119, 'P'}, {0x11E, 'A'}, {0x126, 'L'}, {0x12C, 'Z'},
               {0x132, 'M'}, {0x121, 'F'}, {0x178, '1'}, {0x181, '0'}};
  for (const auto& c : cases) {
    EXPECT_EQ(AltKeyToLetter(c.key), c.letter) << std::hex << c.key;
    EXPECT_TRUE(IsAltKey(c.key));
  }
  // Mostly the neighbours just outside those runs, which must come back unchanged. The list needs
  // one type, hence int{'f'}.
  for (int key : {0x11A, 0x11D, 0x127, 0x12B, 0x133, 0x177, 0x182, int{'f'}, 0x13B, -1}) {
    EXPECT_EQ(AltKeyToLetter(key), key) << std::hex << key;
    EXPECT_FALSE(IsAltKey(key));
  }
}

}  // namespace
}  // namespace quav
