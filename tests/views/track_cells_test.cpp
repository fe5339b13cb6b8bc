/*
 * Tests the Track view's logic without a screen: moving and scrolling, selecting, formatting rows,
 * and changing cell values. Keys go to TrackViewKey, which updates current_track and track_view
 * and reports in TrackViewChange what has to be redrawn. Values change through StepTrackCell,
 * StoreTrackValue and StoreTrackName, and a real change sets work_changed. All of this lives in
 * globals, so the fixture rebuilds the heap, the track table and the view state around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/progstate.h"
#include "song/heapmem.h"
#include "song/ownstring.h"
#include "song/status_hook.h"
#include "views/track_cells.h"

namespace quav {
namespace {

// Keys without a character are 0x100 plus their PC scan code: Up is scan code 0x48, hence 0x148.
// Ctrl-Z and Enter have character codes and keep them.
constexpr int UP = 0x148, DOWN = 0x150, PGUP = 0x149, PGDN = 0x151, HOME = 0x147, END = 0x14F;
constexpr int LEFT = 0x14B, RIGHT = 0x14D, ALT_Z = 0x12C, CTRL_Z = 0x1A, ENTER = 0x0D;

// Gathers the bits of every status refresh asked for during a test. It sits outside the fixture
// because the hook is a lambda without captures.
uint8_t status_bits;

class TrackCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap comes before the track table and goes after it in TearDown, so that the table is
    // set up and cleared while the heap exists. A failure here stops the test before its body
    // runs.
    ASSERT_EQ(HeapInit(250, 4096, 0), 1);
    InitTrackTable();
    track_view = TrackViewState{};
    current_track = 0;
    work_changed = false;
    status_bits = 0;
    SetRefreshStatusHook([](uint8_t bits, bool) { status_bits |= bits; });
  }
  void TearDown() override {
    SetRefreshStatusHook(nullptr);
    ClearTrackTable();
    HeapShutdown();
    ResetProgramState();
  }
  // Puts the view at (top, current) with the cursor row that implies.
  static void At(int top, int current) {
    track_view.top_track = top;
    current_track = current;
    track_view.cursor_row = current - top;
  }
  // Expects the key to be handled and returns the redraw bits. For keys that should be turned
  // down, the tests call TrackViewKey directly and expect 0.
  static unsigned Key(int key, bool space = false) {
    TrackViewChange c;
    EXPECT_EQ(TrackViewKey(key, space, &c), 1) << key;
    return c.draw;
  }
  // Takes an index from 0, while the row prints the number from 1: Row(4) shows track 5.
  static std::string Row(int t) {
    char buf[96];
    FormatTrackRow(t, buf, sizeof buf);
    return buf;
  }
};

TEST_F(TrackCellsTest, MovementKeysFollowTheirTable) {
  struct Case {
    int top, current, key;
    int want_top, want_current, want_row;
    unsigned draw;
  };
  // With 16 rows and 256 tracks, 240 is the last top that fills the window. PgDn from 230 still
  // goes to 246 and keeps the cursor row, but from 240 or more it acts as End and comes back to
  // 240. The bar bit is expected exactly where the top changes, and wherever the cursor ends up,
  // its row is the current track minus the top.
  const Case cases[] = {
      {0, 0, UP, 0, 0, 0, 0},                      // Up on track 1 does nothing
      {240, 255, DOWN, 240, 255, 15, 0},           // Down on track 256 does nothing
      {0, 5, ALT_Z, 0, 5, 5, 0},                   // Alt-Z at top 0
      {240, 250, CTRL_Z, 240, 250, 10, 0},         // Ctrl-Z at top 240
      {10, 12, UP, 10, 11, 1, TV_DRAW_ROWS},
      {10, 10, UP, 9, 9, 0, TV_SCROLL_DOWN | TV_SET_BAR},
      {10, 25, DOWN, 11, 26, 15, TV_SCROLL_UP | TV_SET_BAR},
      {10, 12, ALT_Z, 9, 11, 2, TV_SCROLL_DOWN | TV_SET_BAR},
      {10, 12, CTRL_Z, 11, 13, 2, TV_SCROLL_UP | TV_SET_BAR},
      {230, 235, PGDN, 246, 251, 5, TV_DRAW_ALL | TV_SET_BAR},
      {246, 251, PGDN, 240, 255, 15, TV_DRAW_ALL | TV_SET_BAR},  // at 240 or more: End
      {246, 251, DOWN, 246, 252, 6, TV_DRAW_ROWS},
      {15, 20, PGUP, 0, 0, 0, TV_DRAW_ALL | TV_SET_BAR},          // top below 16: Home
      {40, 45, PGUP, 24, 29, 5, TV_DRAW_ALL | TV_SET_BAR},
      {0, 0, HOME, 0, 0, 0, 0},
      {240, 255, END, 240, 255, 15, 0},
      {100, 107, END, 240, 255, 15, TV_DRAW_ALL | TV_SET_BAR},
  };
  for (const Case& c : cases) {
    At(c.top, c.current);
    EXPECT_EQ(Key(c.key), c.draw) << c.top << "/" << c.current << " key " << c.key;
    EXPECT_EQ(track_view.top_track, c.want_top) << c.top << "/" << c.current << " key " << c.key;
    EXPECT_EQ(current_track, c.want_current) << c.top << "/" << c.current << " key " << c.key;
    EXPECT_EQ(track_view.cursor_row, c.want_row) << c.top << "/" << c.current << " key " << c.key;
  }
}

TEST_F(TrackCellsTest, CursorColumnStaysWithinTheTen) {
  EXPECT_EQ(Key(LEFT), 0u);
  // Nine presses reach the last column; the other three must be accepted and leave the cursor
  // there.
  for (int i = 0; i < 12; ++i) Key(RIGHT);
  EXPECT_EQ(track_view.cursor_column, COL_CHANNEL);
  EXPECT_EQ(Key(LEFT), TV_DRAW_CELL);
  EXPECT_EQ(track_view.cursor_column, COL_PORT);
}

TEST_F(TrackCellsTest, SelectionKeys) {
  At(0, 3);
  EXPECT_EQ(Key(','), TV_DRAW_ROWS);
  EXPECT_TRUE(tracks[3].flags & TRACK_SELECTED);
  EXPECT_EQ(selected_count, 1);
  // Space selects only when asked to; otherwise it is the command loop's.
  TrackViewChange c;
  // A result of 0 hands the key back to the caller, and the selection must stay untouched.
  EXPECT_EQ(TrackViewKey(' ', false, &c), 0);
  EXPECT_EQ(selected_count, 1);
  Key(' ', true);
  EXPECT_EQ(selected_count, 0);
  // Ctrl with a letter gives the letter's place in the alphabet: 0x01 is Ctrl-A, which selects
  // all, and 0x0E is Ctrl-N, which selects none.
  Key(0x01);
  EXPECT_EQ(selected_count, 256);
  Key('.');
  EXPECT_EQ(selected_count, 0);
  Key(',');
  Key(0x14);  // Ctrl-T inverts
  EXPECT_EQ(selected_count, 255);
  EXPECT_FALSE(tracks[3].flags & TRACK_SELECTED);
  Key(0x0E);
  EXPECT_EQ(selected_count, 0);
  // Selecting is not an edit of the work, so none of the keys above may mark it as changed.
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(TrackViewKey('x', false, &c), 0);
}

TEST_F(TrackCellsTest, RowFormatMarksAndColumns) {
  Track& t = tracks[4];
  t.flags = TRACK_LOOP;
  t.key_plus = -12;
  t.vel_plus = 5;
  t.offset = -300;
  // Port and channel are stored from 0 and printed from 1, so 1 and 9 appear as 2 and 10.
  t.port = 1;
  t.channel = 9;
  ASSERT_TRUE(SetString(&t.name, "Bass"));
  current_track = 4;
  const std::string row = Row(4);
  EXPECT_EQ(row, std::string("\x1a  5 Bass            --------------- PLAY YES   -12   +5   -300  2 10     0 \x1b"));
  EXPECT_EQ(row.size(), static_cast<size_t>(TRACK_ROW_CHARS));
  // Each cursor cell starts where its field is printed.
  EXPECT_EQ(row.substr(static_cast<size_t>(TrackCellAt(COL_NAME).start), 4), "Bass");
  EXPECT_EQ(row.substr(static_cast<size_t>(TrackCellAt(COL_LOOP).start), 3), "YES");
  // Offset is right-aligned in six cells and its cursor cell covers the padding too, so the text
  // starts with two spaces.
  EXPECT_EQ(row.substr(static_cast<size_t>(TrackCellAt(COL_OFFSET).start), 6), "  -300");
  EXPECT_EQ(row.substr(static_cast<size_t>(TrackCellAt(COL_CHANNEL).start), 2), "10");

  // An archived track shows "arch" even when it is also muted; "mute" appears once the archived
  // flag is gone. Selection changes the marks at both ends of the current row from arrows to
  // triangles.
  t.flags |= TRACK_SELECTED | TRACK_ARCHIVED | TRACK_MUTED;
  EXPECT_EQ(Row(4).front(), '\x10');
  EXPECT_EQ(Row(4).back(), '\x11');
  EXPECT_EQ(Row(4).substr(37, 4), "arch");
  t.flags = TRACK_MUTED;
  EXPECT_EQ(Row(4).substr(37, 4), "mute");
  EXPECT_EQ(Row(5).front(), ' ');
  EXPECT_EQ(Row(5).substr(64, 5), " 1  0");  // port 1, no forced channel
}

TEST_F(TrackCellsTest, ClickColumnsFromTheStartPositions) {
  // Mostly pairs on either side of a column's start. The gap between two columns belongs to the
  // one on its left: 20 is still Name and 21 is Name2. From 70 on lie the event count and the
  // right mark, which take no cursor and give -1.
  const int xs[] = {0, 3, 4, 5, 20, 21, 36, 37, 46, 47, 56, 57, 64, 65, 66, 67, 69, 70, 76};
  const int want[] = {0, 0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, -1, -1};
  for (size_t i = 0; i < sizeof xs / sizeof xs[0]; ++i) EXPECT_EQ(TrackColumnAtX(xs[i]), want[i]) << xs[i];
}

TEST_F(TrackCellsTest, StepKeysRespectTheLimits) {
  struct Case {
    int column, start, key, want;
    CellResult result;
  };
  // '+' and '-' step by 1; the brackets step by 12 for Key+ and by 10 for Vel+ and Offset. A step
  // that goes too far is dropped, not cut to the limit. For Key+ and Vel+ a bracket step landing
  // exactly on 127 or -127 is dropped too: 114 goes to 126, but 115 stays. Offset may land on
  // -32767. Port ignores the bracket.
  const Case cases[] = {
      {COL_KEY, 114, ']', 126, CELL_CHANGED}, {COL_KEY, 115, ']', 115, CELL_NOTHING},
      {COL_KEY, -115, '[', -115, CELL_NOTHING}, {COL_KEY, -114, '[', -126, CELL_CHANGED},
      {COL_KEY, 127, '+', 127, CELL_NOTHING},  {COL_KEY, -127, '-', -127, CELL_NOTHING},
      {COL_VEL, 116, ']', 126, CELL_CHANGED},  {COL_VEL, 117, ']', 117, CELL_NOTHING},
      {COL_VEL, -117, '[', -117, CELL_NOTHING}, {COL_VEL, 0, '-', -1, CELL_CHANGED},
      {COL_OFFSET, -32767, '-', -32767, CELL_NOTHING}, {COL_OFFSET, 32767, '+', 32767, CELL_NOTHING},
      {COL_OFFSET, -32757, '[', -32767, CELL_CHANGED}, {COL_OFFSET, 32758, ']', 32758, CELL_NOTHING},
      {COL_PORT, 3, '+', 3, CELL_NOTHING},     {COL_PORT, 0, '-', 0, CELL_NOTHING},
      {COL_PORT, 1, '+', 2, CELL_CHANGED},     {COL_PORT, 1, '[', 1, CELL_NOTHING},
      {COL_CHANNEL, -1, '-', -1, CELL_NOTHING}, {COL_CHANNEL, 15, '+', 15, CELL_NOTHING},
      {COL_CHANNEL, -1, '+', 0, CELL_CHANGED}, {COL_CHANNEL, 0, '-', -1, CELL_CHANGED},
  };
  for (const Case& c : cases) {
    Track& t = tracks[7];
    // Every numeric field is reset, so a case can't inherit a value that an earlier one left in
    // track 7.
    t.key_plus = t.vel_plus = 0;
    t.offset = 0;
    t.port = 0;
    t.channel = -1;
    switch (c.column) {
      case COL_KEY: t.key_plus = static_cast<int8_t>(c.start); break;
      case COL_VEL: t.vel_plus = static_cast<int8_t>(c.start); break;
      case COL_OFFSET: t.offset = static_cast<int16_t>(c.start); break;
      case COL_PORT: t.port = static_cast<uint8_t>(c.start); break;
      default: t.channel = static_cast<int8_t>(c.start); break;
    }
    work_changed = false;
    EXPECT_EQ(StepTrackCell(7, c.column, c.key, false), c.result) << c.column << " " << c.start;
    // The shown value of port and channel is one above the stored one, so 1 is taken off before
    // comparing: a stored port of 2 is shown as 3. This relies on those two being the highest
    // columns tested.
    EXPECT_EQ(TrackShownValue(7, c.column) - (c.column >= COL_PORT ? 1 : 0), c.want) << c.column << " " << c.start;
    EXPECT_EQ(work_changed, c.result == CELL_CHANGED) << c.column << " " << c.start;
  }
  // The bits add up over all cases, so equality means that changes asked for the file field, with
  // its change mark, and for no other.
  EXPECT_EQ(status_bits, STATUS_FILE);
}

TEST_F(TrackCellsTest, StatAndLoopKeys) {
  Track& t = tracks[2];
  t.flags = TRACK_MUTED;
  EXPECT_EQ(StepTrackCell(2, COL_STAT, '+', false), CELL_CHANGED);
  EXPECT_FALSE(t.flags & TRACK_MUTED);
  work_changed = false;
  EXPECT_EQ(StepTrackCell(2, COL_STAT, '+', false), CELL_CHANGED);  // already playing: still a change
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(StepTrackCell(2, COL_STAT, '-', false), CELL_CHANGED);
  EXPECT_TRUE(t.flags & TRACK_MUTED);
  // Enter toggles, here from muted back to playing, and it works during playback as well.
  EXPECT_EQ(StepTrackCell(2, COL_STAT, ENTER, true), CELL_CHANGED);
  EXPECT_FALSE(t.flags & TRACK_MUTED);
  EXPECT_EQ(StepTrackCell(2, COL_STAT, '[', false), CELL_NOTHING);
  EXPECT_EQ(StepTrackCell(2, COL_LOOP, '+', false), CELL_CHANGED);
  EXPECT_TRUE(t.flags & TRACK_LOOP);
  EXPECT_EQ(StepTrackCell(2, COL_LOOP, ENTER, false), CELL_CHANGED);
  EXPECT_FALSE(t.flags & TRACK_LOOP);
  // An archived track's Stat refuses every key.
  t.flags = TRACK_ARCHIVED | TRACK_MUTED;
  work_changed = false;
  // The characters are converted to int because a braced list in a for loop needs one type, and
  // ENTER is an int.
  for (int key : {ENTER, int('+'), int('-'), int('['), int(']')}) EXPECT_EQ(StepTrackCell(2, COL_STAT, key, false), CELL_REFUSED);
  EXPECT_EQ(t.flags, TRACK_ARCHIVED | TRACK_MUTED);
  EXPECT_FALSE(work_changed);
}

TEST_F(TrackCellsTest, WhilePlayingPortAndLoweringTheOffsetAreRefused) {
  Track& t = tracks[0];
  t.offset = 100;
  for (int key : {ENTER, int('+'), int('-'), int('['), int(']')}) EXPECT_EQ(StepTrackCell(0, COL_PORT, key, true), CELL_REFUSED);
  // Enter is refused along with the lowering keys, since a typed value could be lower than the
  // present one. Raising stays allowed: 100 + 1 + 10 gives the 111 checked below.
  for (int key : {ENTER, int('-'), int('[')}) EXPECT_EQ(StepTrackCell(0, COL_OFFSET, key, true), CELL_REFUSED);
  EXPECT_EQ(t.offset, 100);
  EXPECT_EQ(StepTrackCell(0, COL_OFFSET, '+', true), CELL_CHANGED);
  EXPECT_EQ(StepTrackCell(0, COL_OFFSET, ']', true), CELL_CHANGED);
  EXPECT_EQ(t.offset, 111);
  // CELL_ENTRY changes nothing by itself; it tells the caller to let the user type a value, which
  // then goes through the Store functions.
  for (int column : {COL_NUM, COL_NAME, COL_NAME2, COL_KEY, COL_VEL, COL_CHANNEL})
    EXPECT_EQ(StepTrackCell(0, column, ENTER, true), CELL_ENTRY) << column;
  EXPECT_EQ(StepTrackCell(0, COL_NAME, '+', false), CELL_NOTHING);
}

TEST_F(TrackCellsTest, EnteredValuesAreStoredShifted) {
  int low, high;
  // The range is in shown numbers, where channel 0 means no forced channel and is stored as -1.
  // Entering 16 therefore stores 15.
  ASSERT_TRUE(TrackEntryRange(COL_CHANNEL, &low, &high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 16);
  EXPECT_EQ(StoreTrackValue(9, COL_CHANNEL, 16), 1);
  EXPECT_EQ(tracks[9].channel, 15);
  EXPECT_EQ(StoreTrackValue(9, COL_PORT, 4), 1);
  EXPECT_EQ(tracks[9].port, 3);
  work_changed = false;
  EXPECT_EQ(StoreTrackValue(9, COL_PORT, 4), 0);  // same value: nothing stored
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(StoreTrackValue(9, COL_PORT, 5), 0);  // out of range
  EXPECT_EQ(tracks[9].port, 3);
}

TEST_F(TrackCellsTest, NamesAreTrimmedAndBlanksClear) {
  EXPECT_EQ(StoreTrackName(1, COL_NAME, "  Piano  "), 1);
  EXPECT_STREQ(tracks[1].name, "Piano");
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(StoreTrackName(1, COL_NAME2, "Strings"), 1);
  EXPECT_STREQ(tracks[1].name2, "Strings");
  // A name of blanks alone is removed and leaves a null pointer, not an empty string. The row then
  // prints dashes in its place.
  EXPECT_EQ(StoreTrackName(1, COL_NAME, "      "), 1);
  EXPECT_EQ(tracks[1].name, nullptr);
  EXPECT_EQ(Row(1).substr(5, 15), "---------------");
}

TEST_F(TrackCellsTest, GoingToATrack) {
  struct Case {
    int top, current, target;
    int want_top, want_row;
  };
  // Normally the top becomes the target minus the cursor's window row: 50 - 10 = 40. For target 4
  // that would be negative, so the top is 0. Target 249 ends at top 240 even from row 15, where
  // the subtraction gives 234, while 240 from row 15 keeps its row with top 225.
  const Case cases[] = {
      {0, 3, 249, 240, 9},   // track 250 from anywhere: top 240, row 9
      {100, 115, 249, 240, 9},
      {0, 10, 4, 0, 4},      // target above the cursor row: top 0
      {0, 10, 50, 40, 10},   // the cursor keeps its window row
      {20, 35, 240, 225, 15},
  };
  for (const Case& c : cases) {
    At(c.top, c.current);
    // Cleared first, so that the check at the end shows GoToTrack itself asked for the redraw.
    track_view.refresh_pending = false;
    GoToTrack(c.target);
    EXPECT_EQ(current_track, c.target);
    EXPECT_EQ(track_view.top_track, c.want_top) << c.target;
    EXPECT_EQ(track_view.cursor_row, c.want_row) << c.target;
    EXPECT_TRUE(track_view.refresh_pending);
  }
}

TEST_F(TrackCellsTest, CursorFollowsACurrentTrackMovedElsewhere) {
  At(100, 105);
  // Changes the track behind the view's back, as a command elsewhere would. Track index 3 lies
  // above the window, so the top has to move; index 12 is then already visible from top 0, and
  // only the cursor row changes.
  current_track = 3;
  SyncTrackCursor();
  EXPECT_EQ(track_view.top_track, 0);
  EXPECT_EQ(track_view.cursor_row, 3);
  current_track = 12;
  SyncTrackCursor();
  EXPECT_EQ(track_view.top_track, 0);
  EXPECT_EQ(track_view.cursor_row, 12);
}

}  // namespace
}  // namespace quav
