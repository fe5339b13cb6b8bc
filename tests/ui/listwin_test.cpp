// Scroll bars and list windows on the fake terminal: thumb scaling, the
// scroll actions of presses and drags, list keys, rows and attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/term/keycodes.h"
#include "ui/listwin.h"
#include "ui/scrollbar.h"
#include "ui_fixture.h"

namespace quav {
namespace {

int item_count = 0;
int rows_drawn = 0;  // rows the list asked the client for

// The client rows: "Item nnn", the current one in reverse colours.
void DrawItems(Window* w, int start_row, int n, int first, int current) {
  rows_drawn += n;
  for (int r = start_row; r < start_row + n; ++r) {
    const int item = first + r;
    if (item >= item_count) break;
    if (item == current) SwapColors(w);
    WindowPrintfAt(w, r, 0, "Item %03d", item);
    if (item == current) SwapColors(w);
  }
}

// The owner: 16 x 40 at screen row 2, column 10.
constexpr int OWNER_TOP = 2;
constexpr int OWNER_LEFT = 10;
// The list at owner row 1, column 2; 20 columns.
constexpr int LIST_TOP = OWNER_TOP + 1;
constexpr int LIST_LEFT = OWNER_LEFT + 2;

class ListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    owner = NewWindow(16, 40, OWNER_TOP, OWNER_LEFT);
    ASSERT_NE(owner, nullptr);
    ClearWindow(owner);
  }
  void TearDown() override {
    if (list.window) DeleteList(&list);
    DeleteWindow(owner);
    UiTest::TearDown();
  }
  void Make(int rows, int count, int current = 0) {
    item_count = count;
    list = ListWindow{};
    list.rows = static_cast<uint8_t>(rows);
    list.cols = 20;
    list.draw_rows = DrawItems;
    ASSERT_EQ(CreateList(&list, owner, 1, 2, 7, 0, current, count), 1);
    RefreshWindow(owner);
  }
  void Press(const std::initializer_list<int>& keys) {
    for (int k : keys) EXPECT_EQ(ListKey(&list, k), 1) << k;
  }
  // Waits for the left press scripted before, as the client's loop does.
  int WaitPress() {
    PushInputMask();
    SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
    const int input = WaitInput();
    PopInputMask();
    return input;
  }
  std::string ListRow(int r) const { return Shown(LIST_TOP + r, LIST_LEFT, 20); }
  uint8_t ListAttr(int r) const { return term.Attr(LIST_TOP + r, LIST_LEFT); }

  Window* owner = nullptr;
  ListWindow list{};
};

TEST_F(ListTest, ShortListEndStaysOnTheFirstPage) {
  Make(14, 3);
  EXPECT_EQ(list.bar.range, 1u);
  Press({KEY_END});
  EXPECT_EQ(list.current, 2);
  EXPECT_EQ(list.first, 0);
  EXPECT_EQ(ListRow(2), "Item 002            ");
  EXPECT_EQ(ListRow(3), std::string(20, ' '));
}

TEST_F(ListTest, PageAndEndKeys) {
  Make(10, 100);
  EXPECT_EQ(list.bar.range, 90u);
  struct Step {
    int key;
    int current, first;
  } steps[] = {
      {KEY_PGDN, 9, 9},   {KEY_END, 99, 90}, {KEY_PGUP, 90, 81}, {KEY_HOME, 0, 0},
      {KEY_UP, 0, 0},     {KEY_PGUP, 0, 0},  {KEY_PGDN, 9, 9},   {KEY_PGDN, 18, 18},
      {26, 19, 19},       {0x12C, 18, 18},   {KEY_END, 99, 90},  {KEY_DOWN, 99, 90},
      {KEY_PGDN, 99, 90},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ListKey(&list, s.key), 1);
    EXPECT_EQ(list.current, s.current) << s.key;
    EXPECT_EQ(list.first, s.first) << s.key;
    EXPECT_EQ(list.bar.position, static_cast<uint32_t>(s.first));
  }
  EXPECT_EQ(ListKey(&list, 'x'), 0);
}

TEST_F(ListTest, DownOnTheLastShownRowScrollsOneLine) {
  Make(10, 100);
  EXPECT_EQ(ListRow(0), "Item 000            ");
  EXPECT_EQ(ListAttr(0), 0x70);  // highlighted by the client
  for (int i = 0; i < 9; ++i) Press({KEY_DOWN});
  EXPECT_EQ(list.current, 9);
  EXPECT_EQ(list.first, 0);
  EXPECT_EQ(ListAttr(0), 0x07);
  Press({KEY_DOWN});
  EXPECT_EQ(list.current, 10);
  EXPECT_EQ(list.first, 1);
  EXPECT_EQ(ListRow(0), "Item 001            ");
  EXPECT_EQ(ListRow(8), "Item 009            ");
  EXPECT_EQ(ListAttr(8), 0x07);
  EXPECT_EQ(ListRow(9), "Item 010            ");
  EXPECT_EQ(ListAttr(9), 0x70);
  Press({KEY_UP});  // the highlight moves up without scrolling
  EXPECT_EQ(list.first, 1);
  EXPECT_EQ(ListAttr(8), 0x70);
  EXPECT_EQ(ListAttr(9), 0x07);
}

TEST_F(ListTest, LineScrollingDrawsOnlyTheRowsThatChange) {
  Make(10, 100);
  for (int i = 0; i < 9; ++i) Press({KEY_DOWN});
  rows_drawn = 0;
  Press({KEY_DOWN, KEY_DOWN, KEY_DOWN});  // each scrolls the rows and draws three
  EXPECT_LE(rows_drawn, 3 * 3);
  rows_drawn = 0;
  Press({KEY_UP});  // a highlight move draws two
  EXPECT_EQ(rows_drawn, 2);
  EXPECT_EQ(ListRow(0), "Item 003            ");
  EXPECT_EQ(ListRow(9), "Item 012            ");
}

TEST_F(ListTest, FrameAndScrollBar) {
  Make(10, 100);
  // Frame one cell around the list, bar in its right column.
  EXPECT_EQ(Shown(LIST_TOP - 1, LIST_LEFT - 1, 22), "┌────────────────────┐");
  EXPECT_EQ(Shown(LIST_TOP, LIST_LEFT - 1, 1), "│");
  EXPECT_EQ(Shown(LIST_TOP, LIST_LEFT + 20, 1), "▲");
  EXPECT_EQ(Shown(LIST_TOP + 1, LIST_LEFT + 20, 1), "▓");  // thumb at position 0
  EXPECT_EQ(Shown(LIST_TOP + 2, LIST_LEFT + 20, 1), "░");
  EXPECT_EQ(Shown(LIST_TOP + 9, LIST_LEFT + 20, 1), "▼");
  EXPECT_EQ(Shown(LIST_TOP + 10, LIST_LEFT - 1, 22), "└────────────────────┘");
  Press({KEY_END});
  EXPECT_EQ(Shown(LIST_TOP + 8, LIST_LEFT + 20, 1), "▓");  // last trough cell
}

TEST_F(ListTest, CountAndCurrentChanges) {
  Make(10, 100, 50);
  EXPECT_EQ(list.first, 45);  // centred
  SetListCurrent(&list, 3);
  EXPECT_EQ(list.first, 0);
  SetListCurrent(&list, 48);
  item_count = 20;
  SetListCount(&list, 20);
  EXPECT_EQ(list.current, 19);
  EXPECT_EQ(list.first, 19);  // first is cut to current
  EXPECT_EQ(ListRow(0), "Item 019            ");
  EXPECT_EQ(list.bar.position, 19u);
  EXPECT_EQ(list.bar.range, 19u);  // 20 - 10, raised to the position
  item_count = 0;
  SetListCount(&list, 0);
  EXPECT_EQ(list.current, 0);
  Press({KEY_END, KEY_DOWN, KEY_PGDN});  // an empty list takes the keys and stays
  EXPECT_EQ(list.current, 0);
  EXPECT_EQ(ListRow(0), std::string(20, ' '));
}

TEST_F(ListTest, ClickSelectsAndDoubleClickChooses) {
  Make(10, 100);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 4, true);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 4, false);
  ASSERT_EQ(WaitPress(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1);
  EXPECT_EQ(list.current, 4);
  EXPECT_EQ(ListAttr(4), 0x70);

  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 6, true);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 6, false, 50);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 6, true, 50);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 6, false, 50);
  ASSERT_EQ(WaitPress(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), LIST_CHOSEN);
  EXPECT_EQ(list.current, 6);

  MouseAt(0, 0, 0, true);  // outside the list and its bar
  MouseAt(0, 0, 0, false);
  ASSERT_EQ(WaitPress(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 0);
}

TEST_F(ListTest, BarPressesBecomeListKeys) {
  Make(10, 100);
  const int bar_col = LIST_LEFT + 20;
  struct Case {
    int row;  // list row of the press
    int current, first;
  } cases[] = {
      {9, 1, 1},   // forward arrow: one line on
      {8, 10, 10}, // trough after the thumb: a page
      {0, 9, 9},   // back arrow
      {1, 0, 0},   // trough before the thumb: back to the start
  };
  for (const Case& c : cases) {
    MouseAt(0, bar_col, LIST_TOP + c.row, true);
    MouseAt(0, bar_col, LIST_TOP + c.row, false);
    ASSERT_EQ(WaitPress(), INPUT_MOUSE);
    EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1) << c.row;
    EXPECT_EQ(list.current, c.current) << c.row;
    EXPECT_EQ(list.first, c.first) << c.row;
  }
}

TEST_F(ListTest, WheelScrollsTheListUnderThePointerThreeLinesANotch) {
  Make(5, 100, 1);
  auto wheel = [&](int button, int col, int row, uint32_t gap_ms = 50) {
    MouseAt(button, col, row, true, gap_ms);
  };
  auto take = [&] {
    PushInputMask();
    SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
    const int input = WaitInput();
    PopInputMask();
    return input;
  };
  wheel(65, LIST_LEFT + 3, LIST_TOP + 2);  // two notches at once, down over the items
  wheel(65, LIST_LEFT + 3, LIST_TOP + 2, 0);
  ASSERT_EQ(take(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1);
  EXPECT_EQ(list.first, 6);
  EXPECT_EQ(list.current, 7);  // the highlight rides with its row
  wheel(64, LIST_LEFT + 20, LIST_TOP + 2);  // one up over the bar
  ASSERT_EQ(take(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1);
  std::string rows;
  for (int r = 0; r < 5; ++r) rows += ListRow(r) + "\n";
  EXPECT_EQ(rows,
            "Item 003            \n"
            "Item 004            \n"
            "Item 005            \n"
            "Item 006            \n"
            "Item 007            \n");
  EXPECT_EQ(list.current, 4);
  EXPECT_EQ(ListAttr(1), 0x70);
  wheel(64, 0, 0);  // away from the list: taken, nothing moves
  ASSERT_EQ(take(), INPUT_MOUSE);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1);
  EXPECT_EQ(list.first, 3);
  // A wait that does not take the wheel forgets its notches.
  wheel(65, LIST_LEFT + 3, LIST_TOP + 2);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, true);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, false);
  ASSERT_EQ(WaitPress(), INPUT_MOUSE);
  EXPECT_EQ(LastInputSource(), INPUT_LEFT_DOWN);
  EXPECT_EQ(ListKey(&list, INPUT_MOUSE), 1);
  EXPECT_EQ(list.current, 5);
  EXPECT_EQ(list.first, 3);
}

class ScrollBarTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // Horizontal, owner row 0 from column 0 to 21: a trough of 20 cells.
    ASSERT_EQ(CreateScrollBar(owner, &bar, 0, 0, 0, 21, 7, 0), 1);
    RefreshWindow(owner);
  }
  void TearDown() override {
    DeleteScrollBar(&bar);
    ListTest::TearDown();
  }
  int Click(int col, int to_col = -1) {
    MouseAt(0, OWNER_LEFT + col, OWNER_TOP, true);
    if (to_col >= 0) MouseAt(0, OWNER_LEFT + to_col, OWNER_TOP, true, 100, true);
    MouseAt(0, OWNER_LEFT + (to_col >= 0 ? to_col : col), OWNER_TOP, false);
    EXPECT_EQ(WaitPress(), INPUT_MOUSE);
    return ScrollBarClick(&bar);
  }
  ScrollBar bar{};
};

TEST_F(ScrollBarTest, ThumbScaling) {
  struct Case {
    uint32_t range, p;
    int thumb;
    uint32_t range_after;
  } cases[] = {
      {1000, 0, 0, 1000},     {1000, 1, 1, 1000},        {1000, 999, 18, 1000},
      {1000, 1000, 19, 1000}, {1000, 5000, 19, 5000},    {0, 0, 19, 0},
      {0xFFFFFFFFu, 0x80000000u, 9, 0xFFFFFFFFu},      {0xFFFFFFFFu, 0xFFFFFFFEu, 18, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    bar.range = c.range;
    SetScrollPosition(&bar, c.p);
    EXPECT_EQ(bar.thumb, c.thumb) << c.p;
    EXPECT_EQ(bar.range, c.range_after) << c.p;
  }
  EXPECT_EQ(Shown(OWNER_TOP, OWNER_LEFT, 3), "◄░░");
  EXPECT_EQ(Shown(OWNER_TOP, OWNER_LEFT + 19, 3), "▓░►");
  SetScrollRange(&bar, 100);  // the position is lowered to the range
  EXPECT_EQ(bar.position, 100u);
  EXPECT_EQ(bar.thumb, 19);
}

TEST_F(ScrollBarTest, PressActions) {
  bar.range = 1000;
  bar.line_step = 10;
  bar.page_step = 100;
  struct Case {
    uint32_t start;
    int col;  // owner column of the press: 0 back arrow, 21 forward arrow
    int action;
    uint32_t position;
  } cases[] = {
      {0, 0, SCROLL_TO_START, 0},          {10, 0, SCROLL_TO_START, 0},
      {500, 0, SCROLL_LINE_BACK, 490},     {500, 21, SCROLL_LINE_FORWARD, 510},
      {990, 21, SCROLL_TO_END, 1000},      {500, 2, SCROLL_PAGE_BACK, 400},
      {50, 2, SCROLL_DRAGGED, 50},         // the thumb (cell 1), released where it was
      {50, 1, SCROLL_TO_START, 0},
      {150, 1, SCROLL_PAGE_BACK, 50},      {50, 20, SCROLL_PAGE_FORWARD, 150},
      {900, 20, SCROLL_PAGE_FORWARD, 1000},  // landing on the range is still a page
      {950, 5, SCROLL_PAGE_BACK, 850},     {901, 1, SCROLL_PAGE_BACK, 801},
  };
  for (const Case& c : cases) {
    SetScrollPosition(&bar, c.start);
    const int action = Click(c.col);
    EXPECT_EQ(action, c.action) << c.start << " at " << c.col;
    EXPECT_EQ(bar.position, c.position) << c.start << " at " << c.col;
    EXPECT_EQ(LastScrollAction(), action);
  }
}

TEST_F(ScrollBarTest, DraggingTheThumb) {
  bar.range = 1000;
  SetScrollPosition(&bar, 0);
  EXPECT_EQ(Click(1, 20), SCROLL_TO_END);  // thumb cell 0 to the last cell
  EXPECT_EQ(bar.position, 1000u);
  EXPECT_EQ(Click(20, 11), SCROLL_DRAGGED);
  EXPECT_EQ(bar.position, 1000u * 10 / 19);
  EXPECT_EQ(bar.thumb, 10);
  EXPECT_EQ(Click(11, 1), SCROLL_TO_START);
  EXPECT_EQ(bar.position, 0u);
  EXPECT_EQ(InputMask(), INPUT_KEY);
}

}  // namespace
}  // namespace quav
