#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/screen_fixture.h"
#include "screen/term_keys.h"
#include "song/ownstring.h"
#include "song/track.h"
#include "ui/colors.h"
#include "ui/errbox_fixture.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "midi/playback.h"
#include "views/cmd_loop.h"
#include "views/track_cells.h"
#include "views/trackview.h"
#include "views/view_window.h"

namespace quav {
namespace {

using namespace keys;

// The Track view in the shared view window on the fake terminal, over a
// fresh track table.
class TrackViewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(OpenErrorWindows(), 1);
    ASSERT_EQ(CreateViewWindows(), 1);
    InitTrackTable();
    track_view = TrackViewState{};
    current_track = 0;
    work_changed = false;
    playing = false;
    topics_before = HelpTopicDepth();
    ASSERT_TRUE(OpenTrackView());
  }
  void TearDown() override {
    EXPECT_EQ(HelpTopicDepth(), topics_before);
    playing = false;
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    EnablePeriodicJobs(false);
    ClearTrackTable();
    DeleteViewWindows();
    CloseErrorWindows();
    ResetProgramState();
    ScreenTest::TearDown();
  }
  // Types the keys, then "q" (not the view's), and runs the view's loop
  // until it gives that key back.
  void Run(const std::string& keys) {
    term.Type(keys + "q", 50);
    EXPECT_EQ(RunTrackView(), 'q');
  }

 public:
  // Screen row of window row r, as text from the view's first column.
  std::string ViewRow(int r, int n = 77) const { return Shown(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT, n); }

 protected:
  uint8_t ViewAttr(int r, int c) const { return term.Attr(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT + c); }
  void Click(int button, int col, int row, uint32_t gap = 50) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dM", button, VIEW_WINDOW_LEFT + col + 1, VIEW_WINDOW_TOP + row + 1);
    term.Type(s, gap);
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dm", button, VIEW_WINDOW_LEFT + col + 1, VIEW_WINDOW_TOP + row + 1);
    term.Type(s, 10);
  }
  int topics_before = 0;
};

uint8_t Attr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>(bg << 4 | fg); }

TEST_F(TrackViewTest, OpensWithHeaderSixteenRowsAndTheCurrentTrackMarked) {
  EXPECT_EQ(Shown(1, 1, 78), " Num Name            Name2           Stat Loop Key+ Vel+ Offset Pt Ch Events  ");
  EXPECT_EQ(ViewRow(0), "\u2192  1 --------------- --------------- mute no     +0   +0     +0  1  0     0 \u2190");
  EXPECT_EQ(ViewRow(15), "  16 --------------- --------------- mute no     +0   +0     +0  1  0     0  ");
  const ColorSet& c = screen_colors[COLORS_VIEW];
  EXPECT_EQ(ViewAttr(0, 0), Attr(c.hot, c.bg));    // the current track's row
  EXPECT_EQ(ViewAttr(0, 1), Attr(c.bg, c.fg));     // the cell cursor on Num
  EXPECT_EQ(ViewAttr(0, 5), Attr(c.hot, c.bg));
  EXPECT_EQ(ViewAttr(1, 1), Attr(c.fg, c.bg));     // any other row
}

TEST_F(TrackViewTest, ArrowsMoveTheCursorAndSelectionMarksTheRow) {
  Run(std::string(DOWN) + DOWN + RIGHT + ",");
  EXPECT_EQ(current_track, 2);
  EXPECT_EQ(track_view.cursor_column, COL_NAME);
  EXPECT_EQ(ViewRow(0, 1), " ");
  EXPECT_EQ(ViewRow(2, 1), "\u25ba");
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP + 2, VIEW_WINDOW_LEFT + 76, 1), "\u25c4");
  const ColorSet& c = screen_colors[COLORS_VIEW];
  EXPECT_EQ(ViewAttr(2, 5), Attr(c.bg, c.fg));
  EXPECT_EQ(ViewAttr(2, 1), Attr(c.hot, c.bg));
  EXPECT_EQ(selected_count, 1);
}

TEST_F(TrackViewTest, ScrollingShowsTheLastTracksAndClearsRowsPastTheEnd) {
  Run(END);
  EXPECT_EQ(ViewRow(0, 4), " 241");
  EXPECT_EQ(ViewRow(15, 4), "\u2192256");
  // From 235 at top 230, PgDn leaves the window at 246: rows past 256 blank.
  track_view.top_track = 230;
  track_view.cursor_row = 5;
  current_track = 235;
  RefreshTrackView();
  Run(PGDN);
  EXPECT_EQ(track_view.top_track, 246);
  EXPECT_EQ(ViewRow(0, 4), " 247");
  EXPECT_EQ(ViewRow(9, 4), " 256");
  EXPECT_EQ(ViewRow(10), std::string(77, ' '));
  // Down past the last row scrolls one line.
  track_view = TrackViewState{};
  current_track = 15;
  track_view.cursor_row = 15;
  RefreshTrackView();
  Run(DOWN);
  EXPECT_EQ(track_view.top_track, 1);
  EXPECT_EQ(ViewRow(0, 4), "   2");
  EXPECT_EQ(ViewRow(14, 4), "  16");
  EXPECT_EQ(ViewRow(15, 4), "\u2192 17");
}

TEST_F(TrackViewTest, NameIsEditedInPlaceAndBlanksClearIt) {
  Run(std::string(RIGHT) + "\r" + "Bass Line\r");
  EXPECT_STREQ(tracks[0].name, "Bass Line");
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(ViewRow(0, 20), "\u2192  1 Bass Line      ");
  Run(std::string("\r") + "\x15" + "   \r");  // Ctrl-U empties the field
  EXPECT_EQ(tracks[0].name, nullptr);
  EXPECT_EQ(ViewRow(0, 20), "\u2192  1 ---------------");
}

TEST_F(TrackViewTest, NumberEntryGoesToTheTrack) {
  Run("\r250\r");
  EXPECT_EQ(current_track, 249);
  EXPECT_EQ(track_view.top_track, 240);
  EXPECT_EQ(track_view.cursor_row, 9);
  EXPECT_EQ(ViewRow(9, 4), "\u2192250");
  EXPECT_EQ(ViewRow(0, 4), " 241");
  EXPECT_FALSE(track_view.refresh_pending);
}

// The scroll bar's thumb follows top_track however the window moved: by the
// Num cell's entry or by a command that changed the current track.
TEST_F(TrackViewTest, ScrollBarFollowsGoingToATrackAndCommandsThatMoveIt) {
  auto bar_column = [&] {
    std::string s;
    for (int r = 0; r < TRACK_VIEW_ROWS; ++r) s += Shown(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT + VIEW_WINDOW_COLS - 1, 1);
    return s;
  };
  Run("\r250\r");
  ASSERT_EQ(track_view.top_track, 240);
  EXPECT_EQ(bar_column(), "\u25b2\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2593\u25bc");
  current_track = 0;  // as Sort or File / New leave it
  RefreshTrackView();
  ASSERT_EQ(track_view.top_track, 0);
  EXPECT_EQ(bar_column(), "\u25b2\u2593\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u25bc");
}

TEST_F(TrackViewTest, StepKeysAndEntryOnNumericCells) {
  for (int i = 0; i < 5; ++i) Run(RIGHT);  // Key+
  Run("]]+");
  EXPECT_EQ(tracks[0].key_plus, 25);
  EXPECT_EQ(ViewRow(0).substr(47 + 2, 4), " +25");  // after the 3-byte arrow
  Run(std::string("\r") + "-40\r");
  EXPECT_EQ(tracks[0].key_plus, -40);
}

TEST_F(TrackViewTest, WhilePlayingPortAndLoweringOffsetBeep) {
  playing = true;
  for (int i = 0; i < 7; ++i) Run(RIGHT);  // Offset
  const int bells = term.Bells();
  Run("-[\r]");
  EXPECT_EQ(term.Bells() - bells, 3);
  EXPECT_EQ(tracks[0].offset, 10);
  Run(RIGHT);  // Pt
  Run("+");
  EXPECT_EQ(term.Bells() - bells, 4);
  EXPECT_EQ(tracks[0].port, 0);
}

TEST_F(TrackViewTest, ARefreshDuringAnEditWaitsForItsEnd) {
  // Another command renames track 2 while the name of track 1 is typed: the
  // view is redrawn only when the edit ends.
  static TrackViewTest* self;
  static std::string row_during;
  static bool pending_during;
  self = this;
  row_during.clear();
  SetPeriodicHook(JOB_NOW_DISPLAY, [] {
    if (!row_during.empty() || !track_view.editing) return;
    SetString(&tracks[1].name, "Drums");
    RefreshTrackView();
    pending_during = track_view.refresh_pending;
    row_during = self->ViewRow(1, 20);
  });
  EnablePeriodicJobs(true);
  term.Type(std::string(RIGHT), 50);
  term.Type("\r", 50);
  term.Type("Keys", 300);
  term.Type("\rq", 50);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_TRUE(pending_during);
  EXPECT_EQ(row_during, "   2 ---------------");
  EXPECT_FALSE(track_view.refresh_pending);
  EXPECT_EQ(ViewRow(1, 20), "   2 Drums          ");
  EXPECT_STREQ(tracks[0].name, "Keys");
}

TEST_F(TrackViewTest, MouseClicksPlaceTheCursorAndSelect) {
  Click(0, 38, 4);  // Stat of track 5
  Click(0, 72, 6);  // the Events column: ignored
  term.Type("q", 50);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(current_track, 4);
  EXPECT_EQ(track_view.cursor_column, COL_STAT);

  Click(2, 10, 7);  // right: toggles track 8
  term.Type("q", 300);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_TRUE(tracks[7].flags & TRACK_SELECTED);
  EXPECT_EQ(current_track, 4);

  tracks[2].flags |= TRACK_SELECTED;
  RecountSelected();
  Click(2, 10, 9);  // a double right click selects track 10 alone
  Click(2, 10, 9, 20);
  term.Type("q", 300);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(selected_count, 1);
  EXPECT_TRUE(tracks[9].flags & TRACK_SELECTED);
}

TEST_F(TrackViewTest, ScrollBarMovesTheViewAndFollowsIt) {
  const int bar = VIEW_WINDOW_COLS - 1;
  Click(0, bar, 15);  // the down arrow: one line, as Ctrl-Z
  term.Type("q", 300);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(track_view.top_track, 1);
  EXPECT_EQ(current_track, 1);
  Click(0, bar, 10);  // below the thumb: one page, as PgDn
  term.Type("q", 300);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(track_view.top_track, 17);
  EXPECT_EQ(current_track, 17);
  Run(END);
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP + 14, VIEW_WINDOW_LEFT + bar, 1), "\u2593");  // thumb at the bottom
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP + 1, VIEW_WINDOW_LEFT + bar, 1), "\u2591");
}

TEST_F(TrackViewTest, WheelScrollsTheViewUnderThePointerThreeRowsANotch) {
  auto wheel = [&](int button, int col, int row) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dM", button, col + 1, row + 1);
    term.Type(s, 50);
  };
  wheel(65, VIEW_WINDOW_LEFT + 20, VIEW_WINDOW_TOP + 5);  // two notches down over the rows
  wheel(65, VIEW_WINDOW_LEFT + 20, VIEW_WINDOW_TOP + 5);
  wheel(64, VIEW_WINDOW_LEFT + VIEW_WINDOW_COLS - 1, VIEW_WINDOW_TOP + 8);  // one up over the bar
  wheel(65, 5, 20);  // over the status window: nothing
  term.Type("q", 50);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(track_view.top_track, 3);
  EXPECT_EQ(current_track, 3);
  std::string rows;
  for (int r = 0; r < 3; ++r) rows += ViewRow(r) + "\n";
  EXPECT_EQ(rows,
            "\u2192  4 --------------- --------------- mute no     +0   +0     +0  1  0     0 \u2190\n"
            "   5 --------------- --------------- mute no     +0   +0     +0  1  0     0  \n"
            "   6 --------------- --------------- mute no     +0   +0     +0  1  0     0  \n");
}

TEST_F(TrackViewTest, DraggingStepsValuesAndPaintsSelection) {
  // Left button held on Vel+ of track 5, moved up two rows and down one.
  auto report = [&](int button, int col, int row, char end, uint32_t gap) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%d%c", button, VIEW_WINDOW_LEFT + col + 1, VIEW_WINDOW_TOP + row + 1, end);
    term.Type(s, gap);
  };
  report(0, 53, 4, 'M', 50);
  report(32, 53, 3, 'M', 400);
  report(32, 53, 2, 'M', 50);
  report(32, 53, 3, 'M', 50);
  report(0, 53, 3, 'm', 50);
  term.Type("q", 50);
  EXPECT_EQ(RunTrackView(), 'q');
  EXPECT_EQ(current_track, 4);
  EXPECT_EQ(tracks[4].vel_plus, 1);

  // Right button from track 3 down to track 6: 3, 4 and 6 were not selected
  // and become so; 5 was selected and stays so.
  tracks[4].flags |= TRACK_SELECTED;
  RecountSelected();
  report(2, 10, 2, 'M', 50);
  report(34, 10, 3, 'M', 400);
  report(34, 10, 4, 'M', 50);
  report(34, 10, 5, 'M', 50);
  report(2, 10, 5, 'm', 50);
  term.Type("q", 50);
  EXPECT_EQ(RunTrackView(), 'q');
  for (int t : {2, 3, 4, 5}) EXPECT_TRUE(tracks[static_cast<size_t>(t)].flags & TRACK_SELECTED) << t;
  EXPECT_EQ(selected_count, 4);
}

TEST_F(TrackViewTest, UnhandledInputLeavesTheView) {
  term.Type(F4, 50);
  EXPECT_EQ(RunTrackView(), KeyF(4));
  term.Type(" ", 50);
  EXPECT_EQ(RunTrackView(), ' ');  // Space without option B is Play
  space_selects = true;
  Run(" ");
  EXPECT_TRUE(tracks[0].flags & TRACK_SELECTED);
  term.Mouse(0, 5, 20, true);  // the status window
  EXPECT_EQ(RunTrackView(), INPUT_MOUSE);
}

}  // namespace
}  // namespace quav
