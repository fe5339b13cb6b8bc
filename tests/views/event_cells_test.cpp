// The Event view's model without the screen: the merged walk over the
// involved tracks, the field keys and their limits, Ins / Del / ".", and
// following Now.
#include <vector>

#include "eventview_fixture.h"
#include "platform/term/keycodes.h"
#include "song/values.h"

namespace quav {
namespace {

// The (track, data1) pairs met walking the whole list forward, then back.
std::vector<std::pair<int, int>> Walk(bool forward) {
  std::vector<std::pair<int, int>> seen;
  int t = 0;
  for (const Event* e = CurrentEvent(&t); e; e = CurrentEvent(&t)) {
    seen.emplace_back(t, e->data1);
    // Going forward, the loop ends when the cursor reaches EndAll and there is no current event.
    // Going back, the first event stays current, so only the refused step ends the loop.
    if (!(forward ? StepEventForward() : StepEventBack())) break;
  }
  return seen;
}

class EventCells : public EventViewTest {
 protected:
  // The view's list over the current selection, at Now.
  static void Build() {
    // The list must be built before the seek, which places the cursor within it. Tests call this
    // again after changing tracks or the selection.
    BuildViewTracks();
    SeekEventTime(now);
  }
  static EventCellResult Key(int key) { return StepEventCell(key); }
};

TEST_F(EventCells, EqualTimesRunInTrackOrderForwardAndReversedBackward) {
  Fill(1, {MakeEvent(0, 0x90, 10), MakeEvent(100, 0x90, 11), MakeEvent(100, 0x90, 12)});
  Fill(4, {MakeEvent(100, 0x90, 40), MakeEvent(100, 0x90, 41), MakeEvent(200, 0x90, 42)});
  Fill(7, {MakeEvent(50, 0x90, 70)});  // not listed
  SetTrackSelected(4, true);
  // The current track is listed even though it is not selected, so tracks 1 and 4 make up the list
  // and track 7 stays out.
  current_track = 1;
  Build();
  ASSERT_EQ(event_view.track_count, 2);
  EXPECT_EQ(ListedEventCount(), 6u);
  const std::vector<std::pair<int, int>> forward = {{1, 10}, {1, 11}, {1, 12}, {4, 40}, {4, 41}, {4, 42}};
  EXPECT_EQ(Walk(true), forward);
  EXPECT_TRUE(event_view.at_end);
  EXPECT_FALSE(StepEventForward()) << "a second step past the end does not move";
  // The forward walk left the cursor on EndAll, where there is no event; one step back puts it on
  // the last event, so the reverse walk can start.
  ASSERT_TRUE(StepEventBack());
  const std::vector<std::pair<int, int>> back = {{4, 42}, {4, 41}, {4, 40}, {1, 12}, {1, 11}, {1, 10}};
  EXPECT_EQ(Walk(false), back);
  EXPECT_EQ(EventOrdinal(), 0u);
  // A seek lands on the lowest track's first event at that time.
  SeekEventTime(100);
  // Two events precede none but one another here: only the event at time 0 comes before this
  // place, so the ordinal is 1, and track 1 wins over track 4 at the equal time.
  int t = 0;
  EXPECT_EQ(CurrentEvent(&t)->data1, 11);
  EXPECT_EQ(EventOrdinal(), 1u);
  SeekEventTime(201);
  EXPECT_EQ(CurrentEvent(), nullptr);
  EXPECT_FALSE(StepEventForward()) << "after a seek past the end the cursor already is on EndAll";
  EXPECT_EQ(CursorTime(), song_end);
}

TEST_F(EventCells, TheRowsAroundTheCursorAreCollectedWithoutMovingIt) {
  for (uint8_t i = 0; i < 5; ++i) Fill(0, {MakeEvent(i * 10u, 0xC0, i)});
  Build();
  for (int i = 0; i < 3; ++i) StepEventForward();
  // Only three events lie above the cursor, so collecting the rows lowers cursor_row from 10 to 3.
  // The six rows are the five events plus the EndAll line.
  event_view.cursor_row = 10;  // more than can be stepped back
  EventRowRef rows[EVENT_VIEW_ROWS];
  ASSERT_EQ(CollectEventRows(rows), 6);
  EXPECT_EQ(event_view.cursor_row, 3);
  EXPECT_EQ(rows[0].index, 0);
  EXPECT_EQ(rows[4].index, 4);
  EXPECT_TRUE(rows[5].end_all);
  EXPECT_EQ(CurrentEvent()->data1, 3) << "the walk is where it was";
}

// One event, the field under the cursor and the keys pressed in turn. last is the result of the
// final key only: "[-" on 12 first changes it to 0 and then ends in EC_NOTHING.
struct StepCase {
  Event before;
  int field;
  const char* keys;
  EventCellResult last;
  Event after;
};

TEST_F(EventCells, FieldKeysStepWithinTheirLimits) {
  // "+" and "-" step by one, while the brackets jump by an amount that depends on the kind: 12 for
  // 0x90 and 0xA0, 10 for the other single-byte values, 100 for the Wheel and 15 for a duration. A
  // jump that does not fit is dropped, not shortened: 118 plus 10 exceeds 127, so 118 stays. Kinds
  // wrap around, and 0xF0 carries no channel, so 0x93 becomes 0xF0 and a step up from there gives
  // 0x90.
  const StepCase cases[] = {
      {MakeEvent(0, 0x90, 60, 64, 100), EF_TRACK, "+", EC_NOTHING, MakeEvent(0, 0x90, 60, 64, 100)},
      {MakeEvent(0, 0x9F, 60), EF_CHANNEL, "+", EC_NOTHING, MakeEvent(0, 0x9F, 60)},
      {MakeEvent(0, 0x90, 60), EF_CHANNEL, "-", EC_NOTHING, MakeEvent(0, 0x90, 60)},
      {MakeEvent(0, 0x90, 60), EF_CHANNEL, "++-+", EC_CHANGED, MakeEvent(0, 0x92, 60)},
      {MakeEvent(0, 0xF0, 3), EF_CHANNEL, "+", EC_REFUSED, MakeEvent(0, 0xF0, 3)},
      {MakeEvent(0, 0x93, 60), EF_KIND, "-", EC_CHANGED, MakeEvent(0, 0xF0, 60)},
      {MakeEvent(0, 0xF0, 60), EF_KIND, "+", EC_CHANGED, MakeEvent(0, 0x90, 60)},
      {MakeEvent(0, 0x93, 60), EF_KIND, "++", EC_CHANGED, MakeEvent(0, 0xB3, 60)},
      {MakeEvent(0, 0x90, 119), EF_VALUE1, "+", EC_NOTHING, MakeEvent(0, 0x90, 119)},
      {MakeEvent(0, 0x90, 106), EF_VALUE1, "]", EC_CHANGED, MakeEvent(0, 0x90, 118)},
      {MakeEvent(0, 0x90, 107), EF_VALUE1, "]", EC_NOTHING, MakeEvent(0, 0x90, 107)},
      {MakeEvent(0, 0xA0, 11), EF_VALUE1, "[", EC_NOTHING, MakeEvent(0, 0xA0, 11)},
      {MakeEvent(0, 0xA0, 12), EF_VALUE1, "[-", EC_NOTHING, MakeEvent(0, 0xA0, 0)},
      {MakeEvent(0, 0xB0, 117), EF_VALUE1, "]", EC_CHANGED, MakeEvent(0, 0xB0, 127)},
      {MakeEvent(0, 0xC0, 118), EF_VALUE1, "]", EC_NOTHING, MakeEvent(0, 0xC0, 118)},
      {MakeEvent(0, 0xD0, 10), EF_VALUE1, "[", EC_CHANGED, MakeEvent(0, 0xD0, 0)},
      {MakeEvent(0, 0xF0, 53), EF_VALUE1, "]+", EC_NOTHING, MakeEvent(0, 0xF0, 63)},
      {MakeEvent(0, 0xF0, 54), EF_VALUE1, "]", EC_NOTHING, MakeEvent(0, 0xF0, 54)},
      {MakeEvent(0, 0xF0, 63), EF_VALUE1, "+", EC_NOTHING, MakeEvent(0, 0xF0, 63)},
      // Wheel: 8191 (127, 127) is the top; "[" from -8090 reaches the bottom.
      {MakeEvent(0, 0xE0, 127, 127), EF_VALUE1, "+]", EC_NOTHING, MakeEvent(0, 0xE0, 127, 127)},
      {MakeEvent(0, 0xE0, 102, 0), EF_VALUE1, "[", EC_CHANGED, MakeEvent(0, 0xE0, 2, 0)},
      {MakeEvent(0, 0xE0, 1, 0), EF_VALUE1, "-", EC_NOTHING, MakeEvent(0, 0xE0, 1, 0)},
      {MakeEvent(0, 0x90, 60, 127), EF_VALUE2, "+", EC_NOTHING, MakeEvent(0, 0x90, 60, 127)},
      {MakeEvent(0, 0xB0, 7, 9), EF_VALUE2, "[", EC_NOTHING, MakeEvent(0, 0xB0, 7, 9)},
      {MakeEvent(0, 0x90, 60, 64, 1), EF_DURATION, "-", EC_NOTHING, MakeEvent(0, 0x90, 60, 64, 1)},
      {MakeEvent(0, 0x90, 60, 64, 16), EF_DURATION, "[", EC_CHANGED, MakeEvent(0, 0x90, 60, 64, 1)},
      {MakeEvent(0, 0x90, 60, 64, 65519), EF_DURATION, "]", EC_CHANGED, MakeEvent(0, 0x90, 60, 64, 65534)},
      {MakeEvent(0, 0x90, 60, 64, 65534), EF_DURATION, "]+", EC_CHANGED, MakeEvent(0, 0x90, 60, 64, 65535)},
      // The cursor cannot stand right of a kind's last field.
      {MakeEvent(0, 0xB0, 7, 9), EF_DURATION, "+", EC_CHANGED, MakeEvent(0, 0xB0, 7, 10)},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int{c.before.status} << " field " << c.field << " keys " << c.keys);
    // Each case needs its event to be the first one in track 0. The list is rebuilt afterwards, as
    // the old one described the cleared tracks.
    ClearTrackTable();
    Fill(0, {c.before});
    Build();
    work_changed = false;
    event_view.cursor_column = c.field;
    EventCellResult r = EC_NOTHING;
    bool changed = false;
    for (const char* k = c.keys; *k; ++k) {
      r = Key(*k);
      // r keeps only the last result, so an earlier change is remembered separately; work_changed
      // must stay set even if the final key did nothing.
      changed = changed || r == EC_CHANGED;
    }
    EXPECT_EQ(r, c.last);
    const Event got = At(0, 0);
    EXPECT_EQ(got.status, c.after.status);
    EXPECT_EQ(got.data1, c.after.data1);
    EXPECT_EQ(got.data2, c.after.data2);
    EXPECT_EQ(got.duration, c.after.duration);
    EXPECT_EQ(work_changed, changed) << "only a stored change marks the work";
  }
}

TEST_F(EventCells, TypedValuesOutsideTheRangeOrUnchangedStoreNothing) {
  Fill(0, {MakeEvent(0, 0x90, 60, 64, 10), MakeEvent(10, 0xE0, 0, 64)});
  Build();
  // Channels are typed from 1 to 16 but stored from 0: 17 is out of range, and 16 turns status
  // 0x90 into 0x9F.
  EXPECT_EQ(StoreEventValue(EF_CHANNEL, 17), EC_NOTHING);
  EXPECT_EQ(StoreEventValue(EF_VALUE1, 60), EC_NOTHING);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(StoreEventValue(EF_CHANNEL, 16), EC_CHANGED);
  EXPECT_EQ(At(0, 0).status, 0x9F);
  // A typed duration may be 0, although the "-" key stops at 1.
  EXPECT_EQ(StoreEventValue(EF_DURATION, 0), EC_CHANGED);
  EXPECT_EQ(At(0, 0).duration, 0);
  StepEventForward();
  EXPECT_EQ(StoreEventValue(EF_VALUE1, -8192), EC_NOTHING);
  EXPECT_EQ(StoreEventValue(EF_VALUE1, 8191), EC_CHANGED);
  // The Wheel is stored with an offset of 8192, so 8191 becomes 16383, with both 7-bit halves
  // full.
  EXPECT_EQ(Pack14(At(0, 1).data1, At(0, 1).data2), 16383);
  EXPECT_EQ(StoreEventValue(EF_VALUE2, 5), EC_NOTHING) << "a Wheel has no second value";
}

TEST_F(EventCells, NextBeatMovesTheEventAndReSortsIt) {
  Fill(0, {MakeEvent(10, 0x90, 1), MakeEvent(60, 0x90, 2), MakeEvent(120, 0x90, 3), MakeEvent(200, 0x90, 4)});
  Build();
  event_view.cursor_column = EF_TIME;
  chase_needed = false;
  // The beat is 120 ticks here, so the event at 10 moves to 120 and is sorted in ahead of the one
  // already there. The cursor keeps its place in the list instead of following the event, which is
  // why event 2 at time 60 becomes current.
  EXPECT_EQ(Key(']'), EC_MOVED);
  EXPECT_EQ(At(0, 0).data1, 2);
  EXPECT_EQ(At(0, 1).data1, 1) << "before the event already at the next beat";
  EXPECT_EQ(At(0, 1).time(), 120u);
  EXPECT_EQ(At(0, 2).data1, 3);
  EXPECT_EQ(now, 60u) << "Now goes to the event now at the old place";
  EXPECT_EQ(CurrentEvent()->data1, 2);
  EXPECT_TRUE(chase_needed);
  // "[" back to the beat start, "-" and "+" by a tick, not below 0.
  SeekEventTime(200);
  EXPECT_EQ(Key('['), EC_MOVED);
  EXPECT_EQ(At(0, 3).time(), 120u);
  // The moved event was the last one, so the song end has to come down from 200 with it.
  EXPECT_EQ(song_end, 120u);
  SeekEventTime(0);
  EXPECT_EQ(Key('['), EC_MOVED);
  EXPECT_EQ(At(0, 0).time(), 0u);
  EXPECT_EQ(Key('-'), EC_NOTHING);
  EXPECT_EQ(Key('+'), EC_MOVED);
  // The value has 25 bits set; what is stored is TIME_MASK, and the event sorts to the end of the
  // track.
  EXPECT_EQ(StoreEventTime(0x1FFFFFF), EC_MOVED) << "times keep to 24 bits";
  EXPECT_EQ(At(0, 3).time(), TIME_MASK);
}

TEST_F(EventCells, InsertDeleteAndReinsertKeepTheWalkOnTheChangedPlace) {
  Fill(0, {MakeEvent(0, 0x90, 1), MakeEvent(100, 0x90, 2)});
  Fill(2, {MakeEvent(100, 0x90, 20)});
  SetTrackSelected(2, true);
  Build();
  EXPECT_EQ(ReinsertDeletedEvent(), -2) << "nothing deleted yet";
  StepEventForward();  // track 1's event at 100
  ASSERT_EQ(DeleteEventAtCursor(), 1);
  int t = -1;
  // Deleting from track 0 leaves the cursor at the same ordinal in the merged list, which now
  // belongs to track 2.
  EXPECT_EQ(CurrentEvent(&t)->data1, 20) << "the cursor moves to what followed in the list";
  EXPECT_EQ(t, 2);
  EXPECT_EQ(EventOrdinal(), 1u);
  EXPECT_EQ(ListedEventCount(), 2u);
  ASSERT_EQ(InsertEventAtCursor(), 1);
  // The insert goes to the track of the event under the cursor, not to the current track.
  EXPECT_EQ(Count(2), 2);
  EXPECT_EQ(CurrentEvent(&t)->data1, 20);
  EXPECT_TRUE(work_changed);
  // "." puts the deleted event into the cursor's track at Now, twice.
  now = 50;
  ASSERT_EQ(ReinsertDeletedEvent(), 1);
  ASSERT_EQ(ReinsertDeletedEvent(), 1);
  ASSERT_EQ(Count(2), 4);
  EXPECT_EQ(At(2, 0).time(), 50u);
  EXPECT_EQ(At(2, 1).data1, 2);
  EXPECT_EQ(CurrentEvent(&t)->time(), 50u);
  // Only the event at time 0 comes before the cursor, so it stands on the first of the two events
  // at 50.
  EXPECT_EQ(EventOrdinal(), 1u);
  // On EndAll Del does nothing and Ins makes a note at Now, one beat long.
  SeekEventTime(TIME_MASK + 1);
  EXPECT_EQ(DeleteEventAtCursor(), 0);
  now = 480;
  ASSERT_EQ(InsertEventAtCursor(), 1);
  const Event n = At(2, 4);
  EXPECT_EQ(n.time(), 480u);
  EXPECT_EQ(n.status, 0x90);
  EXPECT_EQ(n.data1, 60);
  EXPECT_EQ(n.data2, 64);
  EXPECT_EQ(n.duration, 119);
  EXPECT_EQ(song_end, 480u);
  EXPECT_EQ(CurrentEvent(&t)->time(), 480u);
}

TEST_F(EventCells, AnInsertWithoutMemoryChangesNothing) {
  Fill(0, {MakeEvent(0, 0x90, 1), MakeEvent(0, 0x90, 2)});  // one full paragraph
  Build();
  std::vector<Handle> hog;
  // Takes blocks from 64 KB down to 16 bytes, using up each size before halving it, until not even
  // a 16-byte block is left. The track's block is full, so the insert cannot succeed without more
  // memory.
  for (uint32_t size = 1u << 16; size >= 16; size /= 2)
    for (Handle h; (h = AllocHandle(size)) != NULL_HANDLE;) hog.push_back(h);
  // These are EXPECT checks so that a failure still reaches the loop that frees the blocks.
  EXPECT_EQ(InsertEventAtCursor(), -1);
  EXPECT_EQ(Count(0), 2);
  EXPECT_FALSE(work_changed);
  for (Handle h : hog) FreeHandle(h);
}

TEST_F(EventCells, FollowingNowStepsNearAndJumpsFarUnlessFrozen) {
  for (uint32_t i = 0; i < 30; ++i) Fill(0, {MakeEvent(i * 100, 0xD0, static_cast<uint8_t>(i))});
  Build();
  EventViewChange ch;
  // The cursor is at time 0. One call moves it a single row, to 100 and not all the way to 200,
  // and Now itself must stay where it is.
  now = 200;
  EXPECT_EQ(FollowNowStep(false, &ch) & EV_DRAW_ROWS, EV_DRAW_ROWS) << "200 ticks behind: one row";
  EXPECT_EQ(CurrentEvent()->time(), 100u);
  EXPECT_EQ(event_view.cursor_row, 1);
  EXPECT_EQ(now, 200u);
  now = 800;
  EXPECT_EQ(FollowNowStep(true, &ch), 0u) << "Scroll Lock freezes the list";
  EXPECT_EQ(CurrentEvent()->time(), 100u);
  // At 700 ticks behind, the list jumps straight to the event at 800 and puts it on the top row.
  // The tests fix only that 200 still steps and 700 jumps.
  EXPECT_EQ(FollowNowStep(false, &ch) & EV_DRAW_ALL, EV_DRAW_ALL) << "700 ticks behind: jump";
  EXPECT_EQ(CurrentEvent()->time(), 800u);
  EXPECT_EQ(event_view.cursor_row, 0);
  EXPECT_EQ(FollowNowStep(false, &ch), 0u) << "at Now: nothing to do";
}

}  // namespace
}  // namespace quav
