// The line editor and its number and time variants, driven by scripted keys.
// The fixture first: its helpers name locals after song globals (now).
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/term/keycodes.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/lineedit.h"

namespace quav {
namespace {

const int ENTER_ONLY[] = {KEY_ENTER, 0};
// The end keys of dialog number fields and of text and time fields.
const int NUMBER_FIELD_KEYS[] = {KEY_ENTER, KEY_TAB, KEY_SHIFT_TAB, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, -1, 0};
const int TEXT_FIELD_KEYS[] = {KEY_ENTER, KEY_TAB, KEY_SHIFT_TAB, KEY_UP, KEY_DOWN, -1, 0};

class LineEditTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    w = NewWindow(3, 40, 5, 0);
    ASSERT_NE(w, nullptr);
    ClearWindow(w);
  }
  void TearDown() override {
    DeleteWindow(w);
    UiTest::TearDown();
  }
  // The field's cells on the terminal (row 1 of the window from column 5).
  std::string FieldShown(int width) const { return Shown(5 + 1, 5, width); }

  Window* w = nullptr;
};

struct TextCase {
  const char* start;
  int cursor;
  int width;
  std::string keys;
  const char* want;
  int want_cursor;
};

TEST_F(LineEditTest, TextEditingKeys) {
  const TextCase cases[] = {
      {"hello world", 11, 20, "\x01", "hello world", 6},            // Ctrl-A: word left
      {"hello world", 11, 20, "\x01\x01", "hello world", 0},
      {"hello world", 0, 20, "\x06", "hello world", 5},             // Ctrl-F: word right
      {"hello world", 0, 20, "\x06\x06", "hello world", 11},
      {"hello world", 3, 20, std::string(keys::HOME) + "X", "Xhello world", 1},
      {"hello world", 3, 20, std::string(keys::END) + "!", "hello world!", 12},
      {"hello", 5, 20, "\b\b", "hel", 3},                            // Backspace
      {"hello", 1, 20, "\x1b[3~", "hllo", 1},                        // Del
      {"hello world", 0, 20, "\x14", "world", 0},                    // Ctrl-T: word and one more
      {"hello world", 2, 20, "\x15" "ab", "ab", 2},                  // Ctrl-U empties
      {"abcde", 1, 5, "X", "aXcde", 2},                              // full field: replaces
      {"abc", 1, 5, "XY", "aXYbc", 3},                               // inserts while shorter
      {"abcde", 5, 5, std::string(keys::RIGHT) + "Z", "abcde", 5},   // nothing past the width
      {"abc", 9, 20, "d", "abcd", 4},                                // cursor starts at the end at most
  };
  for (const TextCase& c : cases) {
    char text[EDIT_MAX_WIDTH + 1];
    std::strcpy(text, c.start);
    int cursor = c.cursor;
    term.Type(c.keys + "\r");
    EXPECT_EQ(EditTextAt(w, text, 1, 5, 0, c.width, false, ENTER_ONLY, &cursor), KEY_ENTER) << c.keys;
    EXPECT_STREQ(text, c.want) << c.keys;
    EXPECT_EQ(cursor, c.want_cursor) << c.keys;
  }
}

TEST_F(LineEditTest, FieldIsShownPaddedWithTheCursorInIt) {
  char text[EDIT_MAX_WIDTH + 1] = "ab";
  term.Type("c", 0);
  TypeLater("\r");
  int cursor = 2;
  EditTextAt(w, text, 1, 5, 0, 8, false, ENTER_ONLY, &cursor);
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(Cut(snapshots.back().rows[6], 5, 9), "abc      ");
  EXPECT_EQ(std::string(text), "abc");
  EXPECT_EQ(w->flags & WIN_KEEP_CURSOR, 0);  // left as it was found
}

TEST_F(LineEditTest, EscapeLeavesTheTextAlone) {
  char text[EDIT_MAX_WIDTH + 1] = "keep";
  term.Type("xyz");
  TypeLater(keys::ESC);
  EXPECT_EQ(EditText(w, text, 1, 5, 0, 10, false, ENTER_ONLY), 0);
  EXPECT_STREQ(text, "keep");
}

TEST_F(LineEditTest, RefusedEscapeBeepsAndEditingGoesOn) {
  char text[EDIT_MAX_WIDTH + 1] = "keep";
  const int bells = term.Bells();
  term.Type(keys::ESC);
  term.Type("s", 300);  // after the lone Escape's timeout
  term.Type("\r", 100);
  EXPECT_EQ(EditText(w, text, 1, 5, 0, 10, true, ENTER_ONLY), KEY_ENTER);
  EXPECT_STREQ(text, "skeep");
  EXPECT_EQ(term.Bells(), bells + 1);
}

TEST_F(LineEditTest, ShortTextCannotLeaveAndAltKeysEnd) {
  char text[EDIT_MAX_WIDTH + 1] = "";
  const int bells = term.Bells();
  term.Type("\r");       // shorter than 2: beeps
  term.Type("ab\x1bx");  // Alt-X ends any field
  EXPECT_EQ(EditText(w, text, 1, 5, 2, 10, false, ENTER_ONLY), 0x12D);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(term.Bells(), bells + 1);
}

TEST_F(LineEditTest, LeftEndsANumberFieldButMovesInATextField) {
  char text[EDIT_MAX_WIDTH + 1] = "12";
  term.Type(keys::LEFT);
  int cursor = 2;
  EXPECT_EQ(EditLine(w, text, 1, 5, 0, 5, false, NUMBER_FIELD_KEYS, FIELD_NUMBER, true, &cursor), KEY_LEFT);
  std::strcpy(text, "1:2");
  cursor = 3;
  term.Type(std::string(keys::LEFT) + "5\r");
  EXPECT_EQ(EditLine(w, text, 1, 5, 0, 12, false, TEXT_FIELD_KEYS, FIELD_TIME, false, &cursor), KEY_ENTER);
  EXPECT_STREQ(text, "1:52");
}

// Where the terminal's cursor stands each time the editor waits for a key.
std::vector<int> waiting_cursor_cols;
FakeTerminal* cursor_term = nullptr;
void NoteCursorColumn() {
  const int col = cursor_term->CursorCol();
  if (waiting_cursor_cols.empty() || waiting_cursor_cols.back() != col) waiting_cursor_cols.push_back(col);
}

TEST_F(LineEditTest, CursorKeysMoveTheTerminalsCursorAtOnce) {
  waiting_cursor_cols.clear();
  cursor_term = &term;
  SetPeriodicHook(JOB_NOTICES, NoteCursorColumn);
  char text[EDIT_MAX_WIDTH + 1] = "hello world";
  int cursor = 11;
  for (const char* key : {keys::HOME, keys::RIGHT, keys::END, keys::LEFT, "\r"}) term.Type(key, 100);
  EXPECT_EQ(EditLine(w, text, 1, 5, 0, 20, false, ENTER_ONLY, FIELD_ANY, false, &cursor), KEY_ENTER);
  SetPeriodicHook(JOB_NOTICES, nullptr);
  // The field starts at column 5: the end of the text, its start, one on,
  // the end again, one back.
  EXPECT_EQ(waiting_cursor_cols, (std::vector<int>{16, 5, 6, 16, 15}));
}

TEST_F(LineEditTest, AMousePressEndsTheField) {
  char text[EDIT_MAX_WIDTH + 1] = "ab";
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);  // as a dialog waits
  term.Type("c");
  MouseAt(0, 30, 20, true);
  EXPECT_EQ(EditText(w, text, 1, 5, 0, 10, false, TEXT_FIELD_KEYS), INPUT_MOUSE);
  PopInputMask();
  EXPECT_STREQ(text, "cab");
}

TEST_F(LineEditTest, KindRefusesOtherCharacters) {
  char text[EDIT_MAX_WIDTH + 1] = "";
  const int bells = term.Bells();
  term.Type("1a-x+\r");
  int cursor = 0;
  EditLine(w, text, 1, 5, 0, 6, false, ENTER_ONLY, FIELD_NUMBER, false, &cursor);
  EXPECT_STREQ(text, "1-+");
  EXPECT_EQ(term.Bells(), bells + 2);
}

TEST_F(LineEditTest, IntOutOfRangeShowsTheRangeAndEditsTheOldValueAgain) {
  int16_t v = 5;
  term.Type("200\r");
  TypeLater(" ");           // dismisses the ERROR box
  term.Type("\r", 200);     // the old value is back: accept it
  EXPECT_EQ(EditInt(w, &v, 1, 5, -128, 127, false, ENTER_ONLY), KEY_ENTER);
  EXPECT_EQ(v, 5);
  bool box = false;
  for (const auto& s : snapshots) {
    if (Cut(s.rows[12], 10, 60).find("Invalid number") != std::string::npos &&
        Cut(s.rows[13], 10, 60).find("Acceptable range is -128 thru 127") != std::string::npos) {
      box = true;
    }
  }
  EXPECT_TRUE(box);
  // The field is 4 wide and shows the old value again.
  EXPECT_EQ(FieldShown(5), "5    ");
}

struct NumberCase {
  int low, high;
  int16_t start;
  std::string keys;
  int want_key;
  int16_t want;
};

TEST_F(LineEditTest, IntEntry) {
  const NumberCase cases[] = {
      {1, 16, 7, "\x15\r", KEY_ENTER, 0},                             // emptied: 0
      {0, 999, 12, "3\r", KEY_ENTER, 3},                              // first digit replaces
      {0, 999, 12, std::string(keys::RIGHT) + "3\r", KEY_ENTER, 132},  // a cursor key first keeps it
      {-128, 127, 0, "-128\r", KEY_ENTER, -128},
      {-128, 127, 0, "+12\r", KEY_ENTER, 12},
      {-128, 127, 9, " 7 \r", KEY_ENTER, 79},  // blanks beep; only the very first key replaces
      {-32768, 32767, 1, "32767\r", KEY_ENTER, 32767},
  };
  for (const NumberCase& c : cases) {
    int16_t v = c.start;
    term.Type(c.keys);
    EXPECT_EQ(EditInt(w, &v, 1, 5, c.low, c.high, false, ENTER_ONLY), c.want_key) << c.keys;
    EXPECT_EQ(v, c.want) << c.keys;
  }
}

TEST_F(LineEditTest, SignAloneIsNotANumber) {
  int16_t v = 3;
  term.Type("-\r");
  TypeLater(" ");
  term.Type("\r", 200);
  EXPECT_EQ(EditInt(w, &v, 1, 5, -10, 10, false, ENTER_ONLY), KEY_ENTER);
  EXPECT_EQ(v, 3);
}

TEST_F(LineEditTest, UnsignedAndByteEntry) {
  uint16_t u = 100;
  const int bells = term.Bells();
  term.Type("\x15\r");  // empty: cannot leave
  term.Type("65535\r");
  EXPECT_EQ(EditUnsigned(w, &u, 1, 5, 0, 65535, false, ENTER_ONLY), KEY_ENTER);
  EXPECT_EQ(u, 65535);
  EXPECT_EQ(term.Bells(), bells + 1);

  uint8_t b = 1;
  term.Type("300\r");
  TypeLater(" ");
  term.Type("\x1b", 200);  // give up after the ERROR box
  EXPECT_EQ(EditByte(w, &b, 1, 5, 0, 255, false, ENTER_ONLY), 0);
  EXPECT_EQ(b, 1);
  term.Type("12\r");
  EXPECT_EQ(EditByte(w, &b, 1, 5, 256 + 1, 256 + 16, false, ENTER_ONLY), KEY_ENTER);  // 1..16
  EXPECT_EQ(b, 12);
}

class TimeEntryTest : public LineEditTest {
 protected:
  void SetUp() override {
    LineEditTest::SetUp();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    SetTimeFormat(TIME_MBT);
    now = 960;
    from_time = 480;
    thru_time = 1440 + 5;
  }
  void TearDown() override {
    FreeMeterMap();
    ResetNow();
    ResetFromThru();
    LineEditTest::TearDown();
  }
};

TEST_F(TimeEntryTest, FunctionKeysFillInTheMarkers) {
  struct Case {
    const char* key;
    uint32_t want;
  } cases[] = {{keys::F9, 480}, {keys::F5, 960}, {keys::F10, 1445}};
  for (const Case& c : cases) {
    uint32_t t = 0;
    term.Type(c.key);
    TypeLater("\r");
    EXPECT_EQ(EditTime(w, &t, 1, 5, ENTER_ONLY), KEY_ENTER);
    EXPECT_EQ(t, c.want);
  }
  // F9 fills in the text and editing goes on: the snapshot sees it.
  bool seen = false;
  for (const auto& s : snapshots) seen = seen || Cut(s.rows[6], 5, 12) == "    2:01:000";
  EXPECT_TRUE(seen);
}

TEST_F(TimeEntryTest, TypedTimeIsStoredAndShown) {
  uint32_t t = 0;
  term.Type("3.2.10\r");
  EXPECT_EQ(EditTime(w, &t, 1, 5, ENTER_ONLY), KEY_ENTER);
  EXPECT_EQ(t, 2u * 480 + 120 + 10);
  EXPECT_EQ(FieldShown(12), "    3:02:010");
  term.Type("9");
  TypeLater(keys::ESC);
  EXPECT_EQ(EditTime(w, &t, 1, 5, ENTER_ONLY), 0);
  EXPECT_EQ(t, 2u * 480 + 120 + 10);
  EXPECT_EQ(FieldShown(12), "    3:02:010");
}

}  // namespace
}  // namespace quav
