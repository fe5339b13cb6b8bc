// The event transforms: each rule on its worked examples, the transforms on
// small hand-made tracks (region edges, the filter, re-sorting, undo), and
// the commands through their dialogs on the fake terminal.
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/transform.h"
#include "edit/undo_cmd.h"
#include "song/status_hook.h"

namespace quav {
namespace {

using TransformTest = EditTest;

// Returns a copy, so a list taken before a transform stays valid when the track's stream is
// changed or replaced. A track without events gives an empty list.
std::vector<Event> Events(int t) {
  const Stream& s = tracks[static_cast<size_t>(t)].stream;
  const Event* ev = StreamEvents(s);
  return ev ? std::vector<Event>(ev, ev + s.count) : std::vector<Event>{};
}
// Times in stored order, not sorted here, so comparing them also checks that the transform left
// the track in time order.
std::vector<uint32_t> Times(int t) {
  std::vector<uint32_t> out;
  for (const Event& e : Events(t)) out.push_back(e.time());
  return out;
}
// Compares every byte of the events, so order, status, data and duration all count. The empty case
// is answered first because memcmp must not be given the null pointers an empty vector may return.
bool Same(const std::vector<Event>& a, const std::vector<Event>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Event)) == 0);
}
// The channel counts from 0 and goes into the low four bits of the status: ch 3 gives 0xB3, which
// a musician calls channel 4.
Event Control(uint32_t t, uint8_t number, uint8_t value, uint8_t ch = 0) {
  return MakeEvent(t, static_cast<uint8_t>(KIND_CONTROL | ch), number, value);
}

TEST_F(TransformTest, QuantizeRules) {
  struct Case {
    uint32_t in, r, out;
  } times[] = {{59, 120, 0}, {60, 120, 120}, {61, 120, 120}, {479, 480, 480}, {7, 15, 0}, {8, 15, 15},
               {0xFFFFF0, 480, 0xFFFFFF}};  // the next multiple lies past the last time an event holds
  // Times go to the nearest multiple and a tie goes up: 60 of 120 becomes 120, while 7 of 15 stays
  // nearer to 0. The last case is a tie as well: 0xFFFFF0 lies 240 past a multiple of 480, and the
  // one above is held at 0xFFFFFF.
  for (const Case& c : times) EXPECT_EQ(QuantizedTime(c.in, c.r), c.out) << c.in << " to " << c.r;
  struct Dur {
    uint16_t in;
    uint32_t r;
    uint16_t out;
  } durations[] = {{100, 120, 119}, {179, 120, 119}, {180, 120, 239}, {0, 120, 119}, {65535, 480, 65535}};  // the nearer multiple lies past the longest duration
  // A duration becomes a multiple of the step less one tick, so that a note ends just before the
  // next grid line: 179 is nearer to 120 and gives 119, 180 ties upward to 240 and gives 239. Zero
  // still gets one whole step, 119. For 65535 the nearest multiple of 480 is 65760, so the result
  // is held at 65535.
  for (const Dur& c : durations) EXPECT_EQ(QuantizedDuration(c.in, c.r), c.out) << c.in << " to " << c.r;
}

// With 480 ticks in measure 1 and 360 in measure 2, the measures start at 0, 480 and 840. A slide
// by measures therefore has no fixed length in ticks; the delta depends on where it starts.
TEST_F(TransformTest, SlideDeltaByMeasuresKeepsBeatAndTickWhateverTheMeters) {
  ASSERT_TRUE(InsertMeterChange(2, 3, 2));  // 3/4 in measure 2 only
  ASSERT_TRUE(InsertMeterChange(3, 4, 2));
  const uint32_t from = MusicalToTick(2, 3, 10);
  EXPECT_EQ(from, 480u + 240 + 10);
  EXPECT_EQ(from + SlideDelta(from, 1, true), MusicalToTick(3, 3, 10));
  // From tick 730, which is 250 into measure 2, to 1090, which is 250 into measure 3: the length
  // of the 3/4 measure.
  EXPECT_EQ(SlideDelta(from, 1, true), 360);
  // Five measures back would lie before the song, so the target is held at measure 1 with beat and
  // tick kept: tick 250, a delta of -480.
  EXPECT_EQ(from + SlideDelta(from, -5, true), MusicalToTick(1, 3, 10)) << "measure 1 at least";
  EXPECT_EQ(SlideDelta(500, -1000, false), -500) << "never before the song start";
  EXPECT_EQ(SlideDelta(500, 32767, false), 32767);
}

TEST_F(TransformTest, VelocityTransposeLengthAndRetrogradeRules) {
  // Linear between the two ends: 240 is half of 480, so 20 + 80 / 2 = 60. The end may be the lower
  // value, which makes the ramp fall.
  EXPECT_EQ(ScaledVelocity(240, 0, 480, 20, 100), 60);
  EXPECT_EQ(ScaledVelocity(480, 0, 480, 20, 100), 100);
  EXPECT_EQ(ScaledVelocity(0, 0, 480, 100, 20), 100);
  // From equals Thru here, so the position has no span to be divided by; the result is the mean of
  // 20 and 100.
  EXPECT_EQ(ScaledVelocity(300, 300, 300, 20, 100), 60) << "a region of one tick takes the middle";
  EXPECT_EQ(ScaledVelocity(0xFFFFFF, 0, 0xFFFFFF, 0, 127), 127) << "long regions do not overflow";

  // The amount is in half steps when harmonic is false and in scale degrees of the tonic's major
  // scale when it is true. Two degrees up from 60 in C passes D and reaches E, 64; two up from 64
  // reaches G, 67.
  struct Key {
    uint8_t key;
    int amount;
    bool harmonic;
    int tonic;
    uint8_t out;
  } keys[] = {
      {60, 2, true, 0, 64},   {64, 2, true, 0, 67},   {71, 2, true, 0, 74},  {60, -1, true, 0, 59},
      {65, -1, true, 0, 64},  {61, 1, true, 0, 63},   // off the scale: 2 up
      {67, 1, true, 7, 69},   {71, 1, true, 7, 72},   // in G: B to C is a half step
      {120, 12, false, 0, 108}, {5, -7, false, 0, 10}, {60, -5, false, 0, 55},
      {2, -3, true, 0, 9},    // below key 0 part-way: the steps go on by pitch class, then the fold
      {127, 1, true, 0, 117},  // G9 + a degree is 129: folded into 108-119
  };
  // Results outside 0-127 keep their pitch class but move to the outermost octave. 120 + 12 is
  // 132, which goes to 108 and not to 120; 5 - 7 is -2, which goes to 10. Three degrees down from
  // key 2 pass 0 and -1 to -3, which becomes 9.
  for (const Key& k : keys) {
    EXPECT_EQ(TransposedKey(k.key, k.amount, k.harmonic, k.tonic), k.out)
        << int{k.key} << (k.amount > 0 ? " +" : " ") << k.amount << (k.harmonic ? " harmonic" : "");
  }

  // Only the distance from the region's start is scaled: 1200 is 240 past 960, half of that is
  // 120, hence 1080.
  EXPECT_EQ(LengthenedTime(1200, 960, 0.5), 1080u);
  // Half of 101 is 50.5, which rounds up.
  EXPECT_EQ(LengthenedDuration(101, 0.5), 51);
  EXPECT_EQ(LengthenedTime(0xF00000, 0, 2.0), 0xFFFFFFu) << "held at the last time, not wrapped";
  EXPECT_EQ(LengthenedDuration(40000, 2.0), 65535) << "held at the longest duration";
  // The time is mirrored inside the region, From + Thru - time, so the two ends change places and
  // 100 becomes 380.
  EXPECT_EQ(RetrogradeTime(0, 0, 480), 480u);
  EXPECT_EQ(RetrogradeTime(100, 0, 480), 380u);
  EXPECT_EQ(RetrogradeTime(480, 0, 480), 0u);
}

TEST_F(TransformTest, QuantizeWithoutFilterMovesNotesOnlyAndResorts) {
  // Track 2 is selected and track 3 is not, so the same note at 130 moves to 120 on one and stays
  // on the other. Track 0 is transformed as well.
  SetTrackSelected(2, true);
  Put(0, {Note(59, 60, 100, 100), Control(70, 7, 1), MakeEvent(80, 0xC0, 5), Note(61, 62, 100, 179),
          MakeEvent(90, 0xE0, 0, 64), Note(500, 64, 100, 180)});
  Put(2, {Note(130, 60)});
  Put(3, {Note(130, 60)});  // not selected
  // Put keeps the order given: sort the hand-made track first.
  SortStream(tracks[0].stream);
  // The region ends at 400, so the note at 500 keeps both its time and its duration of 180. The
  // other kinds at 70, 80 and 90 are off the grid too and must not move while no filter is in use.
  ASSERT_TRUE(QuantizeRegion({0, 400, false}, 120, true, true));
  const std::vector<Event> t0 = Events(0);
  std::vector<std::pair<uint32_t, uint8_t>> got;
  for (const Event& e : t0) got.emplace_back(e.time(), e.status);
  const std::vector<std::pair<uint32_t, uint8_t>> expect = {
      {0, 0x90}, {70, 0xB0}, {80, 0xC0}, {90, 0xE0}, {120, 0x90}, {500, 0x90}};
  // The pairs are compared in stored order. The note from 61 lands on 120, behind the events at
  // 70, 80 and 90 that it used to precede, so a transform that did not sort again would fail.
  EXPECT_EQ(got, expect);
  EXPECT_EQ(t0[0].duration, 119);
  EXPECT_EQ(t0[4].duration, 119);
  EXPECT_EQ(t0[5].duration, 180) << "after Thru";
  EXPECT_EQ(Times(2), (std::vector<uint32_t>{120}));
  EXPECT_EQ(Times(3), (std::vector<uint32_t>{130}));
}

TEST_F(TransformTest, TheFilterLimitsATransformToOneKind) {
  Put(0, {Note(100, 60), Control(100, 7, 50), Note(200, 62), Control(200, 10, 60)});
  ResetEventFilter(edit_filter);
  // Starting from a reset filter leaves the kind as the one criterion narrowed here, so only the
  // controllers may move, by 1000 ticks, while the notes at the same times stay.
  edit_filter.kinds = PASS_CONTROL;
  ASSERT_TRUE(SlideRegion({0, 1000, true}, 1000));
  std::vector<std::pair<uint32_t, uint8_t>> got;
  for (const Event& e : Events(0)) got.emplace_back(e.time(), e.status);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint8_t>>{{100, 0x90}, {200, 0x90}, {1100, 0xB0}, {1200, 0xB0}}));
  // With the filter, Quantize also takes other kinds.
  ASSERT_TRUE(QuantizeRegion({0, 2000, true}, 480, true, false));
  // The controllers at 1100 and 1200 go to 960 and 1440, the second being a tie that rounds up.
  // The notes at 100 and 200 are off the 480 grid but do not pass the filter.
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 200, 960, 1440}));
}

TEST_F(TransformTest, SlidePastThruBeforeFromAndPastTheLastTime) {
  Put(0, {Note(100, 1), Note(500, 2), Note(600, 3), Note(900, 4)});
  // The note at 900 lies outside the region and stays, so the moved events have to be merged round
  // it: one lands on the same tick and one behind it.
  ASSERT_TRUE(SlideRegion({400, 650, false}, 400));  // 500, 600 -> 900, 1000: past 900
  std::vector<uint8_t> keys;
  for (const Event& e : Events(0)) keys.push_back(e.data1);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 900, 900, 1000}));
  EXPECT_EQ(keys.front(), 1);
  // Key 3, from 600, is now at 1000 and has overtaken key 4, which never moved.
  EXPECT_EQ(keys.back(), 3);
  // Times 900, 900 and 1000 become 100, 100 and 200. The result lies before From, next to the
  // event already at 100, so sorting only inside the region would not be enough.
  ASSERT_TRUE(SlideRegion({850, 1000, false}, -800));  // before From and the untouched event at 100
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 100, 100, 200}));
  FreeStream(tracks[0].stream);
  Put(0, {Note(0xFFFF00, 5)});
  // 0xFFFF00 + 32767 does not fit in the 24 bits of an event time; the slide is held at the last
  // tick.
  ASSERT_TRUE(SlideRegion({0, 0xFFFFFF, false}, 32767));
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{0xFFFFFF})) << "not wrapped round to the song start";
}

TEST_F(TransformTest, LengthAndRetrogradeOnATrack) {
  Put(0, {Note(900, 1), Note(960, 2, 100, 101), Note(1200, 3), Note(1500, 4)});
  // The event at 960 is the fixed point and keeps its time, while 1200 moves to 1080. The notes at
  // 900 and 1500 lie outside the region. The duration 101 becomes 51.
  ASSERT_TRUE(LengthenRegion({960, 1440, false}, 50, true, true));
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{900, 960, 1080, 1500}));
  EXPECT_EQ(Events(0)[1].duration, 51);
  // 1080 is 120 past From, and four times that is 480, so it lands on 1440, between its old
  // neighbours.
  ASSERT_TRUE(LengthenRegion({960, 1100, false}, 400, true, false));  // 1080 -> 1440, still before 1500
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{900, 960, 1440, 1500}));
  // 480 past From doubles to 960, so the note goes to 1920 and has to change places with the one
  // at 1500.
  ASSERT_TRUE(LengthenRegion({960, 1440, false}, 200, true, false));  // 1440 -> 1920: overtakes 1500
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{900, 960, 1500, 1920}));

  FreeStream(tracks[0].stream);
  Put(0, {Note(0, 1), Note(100, 2), Note(480, 3), Note(600, 4)});
  ASSERT_TRUE(RetrogradeRegion({0, 480, false}));
  std::vector<uint8_t> keys;
  for (const Event& e : Events(0)) keys.push_back(e.data1);
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{0, 380, 480, 600}));
  // Keys 1 and 3 trade the ends 0 and 480, and key 2 moves from 100 to 380. Key 4 at 600 is after
  // Thru and stays last.
  EXPECT_EQ(keys, (std::vector<uint8_t>{3, 2, 1, 4}));
}

TEST_F(TransformTest, VelocityScaleAndTransposeTakeNotesOnly) {
  // The aftertouch shares tick 240 and key 60 with a note, so only its kind can keep it out of
  // both the velocity ramp and the transposition.
  Put(0, {Note(0, 60, 1), MakeEvent(240, 0xA0, 60, 9), Note(240, 60, 1), Note(480, 60, 1)});
  ASSERT_TRUE(ScaleVelocities({0, 480, false}, 20, 100));
  const std::vector<Event> e = Events(0);
  EXPECT_EQ(e[0].data2, 20);
  EXPECT_EQ(e[1].data2, 9) << "key aftertouch stays";
  EXPECT_EQ(e[2].data2, 60);
  EXPECT_EQ(e[3].data2, 100);
  // Thru is part of the region: the events at 240 are inside it, the note at 480 is not.
  ASSERT_TRUE(TransposeRegion({0, 240, false}, 3, false));
  EXPECT_EQ(Events(0)[0].data1, 63);
  EXPECT_EQ(Events(0)[1].data1, 60);
  EXPECT_EQ(Events(0)[3].data1, 60) << "after Thru";
}

TEST_F(TransformTest, ControllerFillRemovesAndRamps) {
  SetTrackSelected(1, true);
  Put(0, {Control(0, 7, 10, 3), Note(0, 60), Control(50, 7, 90, 0), Control(60, 10, 5), Control(200, 7, 1)});
  // Every controller 7 from 0 to 127 goes before the ramp is written, whatever its channel: the
  // one on channel index 3 at tick 0 as well as the one at 50. Controller 10 and the event at 200
  // lie outside what the fill removes.
  ASSERT_TRUE(FillControllers(0, 7, 0, 0, 127, 0, 127));
  int sevens = 0;
  for (const Event& ev : Events(0)) {
    if (EventKind(ev) != KIND_CONTROL || ev.data1 != 7) continue;
    ++sevens;
    if (ev.time() <= 127) {
      EXPECT_EQ(ev.status, 0xB0) << "the channel-4 controller 7 was removed";
      EXPECT_EQ(ev.data2, ev.time()) << "one value per tick";
      EXPECT_EQ(ev.duration, 1);
    }
  }
  // With 128 values over ticks 0 to 127, both ends included, each tick gets its own value; the
  // controller at 200 is the extra one.
  EXPECT_EQ(sevens, 128 + 1) << "the ramp and the one after the region";
  EXPECT_EQ(Events(0)[0].status, 0x90) << "the ramp's first event goes after the note already at From";

  FreeStream(tracks[0].stream);
  Put(0, {Note(100, 60), Note(100, 61)});
  // Start and end values are equal, so a single event at From is enough for the whole stretch up
  // to 900. It carries channel index 2, hence status 0xB2, and follows the two notes already at
  // tick 100.
  ASSERT_TRUE(FillControllers(0, 64, 2, 64, 64, 100, 900));
  const std::vector<Event> e = Events(0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].status, 0xB2);
  EXPECT_EQ(e[2].data1, 64);
  EXPECT_EQ(e[2].data2, 64);
  EXPECT_EQ(e[2].time(), 100u);
}

TEST_F(TransformTest, ControllerFillOutOfMemorySaysSoAndKeepsTheSong) {
  // 20000 events (160 000 bytes) in this heap: neither an undo copy nor a
  // larger block for the filled track fits.
  Stream& s = tracks[0].stream;
  Event* e = AllocStream(s, 20000);
  ASSERT_NE(e, nullptr);
  for (uint16_t i = 0; i < 20000; ++i) e[i] = Note(i, 60);
  thru_time = 480;
  struct Case {
    const char* keys;
    const char* second_line;
  } cases[] = {{"\r", "Not enough memory"}, {"\t\t0\t127\r", "Incomplete fill"}};
  // A bare Enter accepts the dialog's equal start and end values, so not even one event can be
  // added. The second answer tabs to the start value and asks for a ramp from 0 to 127, which gets
  // the other message.
  for (const Case& c : cases) {
    // Old screens are dropped, since AnyShown would otherwise find the message of the previous
    // case.
    snapshots.clear();
    term.Type(c.keys);
    term.Type("y", 2000);   // go on without undo
    term.Type("\r", 2000);  // the error box
    ControllerFillCommand();
    EXPECT_TRUE(AnyShown(c.second_line)) << c.keys;
    // The count must be exactly what it was: a fill that cannot get its memory may not leave part
    // of the ramp in the track.
    EXPECT_EQ(tracks[0].stream.count, 20000) << "nothing half-inserted";
    EXPECT_TRUE(work_changed);
  }
}

// A fill inserts and removes events: the status window's event count is
// redrawn with the file mark.
TEST_F(TransformTest, ControllerFillRedrawsTheEventCount) {
  // Static, so the lambda can use it without a capture. It keeps its value between runs, hence the
  // separate reset on the next line.
  static uint8_t status_bits;
  status_bits = 0;
  // The bits are collected with OR, because the status parts may be asked for in more than one
  // call.
  SetRefreshStatusHook([](uint8_t bits, bool) { status_bits |= bits; });
  Put(0, {Note(0, 60)});
  thru_time = 480;
  term.Type("\t\t0\t3\r");  // controller 0, channel 1, from 0 to 3
  ControllerFillCommand();
  // The hook is removed before the checks, so it does not stay installed for the tests that
  // follow.
  SetRefreshStatusHook(nullptr);
  // An event is written only where the value changes: 0, 1, 2 and 3 over 480 ticks make four, and
  // the note makes five.
  EXPECT_EQ(tracks[0].stream.count, 5);
  EXPECT_EQ(status_bits & (STATUS_FILE | STATUS_COUNTS), STATUS_FILE | STATUS_COUNTS);
}

// Every command, cancelled in its dialog: nothing changes, no undo copies.
TEST_F(TransformTest, CancelChangesNothing) {
  void (*const commands[])() = {QuantizeCommand,       SlideCommand,  VelocityScaleCommand, ControllerFillCommand,
                                PitchTransposeCommand, LengthCommand, RetrogradeCommand};
  Put(0, {Note(10, 60), Control(20, 7, 5)});
  // The region covers both events, so a command that went on after Esc would have something to
  // change.
  from_time = 0;
  thru_time = 1000;
  const std::vector<Event> before = Events(0);
  for (auto command : commands) {
    TypeLater(keys::ESC);
    command();
    EXPECT_TRUE(Same(Events(0), before));
    // Undo copies may be taken only once the dialog has been accepted; otherwise a cancelled
    // command would offer an undo for nothing.
    EXPECT_FALSE(UndoAvailable());
    EXPECT_FALSE(work_changed);
  }
}

TEST_F(TransformTest, QuantizeOtherResolutionThroughTheDialogAndUndo) {
  Put(0, {Note(59, 60), Note(61, 62)});
  thru_time = 1000;
  const std::vector<Event> before = Events(0);
  // The two answers belong to two dialogs in turn: the first picks Other... and closes the main
  // one, the second is read by the prompt that this choice opens.
  term.Type("o\r");    // Resolution: Other...
  term.Type("120\r");  // the resolution prompt
  QuantizeCommand();
  // 59 rounds down to 0 and 61 rounds up to 120, so the typed resolution was used and not the
  // preset one.
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{0, 120}));
  EXPECT_TRUE(work_changed);
  EXPECT_TRUE(chase_needed);
  EXPECT_STREQ(undo_name, "Quantize");
  UndoCommand();
  EXPECT_TRUE(Same(Events(0), before)) << "undo gives back the exact stream";

  // Cancel in the resolution prompt: nothing.
  term.Type("o\r");
  // Cancelling the second prompt has to drop the whole command, although the first dialog was
  // already accepted. The track is back in its first state after the undo, so the same list serves
  // for the comparison.
  TypeLater(keys::ESC);
  QuantizeCommand();
  EXPECT_TRUE(Same(Events(0), before));
}

TEST_F(TransformTest, TheFilterDialogFollowsWhenAskedFor) {
  Put(0, {Note(0, 60), Note(100, 120)});  // key 120 lies outside a fresh filter's keys
  thru_time = 480;
  // The space ticks the filter box, which has the focus when this dialog opens.
  term.Type(" \r");  // Use event filter...
  TypeLater("\r");   // the filter as it is
  RetrogradeCommand();
  // The note at 0 is mirrored to 480. The one at 100 would go to 380, but its key 120 does not
  // pass the filter, so it stays and now comes first.
  EXPECT_EQ(Times(0), (std::vector<uint32_t>{100, 480}));
  EXPECT_TRUE(AnyShown("Enter criteria for retrograded events"));
  // Cancel in the filter dialog: nothing changes.
  const std::vector<Event> before = Events(0);
  // No space this time: the box is still ticked from the last run, so Enter alone leads on to the
  // filter dialog, where Esc cancels.
  term.Type("\r");
  TypeLater(keys::ESC);
  RetrogradeCommand();
  EXPECT_TRUE(Same(Events(0), before));
}

TEST_F(TransformTest, LengthWithNothingToDoSaysSo) {
  Put(0, {Note(100, 60)});
  // Space clears the first box, Tab goes to the second and Space clears that one, so neither times
  // nor durations are left to change.
  term.Type(" \t \r");     // both boxes off
  term.Type("\r", 2000);  // once the Okay button has flashed
  LengthCommand();
  EXPECT_TRUE(AnyShown("Nothing for me to do"));
  EXPECT_FALSE(UndoAvailable());
}

TEST_F(TransformTest, EveryTransformIsUndoneExactly) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to a plain function pointer. Each drops the
    // transform's result; whether it did anything is checked on the events.
    void (*change)();
  } cases[] = {
      {"quantize", [] { QuantizeRegion({0, 2000, false}, 120, true, true); }},
      {"slide", [] { SlideRegion({0, 2000, false}, 77); }},
      {"velocity", [] { ScaleVelocities({0, 2000, false}, 1, 127); }},
      {"fill", [] { FillControllers(0, 7, 0, 0, 10, 0, 2000); }},
      {"transpose", [] { TransposeRegion({0, 2000, false}, 5, true); }},
      {"length", [] { LengthenRegion({0, 2000, false}, 150, true, true); }},
      {"retrograde", [] { RetrogradeRegion({0, 2000, false}); }},
  };
  for (const Case& c : cases) {
    // Starts each case without undo copies, so the undo below cannot be served by those of the
    // case before.
    ClearUndo();
    FreeStream(tracks[0].stream);
    // A note and a controller share tick 7, so undo must also bring back the order of events at
    // equal times. The mix gives every transform in the table something to change.
    Put(0, {Note(7, 60, 30, 50), Control(7, 7, 40), Note(333, 64, 90, 200), Control(1500, 7, 3)});
    const std::vector<Event> before = Events(0);
    // The transforms called directly are paired here with copies taken beforehand, which must hold
    // the track as it was before the change.
    ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, c.what));
    c.change();
    // Guards the check after the undo: a transform that changed nothing would pass that one
    // without any undo at all.
    EXPECT_FALSE(Same(Events(0), before)) << c.what;
    UndoCommand();
    EXPECT_TRUE(Same(Events(0), before)) << c.what;
  }
}

// Every dialog as it opens (From 2:01:000 and Thru 3:01:000 taken from the
// markers): the rows from its top frame to its bottom frame.
TEST_F(TransformTest, DialogLayouts) {
  struct Case {
    void (*command)();
    // The screen row of the top frame, counted from 0; rows[r] is expected on row top + r. Leading
    // spaces are part of the expected text, so the column is checked too.
    int top;
    std::vector<std::string> rows;
  } cases[] = {
      {QuantizeCommand, 1,
          {
           "            ╔═════════════════════╡Quantize╞══════════════════════╗",
           "            ║                                                     ║",
           "            ║ ┌─Resolution:────────┐                              ║",
           "            ║ │( ) Whole           │  [X] Starting times          ║",
           "            ║ │( ) Half            │  [ ] Durations               ║",
           "            ║ │( ) Quarter         │                              ║",
           "            ║ │( ) 4: Quarter (3)  │  [ ] Use event filter...     ║",
           "            ║ │( ) Eighth          │                              ║",
           "            ║ │( ) 8: 8th (3)      │       ┌────────────┐         ║",
           "            ║ │( ) Sixteenth       │  From:│    2:01:000│         ║",
           "            ║ │( ) 6: 16th (3)     │       └────────────┘         ║",
           "            ║ │(*) Thirty-second   │       ┌────────────┐         ║",
           "            ║ │( ) 3: 32nd (3)     │  Thru:│    3:01:000│         ║",
           "            ║ │( ) Other...        │       └────────────┘         ║",
           "            ║ └────────────────────┘                              ║",
           "            ║                                                     ║",
           "            ║                ╔══════╗ ┌────────┐                  ║",
           "            ║                ║ Okay ║ │ Cancel │                  ║",
           "            ║                ╚══════╝ └────────┘                  ║",
           "            ╚═════════════════════════════════════════════════════╝",
          }},
      {SlideCommand, 3,
          {
           "         ╔══════════════════════════╡Slide╞═════════════════════════╗",
           "         ║                                                          ║",
           "         ║        ┌──────┐       ┌─Units────────┐                   ║",
           "         ║ Amount:│0     │       │(*) Measures  │                   ║",
           "         ║        └──────┘       │( ) Ticks     │                   ║",
           "         ║                       └──────────────┘                   ║",
           "         ║                                                          ║",
           "         ║ [ ] Use event filter...                                  ║",
           "         ║                                                          ║",
           "         ║      ┌────────────┐         ┌────────────┐               ║",
           "         ║ From:│    2:01:000│    Thru:│    3:01:000│               ║",
           "         ║      └────────────┘         └────────────┘               ║",
           "         ║                   ╔══════╗ ┌────────┐                    ║",
           "         ║                   ║ Okay ║ │ Cancel │                    ║",
           "         ║                   ╚══════╝ └────────┘                    ║",
           "         ╚══════════════════════════════════════════════════════════╝",
          }},
      {VelocityScaleCommand, 4,
          {
           "    ╔══════════════════════════╡Velocity scale╞══════════════════════════╗",
           "    ║                    ┌──────┐                ┌────────────┐          ║",
           "    ║  Starting velocity:│64    │      From time:│    2:01:000│          ║",
           "    ║                    └──────┘                └────────────┘          ║",
           "    ║                    ┌──────┐                ┌────────────┐          ║",
           "    ║  Ending velocity:  │64    │      Thru time:│    3:01:000│          ║",
           "    ║                    └──────┘                └────────────┘          ║",
           "    ║                                                                    ║",
           "    ║                                  [ ] Use event filter...           ║",
           "    ║                                                                    ║",
           "    ║                                                                    ║",
           "    ║                        ╔══════╗ ┌────────┐                         ║",
           "    ║                        ║ Okay ║ │ Cancel │                         ║",
           "    ║                        ╚══════╝ └────────┘                         ║",
           "    ╚════════════════════════════════════════════════════════════════════╝",
          }},
      {ControllerFillCommand, 3,
          {
           "    ╔══════════════════════════╡Controller fill╞═════════════════════════╗",
           "    ║                    ┌──────┐                   ┌──────┐             ║",
           "    ║  Controller number:│0     │      MIDI channel:│1     │             ║",
           "    ║                    └──────┘                   └──────┘             ║",
           "    ║                 ┌──────┐                   ┌────────────┐          ║",
           "    ║  Starting value:│64    │         From time:│    2:01:000│          ║",
           "    ║                 └──────┘                   └────────────┘          ║",
           "    ║                 ┌──────┐                   ┌────────────┐          ║",
           "    ║  Ending value:  │64    │         Thru time:│    3:01:000│          ║",
           "    ║                 └──────┘                   └────────────┘          ║",
           "    ║                                                                    ║",
           "    ║                                                                    ║",
           "    ║                                                                    ║",
           "    ║                        ╔══════╗ ┌────────┐                         ║",
           "    ║                        ║ Okay ║ │ Cancel │                         ║",
           "    ║                        ╚══════╝ └────────┘                         ║",
           "    ╚════════════════════════════════════════════════════════════════════╝",
          }},
      {PitchTransposeCommand, 4,
          {
           "         ╔═════════════════╡Transpose note pitches╞═════════════════╗",
           "         ║                                                          ║",
           "         ║        ┌──────┐             [ ] Harmonic math            ║",
           "         ║ Amount:│0     │                                          ║",
           "         ║        └──────┘             [ ] Use event filter         ║",
           "         ║                                                          ║",
           "         ║      ┌────────────┐              ┌────────────┐          ║",
           "         ║ From:│    2:01:000│         Thru:│    3:01:000│          ║",
           "         ║      └────────────┘              └────────────┘          ║",
           "         ║                                                          ║",
           "         ║                                                          ║",
           "         ║                   ╔══════╗ ┌────────┐                    ║",
           "         ║                   ║ Okay ║ │ Cancel │                    ║",
           "         ║                   ╚══════╝ └────────┘                    ║",
           "         ╚══════════════════════════════════════════════════════════╝",
          }},
      {LengthCommand, 2,
          {
           "         ╔═══════════════════╡Change event times╞═══════════════════╗",
           "         ║                                                          ║",
           "         ║ [X] Starting times                                       ║",
           "         ║ [X] Durations (notes only)                               ║",
           "         ║                           ┌──────┐                       ║",
           "         ║ Percent of original value?│100   │                       ║",
           "         ║                           └──────┘                       ║",
           "         ║ [ ] Use event filter...                                  ║",
           "         ║                                                          ║",
           "         ║                                                          ║",
           "         ║      ┌────────────┐         ┌────────────┐               ║",
           "         ║ From:│    2:01:000│    Thru:│    3:01:000│               ║",
           "         ║      └────────────┘         └────────────┘               ║",
           "         ║                                                          ║",
           "         ║                   ╔══════╗ ┌────────┐                    ║",
           "         ║                   ║ Okay ║ │ Cancel │                    ║",
           "         ║                   ╚══════╝ └────────┘                    ║",
           "         ╚══════════════════════════════════════════════════════════╝",
          }},
      {RetrogradeCommand, 4,
          {
           "                      ╔══════════╡Retrograde╞═══════════╗",
           "                      ║                                 ║",
           "                      ║ [ ] Use event filter...         ║",
           "                      ║                                 ║",
           "                      ║      ┌────────────┐             ║",
           "                      ║ From:│    2:01:000│             ║",
           "                      ║      └────────────┘             ║",
           "                      ║      ┌────────────┐             ║",
           "                      ║ Thru:│    3:01:000│             ║",
           "                      ║      └────────────┘             ║",
           "                      ║                                 ║",
           "                      ║      ╔══════╗ ┌────────┐        ║",
           "                      ║      ║ Okay ║ │ Cancel │        ║",
           "                      ║      ╚══════╝ └────────┘        ║",
           "                      ╚═════════════════════════════════╝",
          }},
  };
  // At 480 ticks to a measure these are the starts of measures 2 and 3, shown as 2:01:000 and
  // 3:01:000.
  from_time = 480;
  thru_time = 960;
  for (const Case& c : cases) {
    snapshots.clear();
    // Esc is queued beforehand so that the command returns. The first snapshot still shows the
    // dialog as it opened.
    TypeLater(keys::ESC);
    c.command();
    ASSERT_FALSE(snapshots.empty());
    std::vector<std::string> shown;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      std::string row = snapshots.front().rows[static_cast<size_t>(c.top) + r];
      // Trailing spaces are cut because the expected rows end at the frame. On a blank row
      // find_last_not_of gives npos, and npos + 1 is 0, so the whole row is erased.
      row.erase(row.find_last_not_of(' ') + 1);
      shown.push_back(row);
    }
    // The rows are compared as one list, so a failure prints the complete dialog; the title row
    // tells which one it was.
    EXPECT_EQ(shown, c.rows) << c.rows[0];
  }
}

}  // namespace
}  // namespace quav
