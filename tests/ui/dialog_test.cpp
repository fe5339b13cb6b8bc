// Dialog boxes on the fake terminal: layout, moving between items, values
// read back, Cancel, the mouse, extra buttons and the prompt dialogs.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/report.h"
#include "time/meter.h"
#include "ui/dialog.h"
#include "ui/dialog_items.h"

namespace quav {
namespace {

// Each test queues keys or mouse events on the fake terminal, runs a dialog through RunDialog,
// RunDialogWithButtons or a Prompt function, then checks the return code, the values written back
// and often the first snapshot. Input has to be queued beforehand, because the call returns only
// once the dialog has closed. A Dialog gives its size and an item table, and the value pointers
// follow that table in order, passing over static text and button lists. The layout checks use
// positions from these tables, so the two change together.
const char SORT_KEY[] = "Key\0Name\0Secondary Name\0Events\0Port\0Forced MIDI channel\0Being selected or not\0";
// The first string is the group's label and the rest are its choices, each ended by a NUL. A
// stored value counts the choices from 0 without the label, so Ascending is 0 and Descending is 1.
const char SORT_ORDER[] = "Order\0Ascending\0Descending\0";
const DialogItem SORT_ITEMS[] = {
    OptionsItem(2, 3, SORT_KEY),
    OptionsItem(2, 35, SORT_ORDER),
};
const Dialog SORT{"Sort tracks", 15, 60, 2, SORT_ITEMS};

// One item of every kind. The window is 18 x 60 at screen row 2, column 9.
const char MODE[] = "Mode\0Alpha\0Beta\0Gamma\0";
const DialogItem ALL_ITEMS[] = {
    OptionsItem(2, 3, MODE),
    CheckItem(2, 30, "Loud"),
    TimeItem(4, 30, "Start:"),
    IntItem(6, 30, "Count:", -10, 10),
    PitchItem(8, 30, "Key:", 0, 127),
    StaticItem(8, 3, "Just a note"),
    UnsignedItem(10, 30, "Size:", 1, 500),
    TextItem(12, 3, "Name:", 0, 10),
};
const Dialog ALL{"Every kind", 18, 60, 8, ALL_ITEMS};
// Window cells become snapshot and mouse cells by adding these two. The sizes checked in these
// tests agree with (23 - rows) / 2 and (79 - columns) / 2, rounded down: 18 x 60 gives 2 and 9, 15
// x 60 gives 4 and 9.
constexpr int ALL_TOP = 2;
constexpr int ALL_LEFT = 9;

class DialogTest : public UiTest {
 protected:
  // Time items turn ticks into measures and beats with the meter map, so it must exist before a
  // dialog opens. In 4/4 a measure is 480 ticks and a beat 120.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    SetTimeFormat(TIME_MBT);
  }
  void TearDown() override {
    FreeMeterMap();
    SetPitchInput({nullptr, nullptr, nullptr});
    UiTest::TearDown();
  }

  struct Values {
    int16_t mode = 0;
    int16_t loud = 0;
    uint32_t start = 0;
    int16_t count = 3;
    int16_t key = 60;
    uint16_t size = 5;
    char name[11] = "abc";
  };
  int RunAll(Values& v) {
    // Seven pointers serve eight items, since the static text has no value. A new item in
    // ALL_ITEMS needs its pointer at the matching place here.
    return RunDialog(ALL, {&v.mode, &v.loud, &v.start, &v.count, &v.key, &v.size, v.name});
  }
  // What the first wait of the dialog showed: n cells of a window row.
  std::string FirstShown(int top, int left, int row, int col, int n) const {
    return Cut(snapshots.front().rows[top + row], left + col, n);
  }
};

TEST_F(DialogTest, SortDialogLayoutAndKeys) {
  int16_t key = 0;
  int16_t order = 0;
  TypeLater(std::string(keys::DOWN) + keys::DOWN);  // Events
  term.Type("\td\r");                             // the other group, Descending
  EXPECT_EQ(RunDialog(SORT, {&key, &order}), DIALOG_OKAY);
  EXPECT_EQ(key, 2);
  EXPECT_EQ(order, 1);

  ASSERT_FALSE(snapshots.empty());
  const int top = 4, left = 9;
  EXPECT_EQ(FirstShown(top, left, 0, 23, 15), "═╡Sort tracks╞═");
  EXPECT_EQ(FirstShown(top, left, 0, 0, 1), "╔");
  EXPECT_EQ(FirstShown(top, left, 14, 59, 1), "╝");
  EXPECT_EQ(FirstShown(top, left, 2, 2, 6), "┌─Key─");
  EXPECT_EQ(FirstShown(top, left, 2, 30, 1), "┐");
  EXPECT_EQ(FirstShown(top, left, 9, 2, 1), "└");
  EXPECT_EQ(FirstShown(top, left, 9, 30, 1), "┘");
  EXPECT_EQ(FirstShown(top, left, 3, 3, 8), "(*) Name");
  EXPECT_EQ(FirstShown(top, left, 8, 3, 25), "( ) Being selected or not");
  EXPECT_EQ(FirstShown(top, left, 2, 34, 8), "┌─Order─");
  EXPECT_EQ(FirstShown(top, left, 5, 51, 1), "┘");
  EXPECT_EQ(FirstShown(top, left, 4, 35, 14), "( ) Descending");
  EXPECT_EQ(FirstShown(top, left, 12, 22, 4), "Okay");
  EXPECT_EQ(FirstShown(top, left, 11, 20, 1), "╔");  // the default button
  EXPECT_EQ(FirstShown(top, left, 12, 31, 6), "Cancel");
  EXPECT_EQ(FirstShown(top, left, 11, 29, 1), "┌");
  EXPECT_EQ(Cut(snapshots.front().rows[24], 0, 65),
            "DIALOG BOX: Press <Return> only when done with entire dialog box.");
  // Hot letters of labels and options.
  const uint8_t hot = DialogHotColor();
  // The low four bits are the text colour; the mask keeps the background out of the comparison.
  // Column 4 is the K of Key, column 7 the N of Name.
  EXPECT_EQ(snapshots.front().attrs[top + 2][left + 4] & 0x0F, hot);
  EXPECT_EQ(snapshots.front().attrs[top + 3][left + 7] & 0x0F, hot);
  EXPECT_NE(snapshots.front().attrs[top + 3][left + 8] & 0x0F, hot);
}

// Typing into a number field replaces what it held: Count goes from 3 to -7 and Size from 5 to
// 200. The name is cleared with \x15 first, so that abc does not mix with hello.
TEST_F(DialogTest, EveryKindIsDrawnAndReadBack) {
  Values v;
  v.start = 480;
  TypeLater(keys::DOWN);            // Beta
  term.Type("\t ");                 // Loud on
  term.Type("\t3.2.0\t");           // Start
  term.Type("-7\t");                // Count
  term.Type("64\t");                // Key (the static text is skipped)
  term.Type("200\t");               // Size
  term.Type("\x15hello\r");         // Name, and Enter accepts the dialog
  EXPECT_EQ(RunAll(v), DIALOG_OKAY);
  EXPECT_EQ(v.mode, 1);
  EXPECT_EQ(v.loud, 1);
  EXPECT_EQ(v.start, 2u * 480 + 120);
  EXPECT_EQ(v.count, -7);
  EXPECT_EQ(v.key, 64);
  EXPECT_EQ(v.size, 200);
  EXPECT_STREQ(v.name, "hello");

  ASSERT_FALSE(snapshots.empty());
  auto shown = [&](int row, int col, int n) { return FirstShown(ALL_TOP, ALL_LEFT, row, col, n); };
  EXPECT_EQ(shown(0, 24, 12), "╡Every kind╞");
  EXPECT_EQ(shown(2, 30, 8), "[ ] Loud");
  EXPECT_EQ(shown(3, 36, 14), "┌────────────┐");
  EXPECT_EQ(shown(4, 30, 20), "Start:│    2:01:000│");
  EXPECT_EQ(shown(6, 30, 14), "Count:│3     │");
  EXPECT_EQ(shown(8, 30, 9), "Key:│ 60│");
  EXPECT_EQ(shown(8, 3, 11), "Just a note");
  EXPECT_EQ(shown(10, 30, 12), "Size:│5    │");
  EXPECT_EQ(shown(12, 3, 17), "Name:│abc       │");
  EXPECT_EQ(shown(13, 8, 12), "└──────────┘");
}

// RunDialog stores into the caller's variables as each item is left, and DIALOG_CANCEL does not
// undo that. A caller that wants all or nothing has to pass copies.
TEST_F(DialogTest, EscapeInTheThirdFieldKeepsWhatWasLeftBefore) {
  Values v;
  term.Type(std::string(keys::DOWN) + "\t \t9");
  term.Type(keys::ESC);
  EXPECT_EQ(RunAll(v), DIALOG_CANCEL);
  EXPECT_EQ(v.mode, 1);  // the first two were left before Escape
  EXPECT_EQ(v.loud, 1);
  EXPECT_EQ(v.start, 0u);  // the third is not stored
  EXPECT_EQ(v.count, 3);
  EXPECT_STREQ(v.name, "abc");
}

TEST_F(DialogTest, ShiftTabFromTheFirstGoesToTheLast) {
  Values v;
  term.Type("\x1b[Z");  // Shift-Tab: the name field
  term.Type("\x15zz\r");
  EXPECT_EQ(RunAll(v), DIALOG_OKAY);
  EXPECT_STREQ(v.name, "zz");
  EXPECT_EQ(v.mode, 0);
}

// Check boxes in three columns, as in the channel table.
const DialogItem GRID_ITEMS[] = {
    CheckItem(1, 1, "A: Channel 1"),  CheckItem(2, 1, "B: Channel 2"),
    CheckItem(3, 1, "C: Channel 3"),  CheckItem(1, 25, "G: Channel 7"),
    CheckItem(2, 25, "H: Channel 8"), CheckItem(1, 50, "M: Channel 13"),
};
const Dialog GRID{"Channels", 10, 70, 6, GRID_ITEMS};

// Values follow GRID_ITEMS, so index 3 is G, 4 is H and 5 is M. M is crossed without a space and
// stays 0. The closing + leaves C on, where another toggle would have cleared it.
TEST_F(DialogTest, ArrowsMoveBySpaceAndAltLettersJumpAndToggle) {
  int16_t on[6] = {};
  term.Type(std::string(keys::DOWN) + " ");   // A -> B, toggled
  term.Type(std::string(keys::UP) + keys::RIGHT + " ");  // back to A, then G
  term.Type(std::string(keys::RIGHT) + keys::DOWN + " ");  // M, then the nearest below: H
  // The literal is split because c is a hex digit and would otherwise become part of the \x1b
  // escape.
  term.Type("\x1b" "c");                       // Alt-C: to C and toggled at once
  term.Type("+\r");
  EXPECT_EQ(RunDialog(GRID, {&on[0], &on[1], &on[2], &on[3], &on[4], &on[5]}), DIALOG_OKAY);
  EXPECT_EQ(on[0], 0);
  EXPECT_EQ(on[1], 1);
  EXPECT_EQ(on[2], 1);
  EXPECT_EQ(on[3], 1);
  EXPECT_EQ(on[4], 1);
  EXPECT_EQ(on[5], 0);
}

TEST_F(DialogTest, ClicksToggleACheckBoxAndPressOkay) {
  Values v;
  // The Loud box at window (2, 30), "Okay" text at window (15, 22).
  MouseAt(0, ALL_LEFT + 31, ALL_TOP + 2, true);
  MouseAt(0, ALL_LEFT + 31, ALL_TOP + 2, false);
  // Column 5 and row 22 both miss the window, which covers columns 9 to 68 and rows 2 to 19.
  // MouseAt takes the column first, FirstShown the row.
  MouseAt(0, 5, 22, true);  // outside the dialog: nothing
  MouseAt(0, 5, 22, false);
  MouseAt(0, ALL_LEFT + 23, ALL_TOP + 15, true);
  MouseAt(0, ALL_LEFT + 23, ALL_TOP + 15, false);
  EXPECT_EQ(RunAll(v), DIALOG_OKAY);
  EXPECT_EQ(v.loud, 1);
  EXPECT_EQ(v.mode, 0);
}

TEST_F(DialogTest, ClickIntoANumberFieldThenType) {
  Values v;
  // Window column 38 is the second of the field cells 37 to 42. The 4 still replaces the 3 shown
  // there; added beside it, it would give 34 or 43, above the limit of 10.
  MouseAt(0, ALL_LEFT + 38, ALL_TOP + 6, true);  // the Count field
  MouseAt(0, ALL_LEFT + 38, ALL_TOP + 6, false);
  term.Type("4\r", 100);
  EXPECT_EQ(RunAll(v), DIALOG_OKAY);
  EXPECT_EQ(v.count, 4);
  EXPECT_EQ(v.mode, 0);
}

TEST_F(DialogTest, ClickOnAnOptionChoosesItAndCancelCancels) {
  Values v;
  MouseAt(0, ALL_LEFT + 5, ALL_TOP + 5, true);  // "Gamma"
  MouseAt(0, ALL_LEFT + 5, ALL_TOP + 5, false);
  MouseAt(0, ALL_LEFT + 32, ALL_TOP + 15, true);  // "Cancel"
  MouseAt(0, ALL_LEFT + 32, ALL_TOP + 15, false);
  EXPECT_EQ(RunAll(v), DIALOG_CANCEL);
  EXPECT_EQ(v.mode, 2);
}

Button extra_buttons[2] = {
    {"Reset", 0, 13, 2, BUTTON_SINGLE, nullptr, 0, 0},
    {"Max", 0, 13, 12, BUTTON_SINGLE, nullptr, 0, 0},
};
int16_t callback_value = 0;
int callback_button = 0;
int callback_item = -1;
std::string callback_topic;
// A plain function pointer cannot capture, so what the callback saw goes into globals. It also
// changes the variable behind the Count item while the dialog is open, and DIALOG_REDRAW is its
// answer to that change.
int ResetCallback(int button, int item) {
  callback_button = button;
  callback_item = item;
  callback_topic = CurrentHelpTopic();
  callback_value = button == 'R' ? 0 : 10;
  return DIALOG_REDRAW;
}
const DialogItem BUTTON_ITEMS[] = {
    IntItem(2, 3, "Count:", -10, 10),
    ButtonsItem(0, 0, extra_buttons, 2),
};
const Dialog WITH_BUTTONS{"Buttons", 18, 40, 2, BUTTON_ITEMS};

// Starting from 7 shows that the callback's 0 survives the closing Enter; a stale field would put
// 7 back. The button arrives as capital R although a small r was typed.
TEST_F(DialogTest, ExtraButtonsCallTheCallback) {
  callback_value = 7;
  term.Type("\x1b" "r");
  term.Type("\r");
  EXPECT_EQ(RunDialogWithButtons(WITH_BUTTONS, ResetCallback, {&callback_value}), DIALOG_OKAY);
  EXPECT_EQ(callback_button, 'R');
  EXPECT_EQ(callback_item, 0);
  EXPECT_EQ(callback_value, 0);
  EXPECT_EQ(callback_topic, "DIALOG BOXES");
  EXPECT_EQ(extra_buttons[0].window, nullptr);  // deleted with the dialog
}

std::string internal_message;
void RecordInternal(const char*, int, const char* message) { internal_message = message; }

// One pointer is the right number for this table, so the second button list alone causes the
// refusal. The unchanged list head and the null window show that nothing stayed open.
TEST_F(DialogTest, SecondButtonListIsRefused) {
  const DialogItem items[] = {
      IntItem(2, 3, "Count:", -10, 10),
      ButtonsItem(0, 0, &extra_buttons[0], 1),
      ButtonsItem(0, 0, &extra_buttons[1], 1),
  };
  const Dialog d{"Twice", 18, 40, 3, items};
  SetInternalErrorHook(RecordInternal);
  int16_t v = 0;
  Window* before = WindowListHead();
  EXPECT_EQ(RunDialogWithButtons(d, ResetCallback, {&v}), DIALOG_CANCEL);
  EXPECT_EQ(internal_message, "Multiple button list");
  EXPECT_EQ(WindowListHead(), before);
  EXPECT_EQ(extra_buttons[0].window, nullptr);
}

TEST_F(DialogTest, ValuesThatDoNotMatchTheItemsAreRefused) {
  SetInternalErrorHook(RecordInternal);
  int16_t one = 0;
  EXPECT_EQ(RunDialog(SORT, {&one}), DIALOG_CANCEL);
  EXPECT_FALSE(internal_message.empty());
  internal_message.clear();
  // The empty value list matches this table; the dialog is refused because it has nothing to edit.
  const DialogItem text_only[] = {StaticItem(2, 2, "Nothing to edit")};
  EXPECT_EQ(RunDialog(Dialog{"Static", 10, 30, 1, text_only}, {}), DIALOG_CANCEL);
  EXPECT_FALSE(internal_message.empty());
}

TEST_F(DialogTest, NarrowPromptIsWidenedAndStoresOnlyOnOkay) {
  int16_t v = 5;
  term.Type("42\t");  // the field is left (and its copy changed) ...
  term.Type(keys::ESC);  // ... but the dialog is cancelled
  EXPECT_EQ(PromptInt(&v, "N:", 0, 99), DIALOG_CANCEL);
  EXPECT_EQ(v, 5);
  ASSERT_FALSE(snapshots.empty());
  // 15 columns asked for, 21 shown at column 29; 10 rows at row 6.
  EXPECT_EQ(Cut(snapshots.front().rows[6], 28, 23), " ╔═══════════════════╗ ");
  term.Type("42\r");
  EXPECT_EQ(PromptInt(&v, "N:", 0, 99), DIALOG_OKAY);
  EXPECT_EQ(v, 42);
}

TEST_F(DialogTest, PromptTextAndTimeEditTheirValue) {
  char text[16] = "old";
  term.Type("\x15new one\r");
  EXPECT_EQ(PromptText(text, "New name:", 1, 15), DIALOG_OKAY);
  EXPECT_STREQ(text, "new one");
  uint32_t t = 0;
  term.Type("2.1.0\r");
  EXPECT_EQ(PromptTime(&t, "Goto time:"), DIALOG_OKAY);
  EXPECT_EQ(t, 480u);
}

// Whether the terminal showed its cursor at each wait for a key.
std::vector<bool> waiting_cursor_shown;
// The hook is a plain function and cannot reach the fixture, so this pointer must be set before
// the hook is installed.
FakeTerminal* shown_term = nullptr;
void NoteCursorShown() { waiting_cursor_shown.push_back(shown_term->CursorVisible()); }

TEST_F(DialogTest, TheCursorShowsInATextFieldOfEveryDialog) {
  HideCursor();  // as start-up leaves it
  shown_term = &term;
  SetPeriodicHook(JOB_NOTICES, NoteCursorShown);
  for (int round = 0; round < 2; ++round) {
    waiting_cursor_shown.clear();
    char text[16] = "old";
    term.Type("x", 100);
    term.Type("\r", 100);
    EXPECT_EQ(PromptText(text, "New name:", 1, 15), DIALOG_OKAY);
    // Without a recorded wait the loop below would pass having checked nothing.
    ASSERT_FALSE(waiting_cursor_shown.empty());
    for (bool shown : waiting_cursor_shown) EXPECT_TRUE(shown) << "dialog " << round;
    EXPECT_FALSE(term.CursorVisible()) << "hidden again once the dialog closed";
  }
  SetPeriodicHook(JOB_NOTICES, nullptr);
  ShowCursor();
}

TEST_F(DialogTest, UnreadablePitchBeepsAndEditingGoesOn) {
  const DialogItem items[] = {PitchItem(2, 3, "Key:", 0, 127)};
  const Dialog d{nullptr, 10, 30, 1, items};
  int16_t key = 60;
  const int bells = term.Bells();
  term.Type("zz\r");
  term.Type("\x15" "61\r");
  EXPECT_EQ(RunDialog(d, {&key}), DIALOG_OKAY);
  EXPECT_EQ(key, 61);
  EXPECT_EQ(term.Bells(), bells + 1);
}

int heard_polls = 0;
int listen_ends = 0;
int ListenBegin() { return 1; }
// Only the third poll reports a pitch, 62; the others return -1 for no note.
int ListenPoll() { return ++heard_polls == 3 ? 62 : -1; }
void ListenEnd() { ++listen_ends; }

TEST_F(DialogTest, PitchPlayedOnMidiInIsTaken) {
  const DialogItem items[] = {PitchItem(2, 3, "Key:", 0, 127)};
  const Dialog d{nullptr, 10, 30, 1, items};
  SetPitchInput({ListenBegin, ListenPoll, ListenEnd});
  heard_polls = listen_ends = 0;
  int16_t key = 60;
  TypeLater("x");  // ignored once a note was heard
  term.Type("\r", 100);
  EXPECT_EQ(RunDialog(d, {&key}), DIALOG_OKAY);
  EXPECT_EQ(key, 62);
  EXPECT_EQ(listen_ends, 1);
}

TEST_F(DialogTest, OptionGroupKeys) {
  struct Case {
    std::string keys;
    int16_t want;
  } cases[] = {
      {std::string(keys::END) + "\r", 2},
      {std::string(keys::END) + keys::HOME + "\r", 0},
      {"g\r", 2},
      {"q\r", 0},  // no option starts with q
      {std::string(keys::UP) + "\r", 0},  // Up on the first leaves the group
  };
  // New Values start each case on Alpha, so a 0 means the key changed nothing or came back. Up
  // does not wrap round to Gamma.
  for (const Case& c : cases) {
    Values v;
    term.Type(c.keys);
    EXPECT_EQ(RunAll(v), DIALOG_OKAY) << c.keys;
    EXPECT_EQ(v.mode, c.want) << c.keys;
  }
}

}  // namespace
}  // namespace quav
