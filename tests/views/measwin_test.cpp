#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi/playback.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/screen_fixture.h"
#include "screen/term_keys.h"
#include "song/ownstring.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/errbox_fixture.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "views/cmd_loop.h"
#include "views/measure_cells.h"
#include "views/measwin.h"
#include "views/track_cells.h"
#include "views/trackview.h"
#include "views/view_window.h"

namespace quav {
namespace {

using namespace keys;

std::vector<int> solo_calls;  // track soloed, or -1 for the end of a solo

// The Measure view as the current view on the fake terminal, over a song
// with a bar of 3/4 between bars of 4/4:
//   measure 1: 0-479, 2: 480-959, 3 (3/4): 960-1319, 4: 1320-1799,
//   5: 1800-2279, 6: 2280-2759.
class MeasureViewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(OpenErrorWindows(), 1);
    ASSERT_EQ(CreateViewWindows(), 1);
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    ASSERT_TRUE(InsertMeterChange(3, 3, 2));
    ASSERT_TRUE(InsertMeterChange(4, 4, 2));
    track_view = TrackViewState{};
    measure_view = MeasureViewState{};
    current_track = 0;
    work_changed = false;
    playing = false;
    solo_calls.clear();
    ResetNow();
    ResetFromThru();
    SetTrackSoloHandlers([](int t) { solo_calls.push_back(t); }, [] { solo_calls.push_back(-1); });
    SetViewOps(VIEW_MEASURES, MeasureViewOps());
    current_view = VIEW_MEASURES;
    SetViewForNowHook(RefreshViewForNow);
    topics_before = HelpTopicDepth();

    ASSERT_TRUE(SetString(&tracks[0].name, "Piano"));
    Fill(0, {470, 960, 1319, 1320, 2300}, 400);
    Fill(1, {1319});
    Fill(2, {1320, 1799});
    SetTrackSelected(2, true);
  }
  void TearDown() override {
    EXPECT_EQ(HelpTopicDepth(), topics_before);
    CloseMeasureView();
    SetViewForNowHook(nullptr);
    SetViewOps(VIEW_MEASURES, ViewOps{});
    current_view = VIEW_TRACKS;
    SetTrackSoloHandlers(nullptr, nullptr);
    playing = false;
    ClearTrackTable();
    FreeMeterMap();
    FreeTempoMap();
    ResetNow();
    ResetFromThru();
    DeleteViewWindows();
    CloseErrorWindows();
    ResetProgramState();
    ScreenTest::TearDown();
  }

  static void Fill(int t, std::initializer_list<uint32_t> times, uint16_t length = 10) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    Event* ev = AllocStream(s, static_cast<uint16_t>(times.size()));
    ASSERT_NE(ev, nullptr);
    int i = 0;
    for (uint32_t time : times) ev[i++] = MakeEvent(time, 0x90, 60, 100, length);
    ComputeSongEnd();
  }

  // Types the keys, then "q" (not the view's), and runs the view's loop
  // until it gives that key back.
  void Run(const std::string& keys) {
    term.Type(keys, 50);
    term.Type("q", 50);
    EXPECT_EQ(RunMeasureView(), 'q');
  }

  // Screen rows first .. first + n - 1 from column 1, 78 cells each.
  std::vector<std::string> Rows(int first, int n) const {
    std::vector<std::string> v;
    for (int r = first; r < first + n; ++r) v.push_back(Shown(r, VIEW_WINDOW_LEFT, VIEW_WINDOW_COLS));
    return v;
  }
  // The colours of a screen row from column 1: 'h' highlight, '.' normal,
  // 'C' the blinking cursor, '?' anything else; blanks (whose foreground
  // does not show) as blanks.
  std::string Colours(int r) const {
    const ColorSet& c = screen_colors[COLORS_VIEW];
    std::string s;
    for (int col = VIEW_WINDOW_LEFT; col < VIEW_WINDOW_LEFT + MEASURE_ROW_CHARS; ++col) {
      const uint8_t a = term.Attr(r, col);
      if (term.Char(r, col) == ' ') {
        s += ' ';
        continue;
      }
      s += a == (c.bg << 4 | c.hot) ? 'h' : a == (c.bg << 4 | c.fg) ? '.' : a == (0x80 | c.fg << 4 | c.bg) ? 'C' : '?';
    }
    return s;
  }
  void Click(int button, int screen_col, int screen_row) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dM", button, screen_col + 1, screen_row + 1);
    term.Type(s, 50);
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dm", button, screen_col + 1, screen_row + 1);
    term.Type(s, 10);
  }
  int topics_before = 0;
};

const std::string DOTS(44, '.');
std::string Cells(const std::string& plain) {
  std::string s;
  for (char ch : plain) s += ch == '#' ? "\u25a0" : "\u2219";
  return s;
}

TEST_F(MeasureViewTest, OpensWithHeaderGridMarksAndBothBars) {
  from_time = 500;   // measure 2
  thru_time = 1500;  // measure 4
  ASSERT_TRUE(OpenMeasureView());
  const std::vector<std::string> want = {
      "        TRK  NAME        \u21931      \u21939      \u219317     \u219325     \u219333     \u219341          ",
      "  \u2192  1 Piano             " + Cells("#.##.#" + DOTS) + " \u2190\u25b2",
      "     2 ---------------   " + Cells("..#..." + DOTS) + "  \u2593",
      "  \u25ba  3 ---------------   " + Cells("...#.." + DOTS) + " \u25c4\u2591",
      "     4 ---------------   " + Cells("......" + DOTS) + "  \u2591",
  };
  EXPECT_EQ(Rows(1, 5), want);
  EXPECT_EQ(Shown(17, 1, 78), "    16 ---------------   " + Cells("......" + DOTS) + "  \u25bc");
  // The horizontal bar under the window: range measure 6 (song end 2300),
  // thumb at measure 1.
  EXPECT_EQ(Shown(MEASURE_HBAR_ROW, 1, 78), "\u25c4\u2593" + std::string() + [] {
    std::string t;
    for (int i = 0; i < 74; ++i) t += "\u2591";
    return t;
  }() + "\u25ba ");
  // Current and selected rows: marks and name lit, and the cells of
  // measures 2-4 (From..Thru); the cursor blinks on measure 1 of the
  // current track.
  const std::vector<std::string> colours = {Colours(2), Colours(3), Colours(4)};
  const std::vector<std::string> want_colours = {
      "  h  h hhhhh             Chhh" + std::string(46, '.') + " h",
      "     . ...............   " + std::string(50, '.') + "  ",
      "  h  h hhhhhhhhhhhhhhh   .hhh" + std::string(46, '.') + " h",
  };
  EXPECT_EQ(colours, want_colours);
}

TEST_F(MeasureViewTest, RightAtTheLastColumnScrollsTheStripAndTheHeader) {
  now = MeasureIndexStart(59);  // measure 60: measures 35 to 84 shown
  ASSERT_TRUE(OpenMeasureView());
  EXPECT_EQ(Shown(1, 1, 78), "        TRK  NAME              \u219341     \u219349     \u219357     \u219365     \u219373            ");
  // One key at a time: the type-ahead holds only so many.
  for (int i = 0; i < 24; ++i) term.Type(RIGHT, 10);
  Run(RIGHT);
  EXPECT_EQ(measure_view.measure_column, 49);
  EXPECT_EQ(now, MeasureIndexStart(84));
  Run(std::string(RIGHT) + RIGHT);
  EXPECT_EQ(measure_view.cursor_measure, 86u);
  EXPECT_EQ(measure_view.measure_column, 49);
  EXPECT_EQ(now, MeasureIndexStart(86));
  const std::vector<std::string> want = {
      "        TRK  NAME           \u219341     \u219349     \u219357     \u219365     \u219373               ",
      "  \u2192  1 Piano             " + Cells(std::string(50, '.')) + " \u2190\u25b2",
  };
  EXPECT_EQ(Rows(1, 2), want);
  EXPECT_EQ(Colours(2).substr(MEASURE_CELLS_LEFT + 48, 2), ".C");
}

TEST_F(MeasureViewTest, DelInTheCurrentTrackRedrawsItsCellsAndDiscardsTypeAhead) {
  now = 1000;  // the 3/4 measure
  ASSERT_TRUE(OpenMeasureView());
  term.Type(DEL, 50);
  term.Type(DOWN, 0);  // typed while the measure was deleted: dropped
  term.Type("q", 50);
  EXPECT_EQ(RunMeasureView(), 'q');
  EXPECT_EQ(current_track, 0);
  EXPECT_TRUE(work_changed);
  // 1320 and 2300 moved 360 earlier, into measures 3 and 5.
  EXPECT_EQ(Shown(2, 1, 78), "  \u2192  1 Piano             " + Cells("#.#.#." + DOTS) + " \u2190\u25b2");
  EXPECT_EQ(Shown(3, 1, 78), "     2 ---------------   " + Cells("..#..." + DOTS) + "  \u2593");
}

TEST_F(MeasureViewTest, WhilePlayingTheCursorFollowsNowWithoutMovingIt) {
  ASSERT_TRUE(OpenMeasureView());
  playing = true;
  now = MeasureIndexStart(60) + 5;
  Run(RIGHT);  // does nothing while playing
  EXPECT_EQ(measure_view.cursor_measure, 60u);
  EXPECT_EQ(measure_view.measure_column, 49);
  EXPECT_EQ(now, MeasureIndexStart(60) + 5);
  EXPECT_EQ(Shown(1, 1, 78), "        TRK  NAME             \u219317     \u219325     \u219333     \u219341     \u219349             ");
}

TEST_F(MeasureViewTest, SoloKeysAndSelectionByTheRightButton) {
  ASSERT_TRUE(OpenMeasureView());
  Run(std::string(DOWN) + "/*");
  EXPECT_EQ(solo_calls, (std::vector<int>{1, -1}));
  Click(2, VIEW_WINDOW_LEFT + 30, VIEW_WINDOW_TOP + 4);  // right button on track 5
  Run("");
  EXPECT_NE(tracks[4].flags & TRACK_SELECTED, 0);
  EXPECT_EQ(Shown(6, 1, 8), "  \u25ba  5 -");
}

TEST_F(MeasureViewTest, LeftClicksOnACellAndOnTheHorizontalArrows) {
  ASSERT_TRUE(OpenMeasureView());
  Click(0, VIEW_WINDOW_LEFT + MEASURE_CELLS_LEFT + 3, VIEW_WINDOW_TOP + 1);  // track 2, measure 4
  Run("");
  EXPECT_EQ(current_track, 1);
  EXPECT_EQ(measure_view.cursor_measure, 3u);
  EXPECT_EQ(now, 1320u);
  Click(0, VIEW_WINDOW_LEFT + 76, MEASURE_HBAR_ROW);  // the right arrow: one measure right
  Run("");
  EXPECT_EQ(measure_view.cursor_measure, 4u);
  EXPECT_EQ(now, 1800u);
  // A click left of the cells does nothing.
  Click(0, VIEW_WINDOW_LEFT + 10, VIEW_WINDOW_TOP + 5);
  Run("");
  EXPECT_EQ(current_track, 1);
}

TEST_F(MeasureViewTest, WheelScrollsTheTracksThreeANotch) {
  ASSERT_TRUE(OpenMeasureView());
  auto wheel = [&](int button, int col, int row) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dM", button, col + 1, row + 1);
    term.Type(s, 50);
  };
  wheel(65, VIEW_WINDOW_LEFT + 30, VIEW_WINDOW_TOP + 4);  // two notches down over the cells
  wheel(65, VIEW_WINDOW_LEFT + 30, VIEW_WINDOW_TOP + 4);
  wheel(64, VIEW_WINDOW_LEFT + 77, VIEW_WINDOW_TOP + 6);  // one up over the track bar
  wheel(65, 5, 20);                                        // over the status window: nothing
  Run("");
  EXPECT_EQ(track_view.top_track, 3);
  EXPECT_EQ(current_track, 3);
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP, 1, 8) + "|" + Shown(VIEW_WINDOW_TOP + 1, 1, 8), "  \u2192  4 -|     5 -");
}

TEST_F(MeasureViewTest, ClosingGivesTheBarRowBackToTheFrame) {
  ASSERT_TRUE(OpenMeasureView());
  CloseMeasureView();
  EXPECT_EQ(Shown(MEASURE_HBAR_ROW, 0, 80), std::string(80, ' '));
  ASSERT_TRUE(OpenMeasureView());  // TearDown closes it again
}

TEST_F(MeasureViewTest, WithoutWindowMemoryTheTrackViewStaysOpen) {
  SetViewOps(VIEW_TRACKS, TrackViewOps());
  current_view = VIEW_TRACKS;
  ASSERT_TRUE(OpenTrackView());
  const std::vector<Window*> hog = UseUpWindowMemory();
  RecordInternalErrors();
  SwitchView(VIEW_MEASURES);
  for (Window* w : hog) DeleteWindow(w);
  EXPECT_EQ(recorded_internal_error, "measwin: Out of window memory");
  EXPECT_EQ(current_view, VIEW_TRACKS);
  RedrawScreen();
  EXPECT_EQ(Shown(1, 1, 12), " Num Name   ");
  CloseTrackView();
  SetViewOps(VIEW_TRACKS, ViewOps{});
}

}  // namespace
}  // namespace quav
