// The event filter (matching, ranges, mapping), Search and Search Again over
// the selected tracks, Interpolate through its two dialogs, and Edit / Undo
// with its too-big question, on small hand-made songs and the fake terminal.
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_view.h"
#include "edit/search.h"
#include "edit/undo_cmd.h"
#include "platform/progstate.h"
#include "song/clipboard.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/pulldown.h"

namespace quav {
namespace {

using SearchTest = EditTest;

// The bounds are inclusive and may come in either order: {100, 20} accepts 50 just as {20, 100}
// would. Invert turns the answer round after that, so {100, 20, 1} accepts 19 and 101 but refuses
// 60, and an inverted single-value range {5, 5, 1} refuses exactly 5.
TEST(EventFilterTest, RangesAcceptEitherOrderAndInvert) {
  struct Case {
    RangeSpec r;
    uint16_t v;
    bool in;
  } cases[] = {
      {{20, 100, 0}, 20, true},   {{20, 100, 0}, 100, true},  {{20, 100, 0}, 19, false},
      {{100, 20, 0}, 50, true},   {{100, 20, 0}, 101, false}, {{100, 20, 1}, 19, true},
      {{100, 20, 1}, 101, true},  {{100, 20, 1}, 60, false},  {{0, 65535, 0}, 65535, true},
      {{5, 5, 0}, 5, true},       {{5, 5, 1}, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InRange(c.v, c.r), c.in) << c.r.min << ".." << c.r.max << " not " << c.r.invert << " v " << c.v;
  }
}

// MapRange carries v from the line c..d onto e..f, giving e + (v - c) * (f - e) / (d - c). For 100
// in 0..127 onto 0..63 that is 6300 / 127 = 49.6, cut to 49. When c equals d the division is
// impossible and the result is e. The value is not clamped: 10 in 20..30 onto 0..100 gives -100,
// which wraps to 65436 in 16 bits.
TEST(EventFilterTest, MapRangeFollowsTheLineAndTruncatesTowardZero) {
  struct Case {
    uint16_t v, c, d, e, f, out;
  } cases[] = {
      {100, 0, 127, 0, 63, 49},       // halves, truncating
      {127, 0, 127, 0, 63, 63},
      {3, 0, 127, 64, 64, 64},        // e = f
      {3, 9, 9, 20, 40, 20},          // c = d
      {0, 0, 127, 127, 0, 127},       // negative slope
      {100, 0, 127, 127, 0, 27},
      {10, 20, 30, 0, 100, static_cast<uint16_t>(-100)},  // extrapolated below, cut to 16 bits
      {65535, 0, 65535, 0, 65535, 65535},                 // wide ranges do not overflow
      {5, 10, 0, 0, 100, 50},         // source range given high to low
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapRange(c.v, c.c, c.d, c.e, c.f), c.out) << c.v << " in " << c.c << ".." << c.d << " onto " << c.e
                                                       << ".." << c.f;
  }
}

// The table follows the order of the FILTER_ range indexes, so reordering those breaks it. Two
// units are easy to confuse: channels are stored from 0 (0 to 15), beats from 1. The duration
// minimum of 1 is what makes a fresh filter refuse zero-length notes, and the key maximum of 108
// makes it refuse keys 109 to 127.
TEST(EventFilterTest, DefaultsAreThoseOfAFreshFilter) {
  EventFilter f;
  ResetEventFilter(f);
  EXPECT_EQ(f.kinds, 0xFF);
  const uint16_t expect[FILTER_RANGE_COUNT][2] = {{0, 108}, {0, 127}, {1, 65535}, {0, 108}, {0, 127},
                                                   {0, 127}, {0, 127}, {0, 127},  {0, 127}, {0, 16384},
                                                   {0, 15},  {1, 99},  {0, 479}};
  for (int i = 0; i < FILTER_RANGE_COUNT; ++i) {
    EXPECT_EQ(f.ranges[i].min, expect[i][0]) << i;
    EXPECT_EQ(f.ranges[i].max, expect[i][1]) << i;
    EXPECT_EQ(f.ranges[i].invert, 0) << i;
  }
}

// Matching by beat and tick needs the meter map that the fixture creates, so these cases cannot be
// plain TESTs like the ones above.
class MatchTest : public SearchTest {};

// Each case starts from a fresh filter and alters one thing, so a failure points at a single rule.
// In an any-octave range the minimum holds a flag plus a pitch class, and the key is compared
// modulo 12: 121 % 12 = 1 passes for C#, 62 % 12 = 2 does not. Wheel values join both data bytes,
// low seven bits first, so 0x7F, 0x7F is 16383 and 0, 0x40 is 8192. Tick 610 lies 130 past the
// second measure's start: with 120 ticks to a beat, that is beat 2, tick 10.
TEST_F(MatchTest, EveryKindAgainstItsRanges) {
  using Change = std::function<void(EventFilter&)>;
  const Change none = [](EventFilter&) {};
  struct Case {
    const char* what;
    Event e;
    Change change;
    bool passes;
  } cases[] = {
      {"fresh filter, key 108", Note(0, 108), none, true},
      {"fresh filter, key 109", Note(0, 109), none, false},
      {"zero-length note", Note(0, 60, 100, 0), none, false},
      {"notes off", Note(0, 60), [](EventFilter& f) { f.kinds &= ~PASS_NOTE; }, false},
      {"velocity range swapped", Note(0, 60, 50),
       [](EventFilter& f) { f.ranges[FILTER_NOTE_VEL] = {100, 20, 0}; }, true},
      {"velocity range inverted", Note(0, 60, 50),
       [](EventFilter& f) { f.ranges[FILTER_NOTE_VEL] = {100, 20, 1}; }, false},
      {"velocity below inverted range", Note(0, 60, 10),
       [](EventFilter& f) { f.ranges[FILTER_NOTE_VEL] = {100, 20, 1}; }, true},
      {"any-octave C# ignores max and Not", Note(0, 121),
       [](EventFilter& f) { f.ranges[FILTER_NOTE_KEY] = {FILTER_ANY_OCTAVE | 1, 0, 1}; }, true},
      {"any-octave C# refuses D", Note(0, 62),
       [](EventFilter& f) { f.ranges[FILTER_NOTE_KEY] = {FILTER_ANY_OCTAVE | 1, 127, 0}; }, false},
      {"duration", Note(0, 60, 100, 500), [](EventFilter& f) { f.ranges[FILTER_NOTE_DUR] = {1, 480, 0}; }, false},
      {"keyaft key", MakeEvent(0, 0xA0, 110, 5), none, false},
      {"keyaft value", MakeEvent(0, 0xA0, 60, 5),
       [](EventFilter& f) { f.ranges[FILTER_KEYAFT_VAL] = {6, 127, 0}; }, false},
      {"keyaft any-octave", MakeEvent(0, 0xA0, 110, 5),
       [](EventFilter& f) { f.ranges[FILTER_KEYAFT_KEY] = {FILTER_ANY_OCTAVE | 2, 0, 0}; }, true},
      {"controller number", MakeEvent(0, 0xB0, 7, 100),
       [](EventFilter& f) { f.ranges[FILTER_CONTROL_NUM] = {1, 1, 0}; }, false},
      {"controller value", MakeEvent(0, 0xB0, 7, 100),
       [](EventFilter& f) { f.ranges[FILTER_CONTROL_VAL] = {90, 110, 0}; }, true},
      {"controllers off", MakeEvent(0, 0xB0, 7, 100), [](EventFilter& f) { f.kinds = PASS_NOTE; }, false},
      {"patch", MakeEvent(0, 0xC0, 5), [](EventFilter& f) { f.ranges[FILTER_PATCH_NUM] = {6, 9, 0}; }, false},
      {"chnaft", MakeEvent(0, 0xD0, 5), [](EventFilter& f) { f.ranges[FILTER_CHNAFT_AMT] = {0, 5, 0}; }, true},
      {"chnaft off", MakeEvent(0, 0xD0, 5), [](EventFilter& f) { f.kinds &= ~PASS_CHNAFT; }, false},
      {"wheel 14 bits", MakeEvent(0, 0xE0, 0x7F, 0x7F),
       [](EventFilter& f) { f.ranges[FILTER_WHEEL_VAL] = {16383, 16383, 0}; }, true},
      {"wheel centre refused", MakeEvent(0, 0xE0, 0, 0x40),
       [](EventFilter& f) { f.ranges[FILTER_WHEEL_VAL] = {0, 8191, 0}; }, false},
      {"sysex passes every kind test", MakeEvent(0, 0xF0, 3), [](EventFilter& f) { f.kinds = 0; }, true},
      {"channel", Note(0, 60, 100, 60, 9), [](EventFilter& f) { f.ranges[FILTER_CHANNEL] = {0, 8, 0}; }, false},
      {"channel inverted", Note(0, 60, 100, 60, 9),
       [](EventFilter& f) { f.ranges[FILTER_CHANNEL] = {0, 8, 1}; }, true},
      {"channel before kind", MakeEvent(0, 0xF3), [](EventFilter& f) { f.ranges[FILTER_CHANNEL] = {0, 2, 0}; },
       false},
      // 4/4: tick 600 is measure 2, beat 2, tick 0.
      {"beat", Note(600, 60), [](EventFilter& f) { f.ranges[FILTER_BEAT] = {3, 3, 0}; }, false},
      {"beat 2 of measure 2", Note(480 + 130, 60), [](EventFilter& f) { f.ranges[FILTER_BEAT] = {2, 2, 0}; },
       true},
      {"tick within the beat", Note(480 + 130, 60), [](EventFilter& f) { f.ranges[FILTER_TICK] = {10, 10, 0}; },
       true},
      {"tick refused", Note(480 + 130, 60), [](EventFilter& f) { f.ranges[FILTER_TICK] = {0, 9, 0}; }, false},
      {"beat inverted", Note(0, 60), [](EventFilter& f) { f.ranges[FILTER_BEAT] = {1, 1, 1}; }, false},
  };
  // The filter is rebuilt for every case, so a change made by one case cannot leak into the next.
  for (const Case& c : cases) {
    EventFilter f;
    ResetEventFilter(f);
    c.change(f);
    EXPECT_EQ(EventMatches(c.e, f), c.passes) << c.what;
  }
}

// Tracks: 1 selected (notes at 480 and 960, key 60), 2 selected (key 70 at
// 1200), 3 not selected (key 70 at 600); the current track 5 is empty.
class SearchCommandTest : public SearchTest {
 protected:
  // The empty current track is searched along with the selected ones, as the test that fills track
  // 5 relies on. Leaving it empty here lets the search fall through to tracks 1 and 2. The filter
  // is reset because these tests call SearchEvents directly, without the dialog.
  void SetUp() override {
    SearchTest::SetUp();
    current_track = 5;
    SetTrackSelected(1, true);
    SetTrackSelected(2, true);
    Put(1, {Note(480, 60), Note(960, 60)});
    Put(2, {Note(1200, 70)});
    Put(3, {Note(600, 70)});
    ResetEventFilter(search_filter);
  }
};

// The argument tells Search Again from a first search. From 960, track 1 is searched round to its
// start before track 2 is tried, so the result is 480 and not the later note at 1200.
TEST_F(SearchCommandTest, SearchAgainGoesOnAfterNowAndWrapsWithinTheFirstTrack) {
  EXPECT_TRUE(SearchEvents(false));
  EXPECT_EQ(now, 480u);
  EXPECT_TRUE(SearchEvents(true));
  EXPECT_EQ(now, 960u);
  // Nothing after 960 in track 1: its own wrap-round match wins over track 2.
  EXPECT_TRUE(SearchEvents(true));
  EXPECT_EQ(now, 480u);
  // Moving now to a match also has to ask for a chase.
  EXPECT_TRUE(chase_needed);
}

TEST_F(SearchCommandTest, OnlySelectedTracksAreSearched) {
  search_filter.ranges[FILTER_NOTE_KEY] = {70, 70, 0};
  EXPECT_TRUE(SearchEvents(false));
  EXPECT_EQ(now, 1200u) << "track 3 is not selected";
  // Both notes of track 1 lie before 2000, so the match can come only from going round to the
  // start.
  now = 2000;
  search_filter.ranges[FILTER_NOTE_KEY] = {60, 60, 0};
  EXPECT_TRUE(SearchEvents(false));
  EXPECT_EQ(now, 480u) << "wrapped round";
}

// Search Again must step past one event, not past the whole tick. With keys 61 and 62 both at 300,
// the next match is still at 300; skipping by time alone would jump to 700 and miss the second
// note.
TEST_F(SearchCommandTest, TwoMatchesAtNowStopOnTheSecond) {
  Put(5, {Note(300, 61), Note(300, 62), Note(700, 63)});
  now = 300;
  search_filter.ranges[FILTER_NOTE_KEY] = {61, 63, 0};
  EXPECT_TRUE(SearchEvents(true));
  EXPECT_EQ(now, 300u);
}

TEST_F(SearchCommandTest, NoMatchLeavesNowAndSaysSo) {
  now = 100;
  search_filter.ranges[FILTER_NOTE_KEY] = {0, 10, 0};
  // The message box waits for a key, so its Enter is queued before the search starts.
  TypeLater("\r");
  EXPECT_FALSE(SearchEvents(false));
  EXPECT_EQ(now, 100u);
  EXPECT_TRUE(AnyShown("No matches found in selected tracks"));
}

// SetUp has just run InitSearch, so the first SearchCommand counts as the first search and
// replaces the narrow 0-10 key range, which would match nothing, with the defaults. The second
// call keeps the 70-70 range set here and finds track 2's note at 1200.
TEST_F(SearchCommandTest, FirstSearchResetsTheCriteriaLaterOnesKeepThem) {
  search_filter.ranges[FILTER_NOTE_KEY] = {0, 10, 0};  // left over from before: forgotten
  term.Type("\r");
  SearchCommand();
  EXPECT_EQ(now, 480u);
  search_filter.ranges[FILTER_NOTE_KEY] = {70, 70, 0};
  now = 0;
  term.Type("\r");
  SearchCommand();
  EXPECT_EQ(now, 1200u);
  EXPECT_EQ(search_filter.ranges[FILTER_NOTE_KEY].min, 70);
  TypeLater(keys::ESC);
  now = 0;
  SearchCommand();
  EXPECT_EQ(now, 0u) << "Cancel searches nothing";
}

// Interpolate works on the current track 0 and the selected track 2, from tick 100 to tick 1000
// with both ends included.
class InterpolateTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    SetTrackSelected(2, true);
    from_time = 100;
    thru_time = 1000;
  }
};

// Velocities run from the search range 0-127 onto 64-100, truncating: 32 gives 64 + 32 * 36 / 127
// = 73, 64 gives 82 and 10 gives 66. The notes at 50 and 1001 sit just outside the time range and
// keep their values, while those at exactly 100 and 1000 change.
TEST_F(InterpolateTest, VelocitiesOntoANarrowerRange) {
  Put(0, {Note(50, 60, 0), Note(100, 60, 0), Note(200, 60, 32), Note(300, 60, 64), Note(1000, 60, 127),
          Note(1001, 60, 127)});
  Put(2, {Note(500, 60, 10)});
  Put(3, {Note(500, 60, 10)});  // not selected
  term.Type("\r");                      // search: everything
  // The dialog opens on the Note box; five tabs pass Key's Not, Min and Max and Vel's Not to reach
  // Vel's Min.
  term.Type("\t\t\t\t\t64\t100\r");      // replacement velocities 64-100
  InterpolateCommand();
  const std::vector<int> expect = {0, 64, 73, 82, 100, 127};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(0, i).data2, expect[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(At(2, 0).data2, 66);
  EXPECT_EQ(At(3, 0).data2, 10);
  EXPECT_EQ(At(0, 1).data1, 60) << "keys mapped onto the same range stay";
  EXPECT_EQ(At(0, 1).duration, 60);
  EXPECT_TRUE(work_changed);
  EXPECT_STREQ(undo_name, "Interpolate");

  UndoCommand();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(0, i).data2, (std::vector<int>{0, 0, 32, 64, 127, 127})[static_cast<size_t>(i)]);
  EXPECT_EQ(At(2, 0).data2, 10);
  // Undo exchanges the tracks with the saved copy, so calling it twice brings the edited
  // velocities back.
  UndoCommand();
  EXPECT_EQ(At(0, 3).data2, 82) << "the second Undo redoes";
}

// Keys 48, 60 and 72 move up by 12, as both ranges span 24. Key 80 fails the search and so keeps
// its channel too. A one-value replacement range sends every channel to the same place: 5 on
// screen is 4 in the status byte, so 0xB3 becomes 0xB4. The 0xF0 event passes the filter, but its
// low four bits must stay untouched.
TEST_F(InterpolateTest, KeysAndChannelOfEveryKindButSystemExclusive) {
  Put(0, {Note(100, 48, 90, 60, 0), Note(200, 60, 90, 60, 1), Note(300, 72, 90, 60, 2), Note(400, 80, 90, 60, 0),
          MakeEvent(500, 0xB3, 7, 100), MakeEvent(600, 0xF0, 2, 0)});
  term.Type("\t\t48\t72\r");                   // search keys 48-72
  // Escape followed by y is the shortcut to the channel's Min field, saving the tabs through all
  // the fields between.
  term.Type("\t\t60\t84\x1by" "5\t5\r");      // keys 60-84, channel 5-5
  InterpolateCommand();
  struct Expect {
    uint8_t status, data1;
  } expect[] = {{0x94, 60}, {0x94, 72}, {0x94, 84}, {0x90, 80}, {0xB4, 7}, {0xF0, 2}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(At(0, i).status, expect[i].status) << i;
    EXPECT_EQ(At(0, i).data1, expect[i].data1) << i;
  }
  EXPECT_EQ(At(0, 4).data2, 100);
}

// The octave comes from the old key and the pitch class from the replacement: 71 lies in the
// octave starting at 60, so E gives 64. InterpolateEvent does not test the match itself, which is
// why key 127 is changed here although the default search range ends at 108.
TEST_F(InterpolateTest, AnyOctaveReplacementKeepsTheOctave) {
  ResetEventFilter(search_filter);
  ResetEventFilter(replace_filter);
  replace_filter.ranges[FILTER_NOTE_KEY].min = FILTER_ANY_OCTAVE | 4;  // E in any octave
  struct Case {
    uint8_t key, out;
  } cases[] = {{60, 64}, {71, 64}, {0, 4}, {127, 124}};
  for (const Case& c : cases) {
    Event e = Note(0, c.key);
    InterpolateEvent(e);
    EXPECT_EQ(e.data1, c.out) << int{c.key};
  }
  // Key 122 lies in the octave from 120, where B would be 131. That does not fit a MIDI key, so 12
  // is taken off to give 119.
  replace_filter.ranges[FILTER_NOTE_KEY].min = FILTER_ANY_OCTAVE | 11;  // B: above G in the top octave
  Event top = Note(0, 122);
  InterpolateEvent(top);
  EXPECT_EQ(top.data1, 119) << "an octave down rather than past key 127";
}

// The keystrokes must follow the order of the boxes: search, replacement, search again,
// replacement again. The second search box is accepted untouched, so the minimum of 40 checked at
// the end shows that the way back did not reset it.
TEST_F(InterpolateTest, CancelInTheSecondBoxReturnsToTheFirst) {
  Put(0, {Note(200, 60, 50)});
  term.Type("\t\t\t\t\t40\r");  // search velocities 40-127
  TypeLater(keys::ESC);         // the replacement box: back to the search box
  term.Type("\r");              // the search box again, as it was left
  term.Type("\t\t\t\t\t1\t1\r");  // replacement velocities 1-1
  InterpolateCommand();
  EXPECT_EQ(search_filter.ranges[FILTER_NOTE_VEL].min, 40);
  EXPECT_EQ(At(0, 0).data2, 1);
}

TEST_F(InterpolateTest, CancelInTheFirstBoxChangesNothing) {
  Put(0, {Note(200, 60, 50)});
  TypeLater(keys::ESC);
  InterpolateCommand();
  EXPECT_EQ(At(0, 0).data2, 50);
  EXPECT_FALSE(work_changed);
  // The saved copy must not be made before both boxes are accepted, or a cancelled command would
  // leave something to undo.
  EXPECT_FALSE(UndoAvailable());
}

TEST_F(InterpolateTest, NothingToUndoIsReported) {
  TypeLater("\r");
  UndoCommand();
  EXPECT_TRUE(AnyShown("Nothing to Undo!"));
  EXPECT_FALSE(work_changed);
}

// When the copy for undo cannot be made, the user decides. No must leave the events and
// work_changed alone; Yes must carry out the edit with nothing left to undo. The same song serves
// both answers, since the first changes nothing.
TEST_F(InterpolateTest, TooBigToUndoAnsweredNoAndYes) {
  // 20000 events (160 000 bytes) leave no room for their copy in this heap.
  Stream& s = tracks[0].stream;
  Event* e = AllocStream(s, 20000);
  ASSERT_NE(e, nullptr);
  // The block is filled directly instead of through Put. Equal times keep the stream in order, and
  // tick 200 puts every event inside the range being edited.
  for (uint16_t i = 0; i < 20000; ++i) e[i] = Note(200, 60, 50);
  term.Type("\r\t\t\t\t\t1\t1\r");
  term.Type("n", 2000);  // after the beep
  InterpolateCommand();
  EXPECT_EQ(At(0, 0).data2, 50);
  EXPECT_FALSE(work_changed);
  EXPECT_TRUE(AnyShown("Operation is too big to Undo later -- do it anyway?"));

  term.Type("\r\t\t\t\t\t1\t1\r");
  term.Type("\r", 2000);  // Yes is the default
  InterpolateCommand();
  // Looking at the last event shows that the edit ran through the whole stream.
  EXPECT_EQ(At(0, 19999).data2, 1);
  EXPECT_FALSE(UndoAvailable());
}

// The picture pins what the dialog shows for a fresh filter, including the values it converts:
// channels 0-15 appear as 1-16 and the wheel's 0-16384 as -8192 to 8192.
TEST_F(SearchTest, FilterDialogLayout) {
  const std::vector<std::string> expect = {
      "╔══════════════════════╡Please enter search criteria...╞══════════════════════╗",
      "║Pass        │   Not Min    Max    │   Not Min    Max    │   Not Min   Max    ║",
      "║            │      ┌───┐  ┌───┐   │      ┌──────┌──────┐│      ┌─────┌─────┐ ║",
      "║[X] Note    │Key[ ]│  0│  │108│   │Vel[ ]│0     │127   ││Dur[ ]│1    │65535│ ║",
      "║            │      ┌───┐  ┌───┐   │      ┌──────┌──────┐│      └─────└─────┘ ║",
      "║[X] KeyAft  │Key[ ]│  0│  │108│   │Val[ ]│0     │127   │                     ║",
      "║            │      ┌──────┌──────┐│      ┌──────┌──────┐                     ║",
      "║[X] Control │Num[ ]│0     │127   ││Val[ ]│0     │127   │                     ║",
      "║            │      ┌──────┌──────┐│      └──────└──────┘                     ║",
      "║[X] Patch   │Num[ ]│0     │127   │                                           ║",
      "║            │      ┌──────┌──────┐                     ┌──────┐  ┌──────┐    ║",
      "║[X] Z:ChnAft│Amt[ ]│0     │127   │               Y:Chan│1     │  │16    │    ║",
      "║            │      ┌──────┌──────┐                     └──────┘  └──────┘    ║",
      "║[X] Wheel   │Val[ ]│-8192 │8192  │                     ┌──────┐  ┌──────┐    ║",
      "║                   └──────└──────┘               Beat  │1     │  │99    │    ║",
      "║                                                       └──────┘  └──────┘    ║",
      "║                                                       ┌──────┐  ┌──────┐    ║",
      "║                                                 Tick  │0     │  │479   │    ║",
      "║               ┌───────┐    ╔══════╗ ┌────────┐        └──────┘  └──────┘    ║",
      "║               │ Reset │    ║ Okay ║ │ Cancel │                              ║",
      "║               └───────┘    ╚══════╝ └────────┘                              ║",
      "╚═════════════════════════════════════════════════════════════════════════════╝",
  };
  EventFilter f;
  ResetEventFilter(f);
  TypeLater("\r");
  ASSERT_TRUE(EventFilterDialog(f, "Please enter search criteria..."));
  // Without this check, front() on an empty list would be undefined behaviour.
  ASSERT_FALSE(snapshots.empty());
  std::vector<std::string> shown;
  for (int r = 0; r < 22; ++r) {
    std::string row = snapshots.front().rows[static_cast<size_t>(r)];
    // Trailing blanks are cut so that rows compare with the box alone. On an entirely blank row
    // find_last_not_of returns npos, and npos + 1 wraps to 0, which empties the string.
    row.erase(row.find_last_not_of(' ') + 1);
    shown.push_back(row);
  }
  EXPECT_EQ(shown, expect);
}

// The wheel is shown relative to its centre, so -100 is stored as 8192 - 100 = 8092. The channel
// is shown one higher than stored, so typing 3 stores 2, while the untouched maximum, shown as 4,
// goes back to 3. Bit 0x80 has no check box and must survive the round trip.
TEST_F(SearchTest, FilterDialogConvertsWheelAndChannelAndKeepsUnshownKindBits) {
  EventFilter f;
  ResetEventFilter(f);
  f.kinds = 0x80 | PASS_NOTE;
  f.ranges[FILTER_CHANNEL] = {3, 3, 0};  // shown as 4
  // Escape and w toggles the Wheel box and leaves the focus there; two tabs then pass Not and
  // reach Min.
  term.Type("\x1bw\t\t-100\t");  // Wheel passes; its Min -100
  term.Type("\x1by" "3\r");       // channel Min 3
  ASSERT_TRUE(EventFilterDialog(f, "Filter"));
  EXPECT_EQ(f.kinds, 0x80 | PASS_NOTE | PASS_WHEEL);
  EXPECT_EQ(f.ranges[FILTER_WHEEL_VAL].min, 8192 - 100);
  EXPECT_EQ(f.ranges[FILTER_WHEEL_VAL].max, 16384);
  EXPECT_EQ(f.ranges[FILTER_CHANNEL].min, 2);
  EXPECT_EQ(f.ranges[FILTER_CHANNEL].max, 3);

  // Reset gives the defaults in the open dialog; Cancel keeps the record.
  const EventFilter before = f;
  // The dialog edits its own values and writes the record just on Okay, so a Reset followed by
  // Cancel must leave f byte for byte as it was.
  term.Type("\x1br");
  TypeLater(keys::ESC);
  EXPECT_FALSE(EventFilterDialog(f, "Filter"));
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
  term.Type("\x1br\r");
  ASSERT_TRUE(EventFilterDialog(f, "Filter"));
  EventFilter defaults;
  ResetEventFilter(defaults);
  // Reset sets the six shown bits (0x3F) and leaves the other two alone: 0x80 was set before and
  // stays set, 0x40 was clear and stays clear, so the result is 0xBF and not the 0xFF of a fresh
  // filter.
  defaults.kinds = 0x80 | 0x3F;  // the bits the dialog does not show stay as they were
  EXPECT_EQ(std::memcmp(&f, &defaults, sizeof f), 0);
}

}  // namespace
}  // namespace quav
