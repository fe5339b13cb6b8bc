/*
 * Checks the window layer: making, linking and deleting windows, writing and editing their cells,
 * and composing them into the screen. Text calls act at the window's own cursor and change its
 * row_cells, which many tests read directly; the later tests refresh or redraw and look at the
 * fake terminal instead. Top-level windows form a list with the newest or last raised at its head,
 * and subwindows hang from their parent outside that list. Composition runs from the root up to
 * the head, so the head ends on top. Calls that refuse their arguments return 0 or null.
 */
#include <cstring>

#include "screen/display.h"
#include "screen_fixture.h"

namespace quav {
namespace {

using WindowTest = ScreenTest;

TEST_F(WindowTest, NewWindowSizesAndRefusals) {
  // A size of 0 means as far as the screen's edge: from (20, 70) that gives 5 rows and 10 columns,
  // so last_row is 4 and last_col 9.
  Window* full = NewWindow(0, 0, 0, 0);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->last_row, 24);
  EXPECT_EQ(full->last_col, 79);
  EXPECT_EQ(full->flags, WIN_SCROLL);
  EXPECT_EQ(full->attr, 0x07);
  EXPECT_EQ(WindowListHead(), full);
  Window* tail = NewWindow(0, 0, 20, 70);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->last_row, 4);
  EXPECT_EQ(tail->last_col, 9);
  // Seven rows from row 20 would end at row 26, below the last row, 24; a window that does not fit
  // is refused, not cut.
  EXPECT_EQ(NewWindow(7, 40, 20, 0), nullptr);
  EXPECT_EQ(NewWindow(1, 81, 0, 0), nullptr);
  EXPECT_EQ(NewWindow(-1, 10, 0, 0), nullptr);
  EXPECT_EQ(NewWindow(1, 10, 0, -1), nullptr);
}

TEST_F(WindowTest, OutOfMemoryGivesNull) {
  // The limit only keeps the test from running on if memory never ran out.
  int made = 0;
  while (NewWindow(25, 80, 0, 0) != nullptr && made < 10000) ++made;
  EXPECT_LT(made, 10000);
  EXPECT_EQ(NewSubWindow(root, 25, 80, 0, 0), nullptr);
}

TEST_F(WindowTest, DeleteRefusesRootAndUnknownWindows) {
  EXPECT_EQ(DeleteWindow(root), 0);
  Window* a = NewWindow(3, 3, 0, 0);
  Window* sub = NewSubWindow(a, 1, 1, 1, 1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->parent, a);
  EXPECT_EQ(a->child, sub);
  EXPECT_EQ(WindowListHead(), a) << "a subwindow is not in the window list";
  EXPECT_EQ(DeleteWindow(sub), 1);
  EXPECT_EQ(a->child, nullptr);
  EXPECT_EQ(DeleteWindow(a), 1);
  EXPECT_EQ(WindowListHead(), root);
  // Never linked into the list, so the call must refuse it and not unlink anything.
  Window stranger{};
  EXPECT_EQ(DeleteWindow(&stranger), 0);
}

TEST_F(WindowTest, MoveCursorChecksBounds) {
  Window* w = NewWindow(5, 10, 2, 2);
  ASSERT_EQ(MoveCursor(w, 2, 3), 1);
  EXPECT_EQ(MoveCursor(w, w->last_row + 1, 0), 0);
  EXPECT_EQ(MoveCursor(w, 0, 10), 0);
  EXPECT_EQ(MoveCursor(w, -1, 0), 0);
  // The refused moves leave the cursor where the last accepted one put it.
  EXPECT_EQ(w->cur_row, 2);
  EXPECT_EQ(w->cur_col, 3);
}

// One run of PutString: the window's size and scrolling, the cursor before, the text, then the
// expected cursor and rows. The test fills and compares three rows of five letters, so rows and
// cols must be 3 and 5.
struct PutCase {
  const char* what;
  int rows, cols;
  bool scroll;
  int start_row, start_col;
  const char* text;
  int end_row, end_col;
  const char* rows_after[3];
};

// PutString acts on control characters. In the wrapping case "xyzw" starts at (0, 3): x and y fill
// the row, z and w go to row 1, and the cursor ends at (1, 2). In the fixed window x takes the
// last cell (2, 4), then the cursor returns to the start of the same row, where y lands, leaving
// "ycccx".
TEST_F(WindowTest, PutStringControlHandling) {
  const PutCase cases[] = {
      {"line feed on the last row scrolls", 3, 5, true, 2, 2, "\n", 2, 0, {"bbbbb", "ccccc", "     "}},
      {"without scrolling nothing moves", 3, 5, false, 2, 2, "\n", 2, 0, {"aaaaa", "bbbbb", "ccccc"}},
      {"long text wraps and continues", 3, 5, true, 0, 3, "xyzw", 1, 2, {"aaaxy", "zwbbb", "ccccc"}},
      {"backspace at 0,0 without scrolling", 3, 5, false, 0, 0, "\b", 0, 4, {"aaaaa", "bbbbb", "ccccc"}},
      {"backspace at 0,0 with scrolling", 3, 5, true, 0, 0, "\b", 0, 4, {"     ", "aaaaa", "bbbbb"}},
      {"backspace at column 0 goes up", 3, 5, true, 1, 0, "\bq", 1, 0, {"aaaaq", "bbbbb", "ccccc"}},
      {"carriage return", 3, 5, true, 1, 3, "\rq", 1, 1, {"aaaaa", "qbbbb", "ccccc"}},
      {"11 scrolls, 12 is ignored", 3, 5, true, 1, 1, "\v\f", 0, 1, {"bbbbb", "ccccc", "     "}},
      {"writing the last cell of a fixed window", 3, 5, false, 2, 4, "xy", 2, 1, {"aaaaa", "bbbbb", "ycccx"}},
  };
  for (const PutCase& c : cases) {
    Window* w = NewWindow(c.rows, c.cols, 0, 0);
    ASSERT_NE(w, nullptr);
    // New windows scroll by default, so a fixed one needs the flag taken off.
    if (!c.scroll) w->flags &= static_cast<uint8_t>(~WIN_SCROLL);
    ClearWindow(w);
    const char* fill[] = {"aaaaa", "bbbbb", "ccccc"};
    for (int r = 0; r < 3; ++r) {
      MoveCursor(w, r, 0);
      // Filling the bottom-right cell with PutRawString does not scroll the window; otherwise the
      // first row would be lost before the case starts.
      PutRawString(w, fill[r]);
    }
    MoveCursor(w, c.start_row, c.start_col);
    EXPECT_EQ(PutString(w, c.text), 1);
    EXPECT_EQ(w->cur_row, c.end_row) << c.what;
    EXPECT_EQ(w->cur_col, c.end_col) << c.what;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(WinRow(w, r), c.rows_after[r]) << c.what << " row " << r;
    // Deleted in each pass, so the cases do not pile up in window memory.
    DeleteWindow(w);
  }
}

TEST_F(WindowTest, TabsAndBell) {
  Window* w = NewWindow(2, 80, 0, 0);
  ClearWindow(w);
  MoveCursor(w, 0, 5);
  PutString(w, "\t");
  // Tab stops are eight columns apart: 5 goes to 8, while 76 would go to 80, past the last column,
  // and so wraps to the next row.
  EXPECT_EQ(w->cur_col, 8);
  MoveCursor(w, 0, 76);
  PutString(w, "\t");
  EXPECT_EQ(w->cur_row, 1);
  EXPECT_EQ(w->cur_col, 0);
  int bells = term.Bells();
  PutString(w, "\a");
  EXPECT_EQ(term.Bells(), bells + 1);
  EXPECT_EQ(w->cur_col, 0) << "the bell writes nothing";
}

TEST_F(WindowTest, EditingOperations) {
  Window* w = NewWindow(3, 4, 0, 0);
  ClearWindow(w);
  for (int r = 0; r < 3; ++r) {
    MoveCursor(w, r, 0);
    PutRawString(w, r == 0 ? "abcd" : r == 1 ? "efgh" : "ijkl");
  }
  MoveCursor(w, 0, 1);
  InsertChar(w, 'X');
  // The row keeps its width, so inserting pushes d off the end. Deleting then draws in a blank,
  // and d does not come back.
  EXPECT_EQ(WinRow(w, 0), "aXbc");
  DeleteChar(w);
  EXPECT_EQ(WinRow(w, 0), "abc ");
  ClearToEndOfLine(w);
  EXPECT_EQ(WinRow(w, 0), "a   ");
  MoveCursor(w, 1, 2);
  InsertLine(w);
  // The blank line goes in at the cursor's row and pushes the last row, "ijkl", out of the window;
  // DeleteLine brings "efgh" back up but not that row.
  EXPECT_EQ(WinRow(w, 1), "    ");
  EXPECT_EQ(WinRow(w, 2), "efgh");
  DeleteLine(w);
  EXPECT_EQ(WinRow(w, 1), "efgh");
  EXPECT_EQ(WinRow(w, 2), "    ");
  // Scrolling keeps the cursor on its line of text.
  MoveCursor(w, 1, 0);
  // A negative count moves the text down and a positive one up. The cursor follows from row 1 to
  // 2, then to 0; a count of 0 changes nothing.
  ScrollWindow(w, -1);
  EXPECT_EQ(w->cur_row, 2);
  EXPECT_EQ(WinRow(w, 2), "efgh");
  ScrollWindow(w, 2);
  EXPECT_EQ(w->cur_row, 0);
  EXPECT_EQ(WinRow(w, 0), "efgh");
  ScrollWindow(w, 0);
  EXPECT_EQ(WinRow(w, 0), "efgh");
}

TEST_F(WindowTest, BoxesAndColours) {
  Window* w = NewWindow(4, 6, 0, 0);
  ClearWindow(w);
  SetColors(w, 14, 1);
  EXPECT_EQ(BoxWindow(w, "d", ' '), 1);
  EXPECT_EQ(WinRow(w, 0), "╔════╗");
  EXPECT_EQ(WinRow(w, 1), "║    ║");
  EXPECT_EQ(WinRow(w, 3), "╚════╝");
  EXPECT_EQ(w->row_cells[0][0].attr, 0x1E);
  // The bounds are top, bottom, left, right, all inclusive: rows 1 to 2, columns 1 to 4.
  EXPECT_EQ(DrawBox(w, 1, 2, 1, 4, "s", ' '), 1);
  EXPECT_EQ(WinRow(w, 1), "║┌──┐║");
  EXPECT_EQ(DrawBox(w, 0, 4, 0, 5, "s", ' '), 0) << "bottom row beyond the window";
  EXPECT_EQ(WinRow(w, 1), "║┌──┐║");
  // Characters other than the line styles are drawn as they are, and the horizontal one also takes
  // the corners.
  EXPECT_EQ(DrawBox(w, 0, 3, 0, 5, "|", '-'), 1);
  EXPECT_EQ(WinRow(w, 0), "------");
  EXPECT_EQ(WinRow(w, 2), "|└──┘|");
  // 0x1E is colour 14 on 1. Swapped, 14 loses its bright bit and becomes background 6, giving
  // 0x61.
  EXPECT_EQ(SwapColors(w), 0x61) << "bright is masked off the background";
  EXPECT_EQ(SetAreaColors(w, 1, 1, 1, 2, 4, 2), 1);
  EXPECT_EQ(w->row_cells[1][1].attr, 0x24);
  EXPECT_EQ(w->row_cells[1][3].attr, 0x1E);
  // The left column 4 lies beyond the right column 2, so the area is refused.
  EXPECT_EQ(SetAreaColors(w, 1, 1, 4, 2, 4, 2), 0);
  EXPECT_EQ(ResetAreaColors(w, 1, 1, 1, 2), 1);
  // Resetting gives the cells the window's present colours, here the swapped ones, not those they
  // had before.
  EXPECT_EQ(w->row_cells[1][1].attr, 0x61);
  Window* outer = NewWindow(10, 20, 5, 5);
  ClearWindow(outer);
  Window* list = NewSubWindow(outer, 3, 5, 2, 3);
  EXPECT_EQ(BoxAround(outer, list, "s", ' '), 1);
  // The box lies one cell outside the list: a 3 by 5 window at (2, 3) gets its corners at (1, 2)
  // and (5, 8).
  EXPECT_EQ(outer->row_cells[1][2].ch, 218);
  EXPECT_EQ(outer->row_cells[5][8].ch, 217);
}

TEST(Attributes, ColourAndMonochrome) {
  // Colour 143 keeps its blink bit (0x8F + 0x10 = 0x9F). A background is cut to three bits, so 9
  // becomes 1 in the next line.
  EXPECT_EQ(MakeColorAttribute(143, 1), 0x9F);
  EXPECT_EQ(MakeColorAttribute(7, 9), 0x17);
  // Monochrome has few forms: colour 2 on 0 falls back to the normal 7, while 7 on 7 becomes
  // reverse, 0x70.
  EXPECT_EQ(MakeMonoAttribute(2, 0), 7);
  EXPECT_EQ(MakeMonoAttribute(1, 0), 1);
  EXPECT_EQ(MakeMonoAttribute(7, 7), 0x70);
  EXPECT_EQ(MakeMonoAttribute(143, 0), 0x8F);
  EXPECT_EQ(MakeMonoAttribute(0, 0), 0);
}

// The words give colour, cursor size and method, in either case, parted by commas, slashes or
// blanks. Left-out words follow the first: mono brings the big cursor and METHOD_DUMP, colour the
// small one and METHOD_SNOW. A method must match as a whole word, so "ansiXYZ" falls back to
// METHOD_SNOW.
TEST(TermOptions, WordsAndDefaults) {
  struct {
    const char* term;
    bool colour, big;
    DisplayMethod method;
  } cases[] = {
      {nullptr, true, false, METHOD_SNOW},
      {"mono", false, true, METHOD_DUMP},
      {"color,,ansi", true, false, METHOD_SNOW},
      {"color,big,ansi", true, true, METHOD_ANSI},
      {"COLOR/SMALL/BIOS", true, false, METHOD_BIOS},
      {"mono small dump", false, false, METHOD_DUMP},
      {"xterm-256color", true, false, METHOD_SNOW},
      {"color,big,ansiXYZ", true, true, METHOD_SNOW},
  };
  // The second argument says whether the machine has colour, and counts when the first word is
  // unknown or there is none.
  for (auto& c : cases) {
    TermOptions o = ParseTermOptions(c.term, true);
    EXPECT_EQ(o.colour, c.colour) << (c.term ? c.term : "unset");
    EXPECT_EQ(o.big_cursor, c.big) << (c.term ? c.term : "unset");
    EXPECT_EQ(o.method, c.method) << (c.term ? c.term : "unset");
    EXPECT_EQ(o.cursor_end, c.big ? 13 : 7);
    EXPECT_EQ(o.cursor_start, o.cursor_end - 1);
  }
  EXPECT_FALSE(ParseTermOptions("xterm", false).colour) << "unknown first word asks the machine";
}

TEST_F(WindowTest, RefreshShowsTextAndColoursAndPlacesTheCursor) {
  Window* w = NewWindow(3, 20, 4, 10);
  SetColors(w, 15, 4);
  ClearWindow(w);
  BoxWindow(w, "s", ' ');
  WindowPrintfAt(w, 1, 2, "Tempo %3d", 120);
  RefreshWindow(w);
  EXPECT_EQ(Shown(4, 10, 20), "┌──────────────────┐");
  EXPECT_EQ(Shown(5, 10, 20), "│ Tempo 120        │");
  EXPECT_EQ(term.Attr(5, 13), 0x4F);
  EXPECT_EQ(term.Attr(5, 9), 0x07);
  EXPECT_EQ(term.CursorRow(), 5);
  // The text starts at window column 2 and is 9 characters long, so the cursor ends at column 11,
  // which is screen column 21.
  EXPECT_EQ(term.CursorCol(), 21);
  w->flags |= WIN_KEEP_CURSOR;
  PlaceDisplayCursor(0, 0);
  RefreshWindow(w);
  EXPECT_EQ(term.CursorRow(), 0) << "WIN_KEEP_CURSOR leaves the cursor alone";
}

TEST_F(WindowTest, ComposingOrderAndHiddenWindows) {
  SetColors(root, 7, 0);
  ClearWindow(root);
  WindowPrintfAt(root, 2, 0, "%s", "root root root root");
  Window* old_win = NewWindow(1, 10, 2, 2);
  ClearWindow(old_win);
  PutRawString(old_win, "OLDOLDOLD!");
  Window* new_win = NewWindow(1, 4, 2, 5);
  ClearWindow(new_win);
  PutRawString(new_win, "NEW!");
  Window* sub = NewSubWindow(new_win, 1, 2, 0, 1);
  PutRawString(sub, "ss");
  ASSERT_EQ(RedrawScreen(), 1);
  // Row 2 is built in layers: the root text, the old window over columns 2 to 11, the new one over
  // 5 to 8, then its subwindow over 6 and 7.
  EXPECT_EQ(Shown(2, 0, 19), "roOLDNss!LD!ot root");
  new_win->flags |= WIN_HIDDEN;
  RedrawScreen();
  EXPECT_EQ(Shown(2, 0, 19), "roOLDOssOLD!ot root") << "a hidden window shows what lies beneath; its visible subwindow still shows";
}

TEST_F(WindowTest, ARaisedWindowComposesOverNewerOnes) {
  SetColors(root, 7, 0);
  ClearWindow(root);
  Window* kept = NewWindow(1, 6, 3, 0);  // made once, shown later on top
  PutRawString(kept, "HELP!!");
  Window* popup = NewWindow(1, 6, 3, 3);
  PutRawString(popup, "popup.");
  Window* sub = NewSubWindow(popup, 1, 1, 0, 0);
  PutRawString(sub, "P");
  RedrawScreen();
  EXPECT_EQ(Shown(3, 0, 9), "HELPopup.");
  EXPECT_EQ(RaiseWindow(kept), 1);
  EXPECT_EQ(WindowListHead(), kept);
  RedrawScreen();
  // The raised window takes columns 0 to 5, which also covers the popup's subwindow at column 3;
  // only the popup's last three letters still show.
  EXPECT_EQ(Shown(3, 0, 9), "HELP!!up.");
  EXPECT_EQ(RaiseWindow(root), 0);
  EXPECT_EQ(RaiseWindow(sub), 0) << "a subwindow stays in its chain";
  Window stranger{};
  EXPECT_EQ(RaiseWindow(&stranger), 0);
  EXPECT_EQ(WindowListHead(), kept);
}

TEST_F(WindowTest, RefreshOfAWindowWithSubwindowsComposesItsChain) {
  Window* w = NewWindow(2, 6, 10, 10);
  ClearWindow(w);
  PutRawString(w, "parent");
  Window* sub = NewSubWindow(w, 1, 3, 1, 2);
  ClearWindow(sub);
  PutRawString(sub, "kid");
  RefreshWindow(w);
  EXPECT_EQ(Shown(10, 10, 6), "parent");
  EXPECT_EQ(Shown(11, 10, 6), "  kid ");
  // The image is indexed by screen position: parent column 10 plus subwindow column 2 is 12.
  EXPECT_EQ(ScreenImageRow(11)[12].ch, 'k');
}

TEST_F(WindowTest, CursorVisibilityCountsAndPositionStack) {
  HideCursor();
  EXPECT_FALSE(term.CursorVisible());
  HideCursor();
  ShowCursor();
  EXPECT_FALSE(term.CursorVisible()) << "two hides need two shows";
  ShowCursor();
  EXPECT_TRUE(term.CursorVisible());
  BlockCursor();
  EXPECT_EQ(term.CursorShape(), 2);
  LineCursor();
  EXPECT_EQ(term.CursorShape(), 4);
  PlaceDisplayCursor(3, 4);
  PushCursorPosition();
  PlaceDisplayCursor(10, 11);
  // This refresh moves the cursor as well, so the pop has to restore the pushed position and not
  // merely the one before it.
  RefreshWindow(NewWindow(1, 1, 0, 0)) ;
  PopCursorPosition();
  EXPECT_EQ(term.CursorRow(), 3);
  EXPECT_EQ(term.CursorCol(), 4);
  EXPECT_EQ(PlaceDisplayCursor(25, 0), 0);
  // Row 25 is refused, but column 80, one past the last, is accepted.
  EXPECT_EQ(PlaceDisplayCursor(0, 80), 1);
}

TEST_F(WindowTest, EndScreenClearsTheLastLine) {
  WindowPrintfAt(root, 24, 0, "%s", "bottom line");
  WindowPrintfAt(root, 23, 0, "%s", "kept");
  RefreshWindow(root);
  HideCursor();
  EndScreen();
  EXPECT_EQ(Shown(24, 0, 11), "           ");
  EXPECT_EQ(Shown(23, 0, 4), "kept");
  // The cursor is left at the start of the row above the cleared one, and shown even though
  // HideCursor was never paired.
  EXPECT_EQ(term.CursorRow(), 23);
  EXPECT_EQ(term.CursorCol(), 0);
  EXPECT_TRUE(term.CursorVisible());
}

}  // namespace
}  // namespace quav
