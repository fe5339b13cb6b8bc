/*
 * Drives the meter map, tempo map and region memory windows with scripted keys and compares the
 * stored entries, the globals and the screen with what those keys should give. A test sets up the
 * maps and globals such as now or from_time, queues its keys, and only then calls the window
 * function, since that call returns after a queued key has closed the window. Results are read
 * back afterwards from the maps, and from the snapshots, where index 0 holds the screen before the
 * keys took effect. State left by one window call carries into the next within a test, and the
 * fixture resets it between tests.
 */
#include <string>
#include <utility>
#include <vector>

#include "platform/progstate.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"
#include "ui/mapwin.h"
#include "ui/meterwin.h"
#include "ui/regionwin.h"
#include "ui/tempowin.h"
#include "ui_fixture.h"

namespace quav {
namespace {

// The hooks set in SetUp are lambdas without captures, so they count in these globals instead of
// in fixture members. SetUp zeroes both.
int view_refreshes = 0;
int now_refreshes = 0;

// The three windows over a song with a meter map and a tempo map of
// several entries.
class MapWindowTest : public UiTest {
 protected:
  // Starts from one 4/4 entry (the 2 is the log2 of the denominator) and one tempo of 100. A 4/4
  // measure is then 480 ticks, 120 per quarter, which the tick numbers in the tests rely on.
  void SetUp() override {
    UiTest::SetUp();
    InitTrackTable();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    FreeRegions();
    ResetRegionMemoryWindow();
    ResetNow();
    ResetFromThru();
    work_changed = false;
    view_refreshes = now_refreshes = 0;
    SetMapWindowHooks({[] { ++view_refreshes; }, [] { ++now_refreshes; }});
  }
  // Takes the hooks away before the maps and tracks are freed, so the cleanup runs without them.
  // The base fixture goes last, in reverse of SetUp.
  void TearDown() override {
    SetMapWindowHooks({});
    FreeRegions();
    ResetRegionMemoryWindow();
    FreeMeterMap();
    FreeTempoMap();
    ResetNow();
    ResetFromThru();
    ClearTrackTable();
    ResetProgramState();
    UiTest::TearDown();
  }
  // Rows first.. of the first snapshot, n cells from column c.
  static std::vector<std::string> Block(size_t snapshot, int first, int count, int c, int n) {
    // A snapshot that was not taken yields an empty vector, so the comparison fails with a message
    // instead of reading past the end.
    std::vector<std::string> v;
    if (snapshot >= snapshots.size()) return v;
    for (int r = first; r < first + count; ++r) v.push_back(Cut(snapshots[snapshot].rows[static_cast<size_t>(r)], c, n));
    return v;
  }
  // Searches the whole run of snapshots, for text such as an error box that is gone again when the
  // window returns.
  static bool Shows(const std::string& text) {
    for (const Snapshot& s : snapshots)
      for (const std::string& r : s.rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
  }
  // The attribute of a cell in the first snapshot.
  static uint8_t AttrAt(int r, int c) { return snapshots.empty() ? 0 : snapshots[0].attrs[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  using Meters = std::vector<std::pair<int, std::string>>;  // measure, "n/d"
  // Turns the map into values that compare and print easily; the stored log2 is expanded, so 3
  // becomes "/8".
  static Meters MeterList() {
    Meters m;
    for (int i = 0; i < meter_map.count; ++i) {
      const MeterEntry& e = MeterEntries()[i];
      m.emplace_back(e.measure, std::to_string(e.numerator) + "/" + std::to_string(1 << e.denominator_log2));
    }
    return m;
  }
  using Tempos = std::vector<std::pair<uint32_t, int>>;
  static Tempos TempoList() {
    Tempos m;
    // emplace_back takes its arguments by reference, which cannot bind to packed fields; the
    // braces make temporaries for it.
    for (int i = 0; i < tempo_map.count; ++i) m.emplace_back(uint32_t{TempoEntries()[i].start}, int{TempoEntries()[i].tempo});  // packed: copies
    return m;
  }
};

// AttrAt gives 0 when there is no snapshot, which equals neither of these two values, so a blank
// run cannot pass a colour check.
const uint8_t SELECTED = 0x70;  // black on white
const uint8_t PLAIN = 0x07;     // white on black

TEST_F(MapWindowTest, MeterMapListsTheChangesWithTheOneAtNowSelected) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(9, 6, 3));
  // Tick 100 of measure 6 lies inside the 3/4 stretch that starts at measure 5, so the second
  // entry should be highlighted although Now is past its start.
  now = MusicalToTick(6, 1, 100);
  TypeLater(keys::ESC);
  MeterMapWindow();
  const std::vector<std::string> want = {
      "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2561Meter Map\u255e\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557",
      "\u2551 Meas. Meter                             \u2551",
      "\u2551\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510                         \u2551",
      "\u2551\u2502    1  4/4    \u25b2     \u250c\u2500\u2500\u2500\u2500\u2500\u2510  \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510 \u2551",
      "\u2551\u2502    5  3/4    \u2593     \u2502 Add \u2502  \u2502 Delete \u2502 \u2551",
      "\u2551\u2502    9  6/8    \u2591     \u2514\u2500\u2500\u2500\u2500\u2500\u2518  \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518 \u2551",
  };
  EXPECT_EQ(Block(0, 0, 6, 18, 43), want);
  // The block begins at column 18 with the two frame characters, so column 20 is the first cell of
  // a list row. Row 3 is entry 0 and row 4 the change at measure 5.
  EXPECT_EQ(AttrAt(4, 20), SELECTED);
  EXPECT_EQ(AttrAt(3, 20), PLAIN);
  // Closing leaves Now on the selected change and the view follows.
  EXPECT_EQ(now, MusicalToTick(5, 1, 0));
  // Moving Now counts as one refresh but not as a change to the song, so work_changed stays false.
  EXPECT_EQ(now_refreshes, 1);
  EXPECT_FALSE(work_changed);
}

TEST_F(MapWindowTest, MeterMapAddsChangesAndAtMeasureOneReplacesTheFirst) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(9, 6, 3));
  TypeLater("a");
  term.Type("7\t5\t");              // measure 7, five beats
  term.Type(std::string(keys::DOWN) + "\r");  // of eighths (the 4 of the entry at Now, one down)
  term.Type(keys::ESC);
  MeterMapWindow();
  EXPECT_EQ(MeterList(), (Meters{{1, "4/4"}, {5, "3/4"}, {7, "5/8"}, {9, "6/8"}}));
  EXPECT_EQ(now, MusicalToTick(7, 1, 0));  // the new change was selected
  // The same tick worked out by hand: measures 1 to 4 at 480 and measures 5 and 6 at 360 give
  // 2640. This also checks MusicalToTick itself.
  EXPECT_EQ(now, 4u * 480 + 2 * 360);
  EXPECT_TRUE(work_changed);

  // Home takes the highlight off the new 5/8 and back to the 4/4 entry. Enter is pressed with the
  // denominator untouched, so its 4 is kept and the result is 3/4.
  TypeLater(std::string(keys::HOME) + "a");
  term.Type("1\t3\t\r");
  term.Type(keys::ESC);
  MeterMapWindow();
  EXPECT_EQ(MeterList(), (Meters{{1, "3/4"}, {5, "3/4"}, {7, "5/8"}, {9, "6/8"}}));
  // Measure numbers stay put while ticks are recomputed: with four measures of 3/4 in front,
  // measure 5 moves from 1920 to 1440.
  EXPECT_EQ(MeterEntries()[1].start, 4u * 360);
}

TEST_F(MapWindowTest, MeterMapDeletesButKeepsTheLastEntry) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(9, 6, 3));
  // Deleting entry 0: the old second meter from measure 1, tick 0.
  TypeLater("d");
  // After the first delete two entries remain, 3/4 and 6/8. End selects the 6/8, and deleting it
  // leaves the 3/4 alone.
  term.Type(keys::END);
  term.Type("D");
  term.Type("x");
  MeterMapWindow();
  EXPECT_EQ(MeterList(), (Meters{{1, "3/4"}}));
  EXPECT_EQ(MeterEntries()[0].start, 0u);
  EXPECT_TRUE(work_changed);
  // Drops the screens of the first visit so that the search for the error text sees the second one
  // only.
  snapshots.clear();
  TypeLater("d");
  term.Type("\r", 1000);  // dismisses the error box once it has been seen
  term.Type(keys::ESC);
  MeterMapWindow();
  EXPECT_TRUE(Shows("Cannot delete.")) << "no error box";
  EXPECT_TRUE(Shows("Must have at least one meter entry."));
  EXPECT_EQ(MeterList(), (Meters{{1, "3/4"}}));
}

TEST_F(MapWindowTest, MeterMapGotoAndTheListKeysMoveNowToTheSelectedChange) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(9, 6, 3));
  TypeLater(keys::F5);
  term.Type("10\r");  // measure 10: the change at 9
  term.Type(keys::ESC);
  MeterMapWindow();
  EXPECT_EQ(now, MusicalToTick(9, 1, 0));
  // The window reopens on the entry at Now, the change at measure 9, so one Up reaches the change
  // at measure 5.
  TypeLater(keys::UP);
  term.Type(keys::ESC);
  MeterMapWindow();
  EXPECT_EQ(now, MusicalToTick(5, 1, 0));
  EXPECT_FALSE(work_changed);
}

TEST_F(MapWindowTest, TempoMapListsTimesInTheTimeFormatAndStepsTheTempo) {
  ASSERT_TRUE(InsertTempoChange(960, 120, false));
  ASSERT_TRUE(InsertTempoChange(4800, 90, false));
  // With 480 ticks to a measure, 960 is measure 3 and 4800 is measure 11. Tick 1000 falls after
  // the first of these, so the 120 entry is the one selected.
  now = 1000;
  // The steps are 1 for plus and minus and 10 for the bracket: 120 + 1 + 10 + 10 - 1 = 140.
  TypeLater("+]]-");  // 120 -> 140
  term.Type(keys::ESC);
  TempoMapWindow();
  const std::vector<std::string> want = {
      "\u2551 Time            Tempo                            \u2551",
      "\u2551\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510                         \u2551",
      "\u2551\u2502    1:01:000    100    \u25b2    \u250c\u2500\u2500\u2500\u2500\u2500\u2510   \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510 \u2551",
      "\u2551\u2502    3:01:000    120    \u2593    \u2502 Add \u2502   \u2502 Delete \u2502 \u2551",
      "\u2551\u2502   11:01:000     90    \u2591    \u2514\u2500\u2500\u2500\u2500\u2500\u2518   \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518 \u2551",
  };
  // The first snapshot precedes the keys and so still lists 120, while the map read below already
  // holds 140.
  EXPECT_EQ(Block(0, 1, 5, 14, 52), want);
  EXPECT_EQ(AttrAt(4, 16), SELECTED);
  EXPECT_EQ(TempoList(), (Tempos{{0, 100}, {960, 140}, {4800, 90}}));
  // Microseconds per minute over ticks per minute, with 120 ticks to the quarter: about 3571.43 at
  // tempo 140. It shows that the derived field follows the edited tempo.
  EXPECT_DOUBLE_EQ(static_cast<double>(TempoEntries()[1].usec_per_tick), 60000000.0 / (120 * 140));
  EXPECT_EQ(now, 960u);
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(now_refreshes, 1);
}

TEST_F(MapWindowTest, TempoStepsStopAt8And240WithABeep) {
  struct Case {
    int tempo;
    const char* key;
    int want;
    bool beep;
  };
  // A step that would pass a limit is refused whole, not cut to the limit: 231 + 10 stays 231 and
  // 17 - 10 stays 17, each with a beep. Landing exactly on 240 or 8 is accepted silently.
  const Case cases[] = {{240, "+", 240, true}, {240, "]", 240, true}, {231, "]", 231, true}, {230, "]", 240, false},
                        {8, "-", 8, true},     {8, "[", 8, true},     {17, "[", 17, true},   {18, "[", 8, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(CreateTempoMap(c.tempo, false));
    // The beep count keeps running across the cases, so each one compares the difference.
    const int beeps = BeepCount();
    TypeLater(c.key);
    term.Type(keys::ESC);
    TempoMapWindow();
    EXPECT_EQ(TempoEntries()[0].tempo, c.want) << c.tempo << c.key;
    EXPECT_EQ(BeepCount() - beeps, c.beep ? 1 : 0) << c.tempo << c.key;
  }
}

TEST_F(MapWindowTest, TempoMapAddChangeDeleteAndFill) {
  TypeLater("a");
  term.Type("5\t130\r");  // at measure 5 (1920), tempo 130
  term.Type("c");
  term.Type("150\r");     // the new entry is selected: 150
  term.Type(keys::ESC);
  TempoMapWindow();
  EXPECT_EQ(TempoList(), (Tempos{{0, 100}, {1920, 150}}));
  EXPECT_EQ(now, 1920u);
  EXPECT_TRUE(work_changed);

  // Now was left at 1920, so the window opens on the 150 entry and Del removes that one. The Enter
  // after the refused delete dismisses the error box.
  TypeLater("\x1b[3~");  // Del
  term.Type("d");  // the only entry left: refused
  term.Type("\r");
  term.Type(keys::ESC);
  TempoMapWindow();
  EXPECT_EQ(TempoList(), (Tempos{{0, 100}}));

  // A ramp from 100 to 110 over measures 1 to 11: eleven changes 480 apart.
  from_time = 0;
  // The fill dialog takes its times from these globals. Tab skips the starting tempo, which is
  // already 100, and a rise of 10 over 4800 ticks gives one unit every 480, hence 105 at 2400.
  thru_time = 4800;
  TypeLater("f");
  term.Type("\t110\r");
  term.Type(keys::ESC);
  TempoMapWindow();
  ASSERT_EQ(tempo_map.count, 11);
  EXPECT_EQ(TempoList().back(), (std::pair<uint32_t, int>{4800, 110}));
  EXPECT_EQ(TempoList()[5], (std::pair<uint32_t, int>{2400, 105}));
}

TEST_F(MapWindowTest, RegionMemoryListsStoresNamesAndRecalls) {
  from_time = 480;
  thru_time = 1919;
  SetTrackSelected(2, true);
  SetTrackSelected(200, true);
  const std::string name35 = "Second chorus, strings and the horn";
  // The name has to fill the name column exactly, as the 35 dashes of an unnamed entry do, so the
  // row compared later would show a cut or a shift.
  ASSERT_EQ(name35.size(), 35u);
  TypeLater(std::string(keys::DOWN) + "m");  // entry 1 memorises
  term.Type("n");
  for (char ch : name35 + "\r") term.Type(std::string(1, ch), 10);  // the type-ahead holds 16 keys
  term.Type(keys::ESC);
  RegionMemoryWindow();
  const std::vector<std::string> want = {
      "\u2551 Num From         Thru         Name                                 \u2551",
      "\u2551\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510\u2551",
      "\u2551\u2502 0\u25ba     1:01:000     1:01:000 ----------------------------------- \u25b2\u2551",
      "\u2551\u2502 1\u25ba     1:01:000     1:01:000 ----------------------------------- \u2593\u2551",
  };
  EXPECT_EQ(Block(0, 1, 4, 2, 70), want);
  // Row 3 is entry 0: the snapshot was taken before Down moved the highlight.
  EXPECT_EQ(AttrAt(3, 5), SELECTED);
  EXPECT_EQ(regions[1].from, 480u);
  EXPECT_EQ(regions[1].thru, 1919u);
  EXPECT_EQ(regions[1].track_bits[0], 1u << 2);
  // The track bits are kept in words of 16: track 200 is word 12, bit 8, since 12 * 16 + 8 = 200.
  EXPECT_EQ(regions[1].track_bits[12], 1u << 8);
  ASSERT_NE(regions[1].name, nullptr);
  EXPECT_EQ(std::string(regions[1].name), name35);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(view_refreshes, 1);

  // The window opens on entry 1 again and shows it; 3 recalls entry 3 (never
  // stored) at once, Enter the selected one.
  snapshots.clear();
  // An extra selected track before the recall shows that recalling replaces the selection: entry 3
  // is empty, so the count must drop to 0.
  SetTrackSelected(7, true);
  TypeLater("3");
  RegionMemoryWindow();
  // Tick 1919 reads 4:04:119: measure 4 starts at 1440, its fourth beat at 1800, and 119 ticks
  // remain.
  EXPECT_EQ(Cut(snapshots[0].rows[4], 2, 70),
            "\u2551\u2502 1\u25ba     2:01:000     4:04:119 " + name35 + " \u2593\u2551");
  EXPECT_EQ(from_time, 0u);
  EXPECT_EQ(thru_time, 0u);
  EXPECT_EQ(selected_count, 0);
  // Recalling with 3 also left the window on entry 3, so two Ups lead back to entry 1.
  TypeLater(std::string(keys::UP) + keys::UP + "\r");
  RegionMemoryWindow();
  EXPECT_EQ(from_time, 480u);
  EXPECT_EQ(thru_time, 1919u);
  EXPECT_EQ(selected_count, 2);
  EXPECT_TRUE(tracks[200].flags & TRACK_SELECTED);
}

TEST_F(MapWindowTest, AnEmptyRegionNameFreesIt) {
  ASSERT_EQ(SetRegionName(0, "Intro"), 1);
  // Confirming an empty line must leave a null name, not an empty string, so the entry counts as
  // unnamed again.
  TypeLater("n");
  term.Type("\x15\r");  // Ctrl-U empties the line
  term.Type("x");
  RegionMemoryWindow();
  EXPECT_EQ(regions[0].name, nullptr);
}

// The Add and Fill dialogs of both maps: every number and time keeps a
// frame of its own, so no label or value is drawn over.
TEST_F(MapWindowTest, MapDialogsKeepEveryFieldInItsOwnFrame) {
  struct Case {
    // The window is a plain function pointer, so one loop can run the dialogs of both maps. The
    // expected defaults, 100 and 4/4, come from the entries made in SetUp.
    void (*window)();
    const char* key;
    const char* title;
    int col, width;  // the dialog's columns on the screen
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {TempoMapWindow, "a", "Add new change", 19, 40,
       {
           "╔═══════════╡Add new change╞═══════════╗",
           "║          ┌────────────┐              ║",
           "║  At Time:│    1:01:000│              ║",
           "║          └────────────┘              ║",
           "║        ┌──────┐                      ║",
           "║  Tempo:│100   │                      ║",
           "║        └──────┘                      ║",
       }},
      {TempoMapWindow, "f", "Tempo fill", 9, 60,
       {
           "╔═══════════════════════╡Tempo fill╞═══════════════════════╗",
           "║                 ┌──────┐              ┌────────────┐     ║",
           "║  Starting tempo:│100   │    From time:│    1:01:000│     ║",
           "║                 └──────┘              └────────────┘     ║",
           "║               ┌──────┐                ┌────────────┐     ║",
           "║  Ending tempo:│100   │      Thru time:│    1:01:000│     ║",
           "║               └──────┘                └────────────┘     ║",
       }},
      {MeterMapWindow, "a", "Add meter change", 15, 48,
       {
           "╔══════════════╡Add meter change╞══════════════╗",
           "║             ┌──────┐                         ║",
           "║  At Measure:│1     │       ┌─Denominator─┐   ║",
           "║             └──────┘       │( ) A: 1     │   ║",
           "║                  ┌──────┐  │( ) B: 2     │   ║",
           "║  Numerator (BPM):│4     │  │(*) C: 4     │   ║",
           "║                  └──────┘  │( ) D: 8     │   ║",
       }},
  };
  for (const Case& c : cases) {
    snapshots.clear();
    TypeLater(c.key);
    // The delay leaves the dialog on screen long enough to be captured before the first Esc closes
    // it; the second Esc closes the map window behind it.
    term.Type(keys::ESC, 200);
    term.Type(keys::ESC);
    c.window();
    // The screen while the dialog waits, from its title row down.
    std::vector<std::string> got;
    for (const Snapshot& shot : snapshots) {
      // Copies from the first screen that shows the title and then stops, because got is no longer
      // empty. If the title never appears, got stays empty and the comparison below fails.
      for (size_t r = 0; r < shot.rows.size() && got.empty(); ++r) {
        if (shot.rows[r].find(c.title) == std::string::npos) continue;
        // Bounded by the screen height as well, so a dialog placed too low gives a short block and
        // a failed comparison, not a read past the rows.
        for (size_t b = r; b < r + c.want.size() && b < shot.rows.size(); ++b) got.push_back(Cut(shot.rows[b], c.col, c.width));
      }
    }
    EXPECT_EQ(got, c.want) << c.title;
  }
}

}  // namespace
}  // namespace quav
