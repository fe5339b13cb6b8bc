/*
 * Checks what drawing sends to the terminal: byte for byte where the sequence matters, cell for
 * cell where only the picture does. A test changes cells through the window calls, then
 * RefreshWindow or RedrawScreen turns the difference into output, which the fake terminal both
 * records and carries out. AnsiTest starts the screen with the ansi method, the ScreenTest cases
 * take the method chosen when no name is given, and two tests drive DiffWriter alone with a string
 * as its output. Because cells already shown are not sent again, the exact comparisons depend on
 * what earlier steps drew and on where they left the cursor and colour.
 */
#include <random>
#include <string>

#include "screen/diffwriter.h"
#include "screen/display.h"
#include "screen_fixture.h"

namespace quav {
namespace {

class AnsiTest : public ScreenTest {
 protected:
  // Start does the whole set-up, heap included, so the base SetUp is replaced and not called
  // first.
  void SetUp() override { Start("color,big,ansi"); }
};

TEST_F(AnsiTest, StartsWithTheClearAndSendsExactBytes) {
  EXPECT_EQ(term.Output().substr(0, 4), "\x1b[2J");
  Window* w = NewWindow(1, 10, 2, 4);
  ClearWindow(w);
  RefreshWindow(w);
  term.ClearOutput();
  MoveCursor(w, 0, 1);
  PutRawString(w, "ab");
  // Keeps the refresh from placing the cursor as well, so the output holds only what the cells
  // need.
  w->flags |= WIN_KEEP_CURSOR;
  RefreshWindow(w);
  // Column 1 of a window at row 2, column 4 is screen cell (2, 5), sent counting from one as 3;6.
  EXPECT_EQ(term.Output(), "\x1b[3;6H\x1b[0m\x1b[37m\x1b[40mab")
      << "one cursor sequence, the full colour sequence first time, two characters";
  term.ClearOutput();
  RefreshWindow(w);
  EXPECT_EQ(term.Output(), "") << "an unchanged window writes nothing";
  // 143 is 0x8F, blink plus colour 15. With background 1 the attribute is 0x80 + 0x10 + 0x0F =
  // 0x9F, sent as bold, blink, white and blue after a reset.
  SetColors(w, 143, 1);
  MoveCursor(w, 0, 5);
  PutRawChar(w, static_cast<char>(0xCD));
  RefreshWindow(w);
  EXPECT_EQ(term.Output(), "\x1b[3;10H\x1b[0m\x1b[1m\x1b[5m\x1b[37m\x1b[44m\xe2\x95\x90");
  EXPECT_EQ(term.Attr(2, 9), 0x9F);
  EXPECT_EQ(Shown(2, 4, 7), " ab  ═ ");
}

TEST_F(AnsiTest, RawPcCodesWhenTheTerminalShowsThem) {
  // The variable has to be set before Restart, which starts the screen again. It is removed right
  // after, so it cannot reach later tests, and the setting still holds for the refresh below.
  setenv("QUAV_TERM_CP437", "1", 1);
  Restart("color,big,ansi");
  unsetenv("QUAV_TERM_CP437");
  term.SetRawCp437(true);
  PutRawChar(root, static_cast<char>(0xB3));
  root->flags |= WIN_KEEP_CURSOR;
  term.ClearOutput();
  RefreshWindow(root);
  EXPECT_EQ(term.Output(), "\x1b[1;1H\x1b[0m\x1b[37m\x1b[40m\xb3");
  EXPECT_EQ(Shown(0, 0, 1), "│");
}

TEST_F(AnsiTest, RawPcCodesNeverSendControlBytesFromText) {
  // A track or file name read from outside may hold any byte; sent raw, an
  // escape or a bell in it would act on the terminal instead of showing.
  setenv("QUAV_TERM_CP437", "1", 1);
  Restart("color,big,ansi");
  unsetenv("QUAV_TERM_CP437");
  term.SetRawCp437(true);
  // Each control byte takes one blank cell, so later text keeps its column: the four between x and
  // [ (0x07, 0x7F, 0x0D, 0x1B) give four blanks, and the 14 bytes fill 14 cells.
  const char text[] = {'a', '\x1b', ']', '0', ';', 'x', '\x07', '\x7f', '\x0d', '\x1b', '[', '2', 'J', 'b', 0};
  PutRawString(root, text);
  root->flags |= WIN_KEEP_CURSOR;
  term.ClearOutput();
  RefreshWindow(root);
  EXPECT_EQ(term.Output(), "\x1b[1;1H\x1b[0m\x1b[37m\x1b[40ma ]0;x    [2Jb");
  EXPECT_EQ(Shown(0, 0, 14), "a ]0;x    [2Jb");
}

// Writing the last cell can make a terminal scroll, so a full redraw with this method leaves it
// out. Black on white (0x70) therefore reaches column 78 of the last row, while column 79 keeps
// 0x07.
TEST_F(AnsiTest, FullRedrawNeverWritesTheBottomRightCell) {
  SetColors(root, 0, 7);
  ClearWindow(root);
  RedrawScreen();
  EXPECT_EQ(term.Attr(24, 78), 0x70);
  EXPECT_EQ(term.Attr(24, 79), 0x07) << "bottom-right cell untouched";
  EXPECT_EQ(term.Attr(23, 79), 0x70);
}

TEST_F(AnsiTest, CursorPlacerAndRepaint) {
  term.ClearOutput();
  PlaceDisplayCursor(4, 9);
  DisplayFlush();
  EXPECT_EQ(term.Output(), "\x1b[5;10H");
  WindowPrintfAt(root, 0, 0, "%s", "hello");
  RefreshWindow(root);
  term.Scramble('#');
  term.RequestRepaint();
  // Polling for a key is what carries out the repaint request; no window is refreshed here.
  KeyReady();
  EXPECT_EQ(Shown(0, 0, 7), "hello  ");
}

// What the fake terminal shows must always be the composed screen, whatever
// sequence of updates the writer optimised.
TEST_F(ScreenTest, DifferentialWriterKeepsTheTerminalExact) {
  // The fixed seed makes a failing round repeat exactly.
  std::mt19937 rng(7);
  Window* list = NewWindow(16, 78, 2, 1);
  ClearWindow(list);
  for (int round = 0; round < 300; ++round) {
    int kind = static_cast<int>(rng() % 6);
    if (kind == 0) {  // scattered cells in random colours
      for (int i = 0; i < 20; ++i) {
        root->row_cells[rng() % 25][rng() % 80] = Cell{static_cast<uint8_t>(32 + rng() % 224), static_cast<uint8_t>(rng())};
      }
      RefreshWindow(root);
    } else if (kind == 1) {  // list scrolled up or down
      ScrollWindow(list, rng() % 2 ? 1 : -1);
      MoveCursor(list, rng() % 2 ? 15 : 0, 0);
      SetColors(list, static_cast<uint8_t>(rng() % 16), static_cast<uint8_t>(rng() % 8));
      WindowPrintf(list, "line %u", static_cast<unsigned>(rng()));
      RefreshWindow(list);
    } else if (kind == 2) {
      RedrawScreen();
    } else if (kind == 3) {  // a row of text with the same colour
      MoveCursor(root, static_cast<int>(rng() % 25), static_cast<int>(rng() % 40));
      WindowPrintf(root, "%08x %08x", static_cast<unsigned>(rng()), static_cast<unsigned>(rng()));
      RefreshWindow(root);
    } else if (kind == 4) {  // whole-screen scroll of the root
      ScrollWindow(root, rng() % 2 ? 1 : -1);
      RedrawScreen();
    } else {
      RedrawScreen();  // composes the list over the root
    }
    const Cell* row = nullptr;
    // Refreshing one window can leave it drawn over another, so every round ends with a full
    // composition before the comparison.
    RedrawScreen();
    for (int r = 0; r < 25; ++r) {
      row = ScreenImageRow(r);
      for (int c = 0; c < 80; ++c) {
        // Blanks look alike, and their foreground cannot be seen.
        auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; };
        bool is_blank = blank(row[c].ch);
        if (is_blank) {
          ASSERT_TRUE(blank(term.Char(r, c))) << "round " << round << " at " << r << "," << c;
        } else {
          ASSERT_EQ(term.Char(r, c), row[c].ch) << "round " << round << " at " << r << "," << c;
        }
        // For a blank only the three background bits are compared; for other characters the whole
        // attribute is.
        uint8_t mask = is_blank ? 0x70 : 0xFF;
        ASSERT_EQ(term.Attr(r, c) & mask, row[c].attr & mask) << "round " << round << " at " << r << "," << c;
      }
    }
  }
}

TEST_F(ScreenTest, DifferentialWriterSendsLittle) {
  Window* w = NewWindow(1, 20, 5, 5);
  ClearWindow(w);
  w->flags |= WIN_KEEP_CURSOR;
  RefreshWindow(w);
  term.ClearOutput();
  RefreshWindow(w);
  RedrawScreen();
  EXPECT_EQ(term.Output(), "") << "idle refresh";
  PutRawString(w, "12");
  RefreshWindow(w);
  // Only the move and the text are sent, because the colour has not changed since the last output.
  EXPECT_EQ(term.Output(), "\x1b[6;6H12");
  term.ClearOutput();
  MoveCursor(w, 0, 8);
  PutRawString(w, "7");
  RefreshWindow(w);
  // The cursor stands at screen column 7 after "12", and window column 8 is screen column 13,
  // hence six to the right.
  EXPECT_EQ(term.Output(), "\x1b[6C7") << "a short forward move";
  term.ClearOutput();
  MoveCursor(w, 0, 10);
  PutRawString(w, "9");
  RefreshWindow(w);
  // One blank costs one byte, while the shortest forward move costs three.
  EXPECT_EQ(term.Output(), " 9") << "re-sending one unchanged blank is cheaper than a move";
  // A list scrolled by one row moves on the terminal, not by re-sending it.
  Window* list = NewWindow(16, 80, 2, 0);
  ClearWindow(list);
  for (int r = 0; r < 16; ++r) WindowPrintfAt(list, r, 0, "row %02d of a list with some text in it to make it long", r);
  RefreshWindow(list);
  term.ClearOutput();
  ScrollWindow(list, 1);
  WindowPrintfAt(list, 15, 0, "row %02d of a list with some text in it to make it long", 16);
  RefreshWindow(list);
  // Each row's text is 53 characters, so 16 rows would take over 800 bytes. The limit leaves room
  // for the one new row and the scroll sequences.
  EXPECT_LT(term.Output().size(), 90u) << term.Output();
  EXPECT_EQ(Shown(2, 0, 6), "row 01");
  EXPECT_EQ(Shown(17, 0, 6), "row 16");
}

// Cells written elsewhere (a clock redrawn) leave a shown cursor where it
// was placed, for instance in a field being typed in; a hidden one is not
// moved back.
TEST(DiffWriterCursor, WritingCellsKeepsAShownCursorWhereItWasPlaced) {
  DiffWriter w;
  std::string out;
  w.Clear(out);
  w.SetCursorVisible(true);
  w.PlaceCursor(7, 30);
  w.Flush(out);
  out.clear();
  const Cell now[3] = {{'1', 0x07}, {':', 0x07}, {'2', 0x07}};
  w.PutCells(now, 22, 40, 3);
  w.Flush(out);
  // The cells go out at (22, 40), then the cursor returns to the placed (7, 30), sent as 8;31.
  EXPECT_EQ(out, "\x1b[23;41H1:2\x1b[8;31H");
  out.clear();
  w.Flush(out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";
  // Hiding and showing add nothing to this string themselves; only the position sequences appear
  // in it.
  w.SetCursorVisible(false);
  const Cell later[1] = {{'3', 0x07}};
  w.PutCells(later, 22, 43, 1);
  w.Flush(out);
  EXPECT_EQ(out, "\x1b[23;44H3");
  out.clear();
  w.SetCursorVisible(true);
  w.Flush(out);
  EXPECT_EQ(out, "\x1b[8;31H") << "shown again where it was placed";
}

TEST(DiffWriterSgr, ShortestColourChange) {
  DiffWriter w;
  std::string out;
  w.Clear(out);
  out.clear();
  Cell a[2] = {{'x', 0x1E}, {'y', 0x1F}};
  w.PutCells(a, 0, 0, 2);
  w.Flush(out);
  // From 0x1E to 0x1F only the foreground changes, so the second cell sends 97 and leaves out the
  // background.
  EXPECT_EQ(out, "\x1b[H\x1b[93;44mx\x1b[97my");
  EXPECT_EQ(SgrParams(0x8F), "97;40;5");
}

// With this method the repaint covers the bottom-right cell too: the last check spans columns 78
// and 79 of the last row.
TEST_F(ScreenTest, RepaintAfterTheTerminalLostItsContents) {
  WindowPrintfAt(root, 3, 3, "%s", "still here");
  RefreshWindow(root);
  term.Scramble('#');
  term.RequestRepaint();
  KeyReady();
  EXPECT_EQ(Shown(3, 0, 14), "   still here ");
  EXPECT_EQ(Shown(24, 78, 2), "  ");
}

}  // namespace
}  // namespace quav
