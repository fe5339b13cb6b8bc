// The boxes of the toolkit as they appear on the terminal: the ERROR,
// INTERNAL ERROR and FATAL ERROR boxes, the message line, the please-wait
// box and the question box.
#include <gtest/gtest.h>

#include <string>

#include "platform/crit_error.h"
#include "ui/colors.h"
#include "ui_fixture.h"

namespace quav {
namespace {

// A row of a framed box: the side character, text at column col (counted
// from the box's left edge), blanks up to the width, the side again.
std::string BoxRow(int width, int col, const std::string& text, const char* side = "║") {
  std::string inner(static_cast<size_t>(width - 2), ' ');
  inner.replace(static_cast<size_t>(col - 1), text.size(), text);
  return side + inner + side;
}

std::string Line(int width, const char* left, const char* fill, const char* right) {
  std::string s = left;
  for (int i = 0; i < width - 2; ++i) s += fill;
  return s + right;
}

using MessageTest = UiTest;

TEST_F(MessageTest, ErrorBoxShowsCentredLinesAndGoesAwayOnAKey) {
  const int bells = term.Bells();
  TypeLater("x");
  ShowError("Disk full", "Cannot save file");
  ASSERT_FALSE(snapshots.empty());
  const auto& s = snapshots.front();
  // 7 x 60 at row 10, column 10.
  EXPECT_EQ(Cut(s.rows[10], 10, 60), Line(60, "╔", "═", "╗"));
  EXPECT_EQ(Cut(s.rows[11], 10, 60), BoxRow(60, 28, "ERROR"));
  EXPECT_EQ(Cut(s.rows[12], 10, 60), BoxRow(60, 26, "Disk full"));
  EXPECT_EQ(Cut(s.rows[13], 10, 60), BoxRow(60, 22, "Cannot save file"));
  EXPECT_EQ(Cut(s.rows[15], 10, 60), BoxRow(60, 9, "< Press a key or mouse button to continue >"));
  EXPECT_EQ(Cut(s.rows[16], 10, 60), Line(60, "╚", "═", "╝"));
  EXPECT_EQ(s.attrs[11][40], 0x04);  // the title bar is reversed: red on black
  EXPECT_EQ(s.attrs[12][40], 0x40);  // the rest black on red
  EXPECT_EQ(s.attrs[10][10], 0x40);
  EXPECT_EQ(term.Bells(), bells + 1);
  // Dismissed: the key was eaten, the window hidden, the screen recomposed.
  EXPECT_FALSE(KeyReady());
  EXPECT_TRUE(ErrorWindow()->flags & WIN_HIDDEN);
  EXPECT_EQ(term.Row(12), std::string(80, ' '));
}

TEST_F(MessageTest, ErrorBoxTakesAMouseButton) {
  MouseAt(2, 5, 5, true);  // right button, anywhere
  ShowError("a", "b");
  EXPECT_TRUE(ErrorWindow()->flags & WIN_HIDDEN);
}

TEST_F(MessageTest, ErrorBoxIgnoresAButtonHeldFromBefore) {
  MouseAt(0, 5, 5, true, 0);
  ASSERT_TRUE(MouseButtonDown(0));
  MouseAt(0, 5, 5, false, 200);  // let go while the box shows
  TypeLater("k");
  ShowError("a", "b");
  EXPECT_FALSE(KeyReady()) << "the key, not the held button, ended the box";
}

TEST_F(MessageTest, InternalErrorWithEmptyMessage) {
  TypeLater(" ");
  InternalError("stream", 42, "");
  ASSERT_FALSE(snapshots.empty());
  const auto& s = snapshots.front();
  EXPECT_EQ(Cut(s.rows[12], 10, 60), BoxRow(60, 17, "INTERNAL ERROR stream(42):"));
  EXPECT_EQ(Cut(s.rows[13], 10, 60), BoxRow(60, 1, ""));
}

TEST_F(MessageTest, FatalBoxBeepsThreeTimes) {
  const int bells = term.Bells();
  term.Type("\r", 2000);  // after the three beeps
  ShowFatalError("Not enough memory", "");
  ASSERT_FALSE(snapshots.empty());
  const auto& s = snapshots.front();
  EXPECT_EQ(Cut(s.rows[11], 10, 60), BoxRow(60, 25, "FATAL ERROR"));
  EXPECT_EQ(Cut(s.rows[12], 10, 60), BoxRow(60, 22, "Not enough memory"));
  EXPECT_EQ(Cut(s.rows[15], 10, 60), BoxRow(60, 23, "--Press a key--"));
  EXPECT_EQ(term.Bells(), bells + 3);
}

TEST_F(MessageTest, FatalErrorBeforeTheErrorWindowBeepsTwiceAndExitsWithOne) {
  DeleteErrorWindow();
  const int bells = term.Bells();
  ShowFatalError("Not enough memory", "");
  EXPECT_EQ(term.Bells(), bells + 2);
  EXPECT_EXIT(FatalError("Not enough memory", ""), ::testing::ExitedWithCode(1), "");
}

TEST_F(MessageTest, LongLinesAreCutAtTheBoxEdge) {
  TypeLater(" ");
  const std::string long_text(70, 'x');
  ShowError(long_text.c_str(), "");
  const auto& s = snapshots.front();
  EXPECT_EQ(Cut(s.rows[12], 10, 60), "║" + std::string(58, 'x') + "║");
}

TEST_F(MessageTest, CriticalErrorTextsAndReport) {
  EXPECT_STREQ(CritErrorTextFor(0), "Write-protect error");
  EXPECT_STREQ(CritErrorTextFor(2), "Drive not ready");
  EXPECT_STREQ(CritErrorTextFor(12), "General failure");
  EXPECT_STREQ(CritErrorTextFor(13), "UNKNOWN CRITICAL ERROR");
  EXPECT_STREQ(CritErrorTextFor(20), "UNKNOWN CRITICAL ERROR");

  InstallCritErrorHandler();
  EXPECT_EQ(ReportCritError("Cannot save file"), 0);
  RecordCritError(CRIT_DRIVE_NOT_READY);
  TypeLater(" ");
  EXPECT_EQ(ReportCritError("Cannot save file"), 1);
  EXPECT_FALSE(CritErrorOccurred());
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(Cut(snapshots.front().rows[12], 10, 60), BoxRow(60, 23, "Drive not ready"));
}

TEST_F(MessageTest, MessageLine) {
  const int bells = term.Bells();
  ShowMessage("\a%s", "Recording");
  EXPECT_EQ(term.Bells(), bells + 1) << "the leading bell sounds the beep";
  EXPECT_EQ(term.Row(24), "Recording" + std::string(71, ' '));
  EXPECT_EQ(term.Attr(24, 0), 0x8F);
  EXPECT_EQ(term.Attr(24, 20), 0x07);
  ShowMessage("Track %d", 7);
  EXPECT_EQ(term.Bells(), bells + 1);
  EXPECT_EQ(term.Row(24), "Track 7" + std::string(73, ' '));
  EXPECT_EQ(term.Attr(24, 0), 0x07);
  ShowMessage("%s", "");
  EXPECT_EQ(term.Row(24).substr(0, std::string(common_text[TXT_STANDING]).size()), common_text[TXT_STANDING]);
  ShowMessage("%s", std::string(100, 'm').c_str());  // one row at most
  EXPECT_EQ(term.Row(24), std::string(80, 'm'));
  EXPECT_EQ(term.Row(23), std::string(80, ' '));
}

TEST_F(MessageTest, PleaseWaitStaysUntilTheScreenIsRedrawn) {
  ShowPleaseWait();
  EXPECT_EQ(Shown(10, 31, 17), Line(17, "┌", "─", "┐"));
  EXPECT_EQ(Shown(11, 31, 17), BoxRow(17, 2, " please wait ", "│"));
  EXPECT_EQ(Shown(12, 31, 17), Line(17, "└", "─", "┘"));
  EXPECT_EQ(term.Attr(11, 34), 0xF0);  // blinking black on white
  ShowPleaseWait();                    // made once, shown again
  RedrawScreen();
  EXPECT_EQ(term.Row(11), std::string(80, ' '));
}

struct AskCase {
  const char* question;
  int deflt;
  const char* input;
  int answer;
};

TEST_F(MessageTest, QuestionBoxAnswers) {
  const AskCase cases[] = {
      {"Save it now?", 0, "\r", 0},  {"Save it now?", 0, "y", 1},  {"Save it now?", 0, keys::ESC, -1},
      {"Save it now?", 1, " ", 1},   {"Save it now?", -1, "\r", -1}, {"Save it now?", 1, "qN", 0},
      {"Save it now?", 0, "c", -1},
  };
  for (const AskCase& c : cases) {
    TypeLater(c.input);
    EXPECT_EQ(AskYesNo(c.question, c.deflt), c.answer) << c.input;
  }
  // Gone again: nothing left on the screen, the mask given back.
  EXPECT_EQ(term.Row(10), std::string(80, ' '));
  EXPECT_EQ(InputMask(), INPUT_KEY);
}

TEST_F(MessageTest, QuestionBoxLayout) {
  const ColorSet& colors = screen_colors[COLORS_DIALOG];
  ASSERT_EQ(colors.bg, 0);
  TypeLater("n");
  AskYesNo("Work has changed since last saved.  Save it now?", 1);
  ASSERT_FALSE(snapshots.empty());
  const auto& s = snapshots.front();
  // 48 characters: 54 wide at column 80/2 - 27 - 1 = 12; buttons at 27 - 13,
  // 27 - 4 and 27 + 4; the default (Yes) framed double.
  EXPECT_EQ(Cut(s.rows[7], 12, 54), Line(54, "╔", "═", "╗"));
  EXPECT_EQ(Cut(s.rows[8], 12, 54), BoxRow(54, 2, "Work has changed since last saved.  Save it now?"));
  EXPECT_EQ(Cut(s.rows[10], 12 + 14, 7), "╔═════╗");
  EXPECT_EQ(Cut(s.rows[11], 12 + 14, 7), "║ Yes ║");
  EXPECT_EQ(Cut(s.rows[11], 12 + 23, 6), "│ No │");
  EXPECT_EQ(Cut(s.rows[11], 12 + 31, 10), "│ Cancel │");
  EXPECT_EQ(s.attrs[11][12 + 16], 0x09);  // hot letter Y
  EXPECT_EQ(s.attrs[11][12 + 17], 0x07);

  struct Width {
    const char* q;
    int width;
  } widths[] = {{"0123456789", 33}, {"0123456789012345678901234567890123456789", 46}};
  for (const Width& w : widths) {
    snapshots.clear();
    TypeLater("n");
    AskYesNo(w.q, 0);
    ASSERT_FALSE(snapshots.empty());
    const int left = 80 / 2 - w.width / 2 - 1;
    EXPECT_EQ(Cut(snapshots.front().rows[7], left, w.width), Line(w.width, "╔", "═", "╗")) << w.q;
  }
}

TEST_F(MessageTest, QuestionBoxButtonClick) {
  // The No button of a 33-wide box at column 23: its window is columns
  // 23 + 12 to 23 + 17 on rows 10-12.
  MouseAt(0, 37, 11, true);
  MouseAt(0, 37, 11, false);
  EXPECT_EQ(AskYesNo("0123456789", 1), 0);
  // Released outside the button: no answer, the box waits on.
  MouseAt(0, 37, 11, true);
  MouseAt(0, 60, 20, true, 100, true);
  MouseAt(0, 60, 20, false);
  TypeLater("y");
  EXPECT_EQ(AskYesNo("0123456789", 0), 1);
}

}  // namespace
}  // namespace quav
