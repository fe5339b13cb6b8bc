/*
 * Checks the Measure view's logic without a screen: tests set the shared globals (now,
 * current_track, track_view, measure_view), send a key or click, and read back the state, the draw
 * flags or the formatted row text. The strip shows 50 measures, and its first one is the cursor's
 * measure index less the cursor's column, so those two fields together decide what is visible.
 * Measure indexes count from 0, while the header and the test comments count measures from 1.
 * SetUp resets the globals for each test, since a key's result depends on them.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "song/heapmem.h"
#include "song/ownstring.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "views/measure_cells.h"
#include "views/track_cells.h"

namespace quav {
namespace {

// Gathers the status bits reported during a test. It is at file scope because the hook is a lambda
// without captures.
uint8_t status_bits;

class MeasureCellsTest : public ::testing::Test {
 protected:
  // The heap comes first, ahead of the track table and the two maps. The song is 4/4 at tempo 100,
  // so a measure is 480 ticks unless a test changes the meter.
  void SetUp() override {
    ASSERT_EQ(HeapInit(250, 4096, 0), 1);
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    track_view = TrackViewState{};
    measure_view = MeasureViewState{};
    current_track = 0;
    work_changed = false;
    chase_needed = false;
    ResetNow();
    ResetFromThru();
    status_bits = 0;
    // Bits are added up, not overwritten, so a key that reports in several calls still shows all
    // of them at the end.
    SetRefreshStatusHook([](uint8_t bits, bool) { status_bits |= bits; });
  }
  // The hook goes first, so nothing done while clearing up is recorded. The heap is shut down only
  // after the tracks and maps have been released.
  void TearDown() override {
    SetRefreshStatusHook(nullptr);
    ClearTrackTable();
    FreeMeterMap();
    FreeTempoMap();
    ResetNow();
    ResetFromThru();
    HeapShutdown();
    ResetProgramState();
  }

  // Notes at the given times on track t, each `length` ticks long.
  static void Fill(int t, std::initializer_list<uint32_t> times, uint16_t length = 10) {
    // Lets tests pass a braced list. Building the vector explicitly selects the other overload, so
    // this one does not call itself.
    Fill(t, std::vector<uint32_t>(times), length);
  }
  // Times are stored in the order given, without sorting, so callers must pass them ascending.
  // AllocStream also sets the stream's count, which is why nothing here does.
  static void Fill(int t, const std::vector<uint32_t>& times, uint16_t length = 10) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    Event* ev = AllocStream(s, static_cast<uint16_t>(times.size()));
    ASSERT_NE(ev, nullptr);
    int i = 0;
    for (uint32_t time : times) ev[i++] = MakeEvent(time, 0x90, 60, 100, length);
    ComputeSongEnd();
  }
  // Lists the start times in stream order, so a comparison checks the order and the number of
  // events as well as the times.
  static std::vector<uint32_t> Times(int t) {
    const Stream& s = tracks[static_cast<size_t>(t)].stream;
    std::vector<uint32_t> v;
    for (uint16_t i = 0; i < s.count; ++i) v.push_back(StreamEvents(s)[i].time());
    return v;
  }
  // The row in plain characters: marks > < (selected), { } (current),
  // '#' a measure with events, '.' one without.
  static std::string Row(int t) {
    // The measure start times are worked out anew from the present strip position, so a row asked
    // for after scrolling shows the scrolled strip.
    StripTimes strip;
    ComputeStripTimes(StripFirstMeasure(), &strip);
    char buf[96];
    FormatMeasureRow(t, strip, buf, sizeof buf);
    return Plain(buf);
  }
  static std::string Header() {
    char buf[96];
    FormatMeasureHeader(StripFirstMeasure(), buf, sizeof buf);
    return Plain(buf);
  }
  static std::string Plain(const char* s) {
    std::string out;
    for (; *s; ++s) {
      // A plain char may be signed, and a byte of 0x80 or more would then be negative and match
      // none of the cases; the cast prevents that.
      switch (static_cast<uint8_t>(*s)) {
        case 0x10: out += '>'; break;
        case 0x11: out += '<'; break;
        case 0x1A: out += '{'; break;
        case 0x1B: out += '}'; break;
        case 0x19: out += 'v'; break;
        case MEASURE_FULL: out += '#'; break;
        case MEASURE_EMPTY: out += '.'; break;
        default: out += *s;
      }
    }
    return out;
  }
  // Expects the view to take the key, and returns what it asks to have redrawn. Keys the view
  // should hand back must go to MeasureViewKey directly, as this would fail on them.
  static unsigned Key(int key, bool busy = false) {
    MeasureViewChange c;
    EXPECT_EQ(MeasureViewKey(key, false, busy, &c), 1) << key;
    return c.draw;
  }
  // Now at tick t and the strip placed as the view opens.
  static void OpenAt(uint32_t t) {
    now = t;
    PlaceStripAtNow(false);
  }
};

// Rows below spell out the first cells, then these 40, then the rest, to make up the strip's 50
// cells.
const std::string DOTS40(40, '.');

TEST_F(MeasureCellsTest, CellsMarkTheMeasuresWhereEventsStartUnderTheMeterMap) {
  // 4/4, 4/4, then one measure of 3/4 (ticks 960-1319), then 4/4 again.
  ASSERT_TRUE(InsertMeterChange(3, 3, 2));
  // Without this second change the 3/4 meter would run on to the end. Measures now start at 0,
  // 480, 960, 1320, 1800, 2280 and 2760.
  ASSERT_TRUE(InsertMeterChange(4, 4, 2));
  ASSERT_TRUE(SetString(&tracks[0].name, "Piano"));
  // A long note from the end of measure 1 into measure 2 marks measure 1
  // only; the 3/4 measure's first and last ticks; the first tick of
  // measure 4; measure 6 (ticks 2280-2759).
  Fill(0, {470, 960, 1319, 1320, 2300}, 400);
  Fill(1, {1319});
  // 1320 and 1799 are the first and last ticks of measure 4, so only the fourth cell is marked.
  Fill(2, {1320, 1799});
  OpenAt(0);
  EXPECT_EQ(Header(), "        TRK  NAME        v1      v9      v17     v25     v33     v41          ");
  EXPECT_EQ(Row(0), "  {  1 Piano             #.##.#" + DOTS40 + "...." + " }");
  EXPECT_EQ(Row(1), "     2 ---------------   ..#..." + DOTS40 + "....  ");
  EXPECT_EQ(Row(2), "     3 ---------------   ...#.." + DOTS40 + "....  ");
  EXPECT_EQ(Row(3), "     4 ---------------   ......" + DOTS40 + "....  ");
  SetTrackSelected(2, true);
  EXPECT_EQ(Row(2), "  >  3 ---------------   ...#.." + DOTS40 + "...." + " <");
  // Tracks are numbered 0 to 255, so 256 is one past the last and gives a blank row of full width.
  EXPECT_EQ(Row(256), std::string(77, ' '));
  // Many events a measure, none in measures 4 and 5 (1320-2279), the last
  // at 2800 in measure 7.
  std::vector<uint32_t> dense;
  // Ticks 0, 7, 14 and so on give dozens of events a measure, which checks that a full cell does
  // not stop the search from reaching later measures.
  for (uint32_t t = 0; t <= 2800; t += 7)
    if (t < 1320 || t > 2279) dense.push_back(t);
  Fill(4, dense);
  EXPECT_EQ(Row(4), "     5 ---------------   ###..##..." + DOTS40 + "  ");
  // Strip starting at measure 3: events before it are not counted.
  measure_view = {4, 2};
  EXPECT_EQ(Row(4), "     5 ---------------   #..##." + DOTS40 + "...." + "  ");
}

TEST_F(MeasureCellsTest, OpeningAndRefreshingPlaceTheStripAtNow) {
  // Now in measure 60: measures 35 to 84, the cursor in column 25.
  OpenAt(MeasureIndexStart(59) + 100);
  EXPECT_EQ(measure_view.cursor_measure, 59u);
  EXPECT_EQ(measure_view.measure_column, 25);
  EXPECT_EQ(StripFirstMeasure(), 34u);
  EXPECT_EQ(Header(), "        TRK  NAME              v41     v49     v57     v65     v73            ");
  // Inside the strip only the column moves; outside it is placed anew.
  now = MeasureIndexStart(80);
  PlaceStripAtNow(true);
  EXPECT_EQ(measure_view.measure_column, 46);
  EXPECT_EQ(StripFirstMeasure(), 34u);
  now = MeasureIndexStart(84);
  PlaceStripAtNow(true);
  EXPECT_EQ(measure_view.measure_column, 25);
  EXPECT_EQ(measure_view.cursor_measure, 84u);
  // Near the start the column is the measure index.
  now = MeasureIndexStart(3);
  PlaceStripAtNow(false);
  EXPECT_EQ(measure_view.measure_column, 3);
  EXPECT_EQ(StripFirstMeasure(), 0u);
}

// At an edge the column stays and the strip moves one measure, which needs a full redraw;
// elsewhere only the column changes and the rows are enough. From index 60 in column 49 the
// strip's start goes from 11 to 12.
TEST_F(MeasureCellsTest, LeftAndRightMoveByMeasuresScrollAtTheEdgesAndMoveNow) {
  struct Case {
    uint32_t measure;
    int column;
    int key;
    uint32_t want_measure;
    int want_column;
    unsigned draw;
  };
  const Case cases[] = {
      {0, 0, KEY_LEFT, 0, 0, 0},                                   // measure 1: nothing
      {5, 5, KEY_LEFT, 4, 4, MV_DRAW_ROWS | MV_SET_HBAR},
      {30, 0, KEY_CTRL_PGUP, 29, 0, MV_DRAW_ALL | MV_SET_HBAR},    // strip scrolls right
      {5, 5, KEY_RIGHT, 6, 6, MV_DRAW_ROWS | MV_SET_HBAR},
      {60, 49, KEY_RIGHT, 61, 49, MV_DRAW_ALL | MV_SET_HBAR},      // strip scrolls left
      {60, 49, KEY_CTRL_PGDN, 61, 49, MV_DRAW_ALL | MV_SET_HBAR},
      {MEASURE_INDEX_LAST, 25, KEY_RIGHT, MEASURE_INDEX_LAST, 25, 0},
  };
  for (const Case& c : cases) {
    measure_view = {c.measure, c.column};
    // Starting 7 ticks into the measure separates the two outcomes: a move sets Now to a measure's
    // start, while a key with no effect leaves the 7 ticks in place.
    now = MeasureIndexStart(c.measure) + 7;
    chase_needed = false;
    EXPECT_EQ(Key(c.key), c.draw) << c.measure << " " << c.key;
    EXPECT_EQ(measure_view.cursor_measure, c.want_measure) << c.measure << " " << c.key;
    EXPECT_EQ(measure_view.measure_column, c.want_column) << c.measure << " " << c.key;
    if (c.draw) {
      EXPECT_EQ(now, MeasureIndexStart(c.want_measure)) << c.measure << " " << c.key;
      EXPECT_TRUE(chase_needed);
    } else {
      EXPECT_EQ(now, MeasureIndexStart(c.measure) + 7);
    }
  }
}

TEST_F(MeasureCellsTest, TabAndShiftTabJumpFiftyMeasuresAndPlaceTheStrip) {
  OpenAt(MeasureIndexStart(10));
  EXPECT_EQ(Key(KEY_TAB), MV_DRAW_ALL | MV_SET_HBAR);
  EXPECT_EQ(now, MeasureIndexStart(60));
  EXPECT_EQ(measure_view.cursor_measure, 60u);
  // 50 measures on from index 10 is index 60, placed in column 25 as on opening. On the way back,
  // index 10 is too near the start for that and takes column 10.
  EXPECT_EQ(measure_view.measure_column, 25);
  Key(KEY_SHIFT_TAB);
  EXPECT_EQ(now, MeasureIndexStart(10));
  EXPECT_EQ(measure_view.measure_column, 10);
  // 10 - 50 is held at index 0. Once there, the same key changes nothing and asks for no drawing.
  Key(KEY_SHIFT_TAB);  // not below measure 1
  EXPECT_EQ(now, 0u);
  EXPECT_EQ(measure_view.measure_column, 0);
  EXPECT_EQ(Key(KEY_SHIFT_TAB), 0u);
}

TEST_F(MeasureCellsTest, WhilePlayingTheMovingAndEditingKeysDoNothing) {
  Fill(0, {100, 600});
  OpenAt(MeasureIndexStart(5));
  // The keys are still taken, as Key expects, so they are not passed on to anything else; they
  // just ask for no drawing and leave Now and the events alone.
  for (int key : {KEY_LEFT, KEY_RIGHT, KEY_CTRL_PGUP, KEY_CTRL_PGDN, KEY_TAB, KEY_SHIFT_TAB, KEY_INS, KEY_DEL}) {
    EXPECT_EQ(Key(key, true), 0u) << key;
  }
  EXPECT_EQ(now, MeasureIndexStart(5));
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 600}));
  EXPECT_FALSE(work_changed);
  // Track movement still works.
  EXPECT_EQ(Key(KEY_DOWN, true), MV_DRAW_ROWS);
  EXPECT_EQ(current_track, 1);
}

TEST_F(MeasureCellsTest, F10PutsThruOnTheLastTickOfTheMeasure) {
  now = 700;  // measure 2
  Key(KeyF(10));
  // Measure 2 is ticks 480 to 959. Thru is part of the region, so 960 would draw in the first tick
  // of measure 3.
  EXPECT_EQ(thru_time, 959u);
}

TEST_F(MeasureCellsTest, DelRemovesTheMeasureFromTheCurrentTrackOnly) {
  // Measure 3 of 4/4 is ticks 960-1439.
  Fill(0, {100, 960, 1439, 1440, 2000});
  Fill(1, {960, 1440});
  now = 1000;
  EXPECT_EQ(Key(KEY_DEL), MV_REFRESH | MV_DISCARD_KEYS);
  // 960 and 1439, the first and last ticks of the measure, go. Later events move down by 480: 1440
  // becomes 960 and 2000 becomes 1520, so the 960 left here is the old 1440.
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 960, 1520}));
  EXPECT_EQ(Times(1), (std::vector<uint32_t>{960, 1440}));
  EXPECT_TRUE(work_changed);
  EXPECT_TRUE(chase_needed);
  // The mask lets other bits be set as well; only these two are required.
  EXPECT_EQ(status_bits & (STATUS_FILE | STATUS_COUNTS), STATUS_FILE | STATUS_COUNTS);
  EXPECT_EQ(song_end, 1520u);
  // The last measure's events go with it.
  now = 1500;
  Key(KEY_DEL);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 960}));
}

TEST_F(MeasureCellsTest, InsMovesLaterEventsByTheMeasureAtNow) {
  ASSERT_TRUE(CreateMeterMap(3, 2, false));
  Fill(0, {0, 359, 360, 1000});
  Fill(1, {360, 1000});
  current_track = 0;
  now = 400;  // measure 2 of 3/4: ticks 360-719
  // The shift is one 3/4 measure, 360 ticks, and starts at the measure's first tick, not at Now:
  // 360 moves to 720 although Now is 400, and 359 stays.
  EXPECT_EQ(Key(KEY_INS), MV_REFRESH);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{0, 359, 720, 1360}));
  EXPECT_EQ(Times(1), (std::vector<uint32_t>{360, 1000}));
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(song_end, 1360u);
  EXPECT_NE(status_bits & STATUS_FILE, 0);
}

TEST_F(MeasureCellsTest, InsThatWouldPushAnEventPastTheLastTimeIsRefused) {
  // One measure more would put the second event at TIME_MASK + 380. The first event could move,
  // yet it stays too: the key is refused as a whole, before anything changes.
  Fill(0, {100, TIME_MASK - 100});
  now = 0;
  EXPECT_EQ(Key(KEY_INS), MV_BEEP);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, TIME_MASK - 100}));
  EXPECT_FALSE(work_changed);
  // In a measure after the last event nothing moves, so nothing can wrap.
  now = TIME_MASK + 400;
  EXPECT_EQ(Key(KEY_INS), MV_REFRESH);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, TIME_MASK - 100}));
}

TEST_F(MeasureCellsTest, TrackAndSelectionKeysAsInTheTrackView) {
  EXPECT_EQ(Key(KEY_END), MV_DRAW_ALL | MV_SET_VBAR);
  EXPECT_EQ(current_track, 255);
  // 16 tracks fit the window, so with 255 on the last row the top one is 240.
  EXPECT_EQ(track_view.top_track, 240);
  EXPECT_EQ(Key(KEY_END), 0u);
  EXPECT_EQ(Key(KEY_HOME), MV_DRAW_ALL | MV_SET_VBAR);
  EXPECT_EQ(Key(','), MV_DRAW_ROWS);
  EXPECT_EQ(selected_count, 1);
  // Inverts the selection: the one selected track is dropped and the other 255 are taken.
  EXPECT_EQ(Key(0x14), MV_DRAW_ALL);  // Ctrl-T
  EXPECT_EQ(selected_count, 255);
  EXPECT_EQ(Key('.'), MV_DRAW_ALL);
  EXPECT_EQ(selected_count, 0);
  EXPECT_EQ(Key(0x01), MV_DRAW_ALL);  // Ctrl-A
  EXPECT_EQ(selected_count, 256);
  EXPECT_EQ(Key(0x0E), MV_DRAW_ALL);  // Ctrl-N
  EXPECT_EQ(selected_count, 0);
  MeasureViewChange c;
  // The second argument decides whether Space selects. When false the key is handed back and the
  // selection stays at 0; when true it selects the current track.
  EXPECT_EQ(MeasureViewKey(' ', false, false, &c), 0);  // Space plays
  EXPECT_EQ(MeasureViewKey(' ', true, false, &c), 1);
  EXPECT_EQ(selected_count, 1);
  EXPECT_EQ(MeasureViewKey('q', false, false, &c), 0);
}

TEST_F(MeasureCellsTest, RegionColumnsSpanFromThroughThruWithinTheStrip) {
  OpenAt(0);
  from_time = 500;   // measure 2
  thru_time = 1500;  // measure 4
  int c1 = -1, c2 = -1;
  // Tick 500 is in index 1 and 1500 in index 3, so whole measures are covered even where From and
  // Thru fall inside them.
  ASSERT_TRUE(RegionColumns(0, &c1, &c2));
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(c2, 3);
  thru_time = MeasureIndexStart(200);
  // The region runs from index 1 to 200 and the strip from 10 to 59, so both ends are cut to the
  // strip's edges, 0 and 49. A strip from 201 begins just after the region, and there is nothing
  // to show.
  ASSERT_TRUE(RegionColumns(10, &c1, &c2));
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(c2, 49);
  EXPECT_FALSE(RegionColumns(201, &c1, &c2));
}

TEST_F(MeasureCellsTest, AClickOnACellMovesCursorTrackAndNowWithoutMovingTheStrip) {
  OpenAt(MeasureIndexStart(40));  // strip from index 15, cursor column 25
  track_view.top_track = 16;
  current_track = 16;
  // The cell is index 15 + 30 = 45 and the track 16 + 3 = 19. The strip keeps its start because
  // measure and column both grow by 5.
  EXPECT_TRUE(ClickMeasureCell(3, MEASURE_CELLS_LEFT + 30));
  EXPECT_EQ(measure_view.cursor_measure, 45u);
  EXPECT_EQ(measure_view.measure_column, 30);
  EXPECT_EQ(StripFirstMeasure(), 15u);
  EXPECT_EQ(current_track, 19);
  EXPECT_EQ(track_view.cursor_row, 3);
  EXPECT_EQ(now, MeasureIndexStart(45));
  // The columns just left and just right of the 50 cells are refused.
  for (int col : {MEASURE_CELLS_LEFT - 1, MEASURE_CELLS_LEFT + MEASURE_STRIP}) EXPECT_FALSE(ClickMeasureCell(0, col));
  track_view.top_track = 246;  // PgDn can leave it there: row 10 is past the last track
  // 246 + 10 = 256 is no track, so the click is refused and the current track stays as it was.
  EXPECT_FALSE(ClickMeasureCell(10, MEASURE_CELLS_LEFT));
  EXPECT_EQ(current_track, 19);
}

}  // namespace
}  // namespace quav
