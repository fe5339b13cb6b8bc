// The playback engine through the software MPU-401: what MIDI Out carries and
// what the engine answers to the interface's requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "midi/bank_queue.h"
#include "midi/noteoff_queue.h"
#include "playback_fixture.h"

namespace quav::test {
namespace {

constexpr uint8_t CH0 = 0xF0;        // track data request, channel 0
constexpr uint8_t CONDUCTOR = 0xF9;  // conductor request

using Engine = PlaybackTest;

// Track 9 is filled first, so the expected order can't come from the order in which the events
// were added.
TEST_F(Engine, SameTickOnOneChannelGoesLowerTrackFirst) {
  Add(8, Note(0, 64));  // track 9
  Add(0, Note(0, 60));  // track 1
  Add(8, Note(100, 65));
  Add(0, Note(110, 61));
  auto out = Channel(Render());
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], (Played{0, {0x90, 60, 100}}));
  EXPECT_EQ(out[1], (Played{0, {0x90, 64, 100}}));
  EXPECT_EQ(out[4], (Played{100, {0x90, 65, 100}}));  // after both note-offs at 60
}

// At tick 120 the new note goes out before the old one ends, so the two overlap without a gap.
// With both options off, a note-off is sent as a note-on with velocity 0.
TEST_F(Engine, EventGoesBeforeTheNoteOffDueAtTheSameTick) {
  Add(0, Note(0, 60, 120));
  Add(0, Note(120, 62, 60));
  auto r = Render();
  EXPECT_EQ(Channel(r), (std::vector<Played>{{0, {0x90, 60, 100}},
                                             {120, {0x90, 62, 100}},
                                             {120, {0x90, 60, 0}},
                                             {180, {0x90, 62, 0}}}));
  EXPECT_TRUE(r.all_end);
}

// The same key struck again where it ends: its note-off goes first, or the
// new note would be cut the moment it starts. Another key's note-off due at
// that tick still waits behind the new note, and so does a note on another
// channel, and a transposed track compares the keys as sent.
TEST_F(Engine, ARestruckKeyEndsBeforeItSoundsAgain) {
  Add(0, Note(0, 60, 120));
  Add(0, Note(0, 64, 120));
  Add(0, Note(120, 60, 60));
  Add(0, Note(120, 64, 60, 100, 1));
  auto r = Render();
  EXPECT_EQ(Channel(r), (std::vector<Played>{{0, {0x90, 60, 100}},
                                             {0, {0x90, 64, 100}},
                                             {120, {0x90, 60, 0}},
                                             {120, {0x90, 60, 100}},
                                             {120, {0x91, 64, 100}},
                                             {120, {0x90, 64, 0}},
                                             {180, {0x91, 64, 0}},
                                             {180, {0x90, 60, 0}}}));

  // The second half needs an empty song again, so the track table is cleared and set up once more
  // within the test.
  ClearTrackTable();
  InitTrackTable();
  Track& t = Add(0, Note(0, 50, 120));
  Add(0, Note(120, 50, 60));
  // The stored key 50 goes out as 62, and the waiting note-off holds 62 as well. Comparing the
  // stored 50 with it would find no match, and the note-off would then cut the new note.
  t.key_plus = 12;
  EXPECT_EQ(Channel(Render()), (std::vector<Played>{{0, {0x90, 62, 100}},
                                                    {120, {0x90, 62, 0}},
                                                    {120, {0x90, 62, 100}},
                                                    {180, {0x90, 62, 0}}}));
}

struct MessageCase {
  const char* what;
  Event event;
  // A value of -1 keeps the event's own channel; from 0 up it replaces the low four bits of the
  // status, so 0xC5 with channel 2 is sent as 0xC2.
  int8_t channel;
  // A key moved out of range keeps its note name and lands in the nearest octave that fits: 120 +
  // 12 = 132 becomes 108, and 5 - 7 = -2 becomes 10.
  int8_t key_plus;
  // The sum is held between 1 and 127. The floor is 1 because a note-on with velocity 0 would end
  // the note: 50 - 127 gives 1, and 100 + 100 gives 127.
  int8_t vel_plus;
  Bytes sent;
};

class Message : public PlaybackTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Message, IsBuiltFromEventAndTrack) {
  const MessageCase& c = GetParam();
  SCOPED_TRACE(c.what);
  Track& t = Add(0, c.event);
  t.channel = c.channel;
  t.key_plus = c.key_plus;
  t.vel_plus = c.vel_plus;
  auto out = Channel(Render());
  ASSERT_FALSE(out.empty());
  // The first message is the one under test; for the notes, a note-off follows it.
  EXPECT_EQ(out[0].bytes, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Message,
    ::testing::Values(
        MessageCase{"plain", MakeEvent(0, 0x92, 60, 90, 10), -1, 0, 0, {0x92, 60, 90}},
        MessageCase{"up past 127 folds to 108-119", MakeEvent(0, 0x90, 120, 90, 10), -1, 12, 0, {0x90, 108, 90}},
        MessageCase{"128 folds to 116", MakeEvent(0, 0x90, 127, 90, 10), -1, 1, 0, {0x90, 116, 90}},
        MessageCase{"below 0 folds to octave 0", MakeEvent(0, 0x90, 5, 90, 10), -1, -7, 0, {0x90, 10, 90}},
        MessageCase{"-1 is B of octave 0", MakeEvent(0, 0x90, 0, 90, 10), -1, -1, 0, {0x90, 11, 90}},
        MessageCase{"velocity floor 1", MakeEvent(0, 0x90, 60, 50, 10), -1, 0, -127, {0x90, 60, 1}},
        MessageCase{"velocity ceiling 127", MakeEvent(0, 0x90, 60, 100, 10), -1, 0, 100, {0x90, 60, 127}},
        MessageCase{"forced channel", MakeEvent(0, 0x90, 60, 90, 10), 3, 0, 0, {0x93, 60, 90}},
        MessageCase{"patch has one data byte", MakeEvent(0, 0xC5, 10, 99), 2, 0, 0, {0xC2, 10}},
        MessageCase{"controllers are not transposed", MakeEvent(0, 0xB0, 60, 5), -1, 12, 9, {0xB0, 60, 5}},
        MessageCase{"wheel has two data bytes", MakeEvent(0, 0xE1, 0, 64), -1, 0, 0, {0xE1, 0, 64}}));

// A timing byte covers less than 240 ticks, and a lone 0xF8 stands for 240 of them. The gap of 600
// is therefore 240 + 240 + 120, with the last part carried by the note itself.
TEST_F(Engine, LongGapIsSentAsOverflowsThenTheRest) {
  Add(0, Note(600, 60));
  auto r = Render();
  auto replies = ReplyBytes(CH0);
  ASSERT_GE(replies.size(), 4u);
  EXPECT_EQ(replies[0], (Bytes{0xF8}));
  EXPECT_EQ(replies[1], (Bytes{0xF8}));
  EXPECT_EQ(replies[2], (Bytes{120, 0x90, 60, 100}));
  EXPECT_EQ(replies[3], (Bytes{60, 60, 0}));  // running status
  EXPECT_EQ(Channel(r), (std::vector<Played>{{600, {0x90, 60, 100}}, {660, {0x90, 60, 0}}}));
}

// With option_o a note-off is sent with status 0x80 instead of as velocity 0. With option_r the
// status is written each time, even where running status would allow leaving it out.
struct OptionCase {
  bool option_o;
  bool option_r;
  std::vector<Bytes> replies;
};

class Options : public PlaybackTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Options, ChangeStatusBytesOnly) {
  option_o = GetParam().option_o;
  option_r = GetParam().option_r;
  Add(0, Note(0, 60, 5));
  Add(0, Note(10, 62, 5));
  auto r = Render();
  EXPECT_EQ(ReplyBytes(CH0), GetParam().replies);
  // However the bytes are written, MIDI Out carries the same number of messages: two notes and
  // their two ends.
  EXPECT_EQ(Channel(r).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        OptionCase{false, false,
                   {{0, 0x90, 60, 100}, {5, 60, 0}, {5, 62, 100}, {5, 62, 0}, {0, 0xFC}}},
        OptionCase{true, false,
                   {{0, 0x90, 60, 100}, {5, 0x80, 60, 0}, {5, 0x90, 62, 100}, {5, 0x80, 62, 0}, {0, 0xFC}}},
        OptionCase{false, true,
                   {{0, 0x90, 60, 100}, {5, 0x90, 60, 0}, {5, 0x90, 62, 100}, {5, 0x90, 62, 0}, {0, 0xFC}}}));

TEST_F(Engine, MutedTrackKeepsItsPlaceAndSendsNothing) {
  Track& muted = Add(0, Note(100, 50));
  // Add clears the mute flag, so it has to be set after the last event has been added.
  muted.flags |= TRACK_MUTED;
  Add(8, Note(50, 70, 10));
  Add(8, Note(200, 72, 10));
  auto r = Render();
  // The muted note at tick 100 becomes a timed no-op: 50 + 10 + 40 reaches it, and the next 100
  // leads to the note at 200. Without the 40, 0xF8 the channel's timing would have to be worked
  // out across the silent event.
  EXPECT_EQ(ReplyBytes(CH0), (std::vector<Bytes>{{50, 0x90, 70, 100},
                                                 {10, 70, 0},
                                                 {40, 0xF8},
                                                 {100, 72, 100},
                                                 {10, 72, 0},
                                                 {0, 0xFC}}));
  EXPECT_EQ(Channel(r), (std::vector<Played>{{50, {0x90, 70, 100}},
                                             {60, {0x90, 70, 0}},
                                             {200, {0x90, 72, 100}},
                                             {210, {0x90, 72, 0}}}));
}

TEST_F(Engine, ArchivedTrackIsLeftOut) {
  // Left in, this note would have sounded at tick 0, ahead of the other track's note at 30.
  Add(0, Note(0, 50)).flags |= TRACK_ARCHIVED;
  Add(8, Note(30, 70));
  auto out = Channel(Render());
  EXPECT_EQ(out, (std::vector<Played>{{30, {0x90, 70, 100}}, {90, {0x90, 70, 0}}}));
}

// An offset that leads below tick 0 stops there: 100 - 150 is played at 0. The note keeps its
// length of 10, so it ends at 10.
TEST_F(Engine, TrackOffsetMovesEventsAndNeverBelowTheStart) {
  Add(0, Note(100, 60, 10)).offset = -150;  // would be before tick 0
  Add(1, Note(100, 62, 10)).offset = 20;
  auto out = Channel(Render());
  EXPECT_EQ(out, (std::vector<Played>{{0, {0x90, 60, 100}},
                                      {10, {0x90, 60, 0}},
                                      {120, {0x90, 62, 100}},
                                      {130, {0x90, 62, 0}}}));
}

struct ConductorCase {
  uint32_t tempo_at;
  std::vector<Bytes> replies;
};

class Conductor : public PlaybackTest, public ::testing::WithParamInterface<ConductorCase> {};

// The conductor waits in steps of 240 with 0xF8, then sends the rest as a timed no-op, and gives
// the tempo command itself timing 0. A change at 600 takes 240 + 240 + 120; one at exactly 240
// needs no remainder.
TEST_P(Conductor, SendsTempoChangeAfterItsDelay) {
  ASSERT_TRUE(InsertTempoChange(GetParam().tempo_at, 200, false));
  // Keeps the song going past the latest change in the table, at 600.
  Add(0, Note(700, 60));
  Render();
  EXPECT_EQ(ReplyBytes(CONDUCTOR), GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Conductor,
    ::testing::Values(ConductorCase{240, {{0xF8}, {0, 0xE0, 200}, {0, 0xFC}}},
                      ConductorCase{100, {{100, 0xF8}, {0, 0xE0, 200}, {0, 0xFC}}},
                      ConductorCase{600, {{0xF8}, {0xF8}, {120, 0xF8}, {0, 0xE0, 200}, {0, 0xFC}}}));

class TempoHeard : public PlaybackTest, public ::testing::WithParamInterface<int> {};

TEST_P(TempoHeard, FromItsTick) {
  int tempo = GetParam();
  ASSERT_TRUE(InsertTempoChange(240, tempo, false));
  Add(0, Note(480, 60));
  auto r = Render();
  ASSERT_EQ(r.messages.size(), 4u);  // start, the note, its end, stop
  // 240 ticks at 5000 us (tempo 100), then at the new tempo.
  int64_t per_tick = 60'000'000 / (120 * tempo);
  EXPECT_EQ(r.messages[1].tick, 480u);
  // The quarter note has 120 ticks. At tempo 200 a tick takes 2500 us, so the note at 480 sounds
  // at 1200000 + 600000 = 1800000 us.
  EXPECT_EQ(r.messages[1].usec, 240 * 5000 + 240 * per_tick);
  // The note lasts 60 ticks, so its end lies 300 ticks after the change.
  EXPECT_EQ(r.messages[2].usec, 240 * 5000 + 300 * per_tick);
}

// These tempos divide evenly into whole microseconds per tick, 10000, 2500 and 2000, so the
// expected times need no rounding.
INSTANTIATE_TEST_SUITE_P(Tempos, TempoHeard, ::testing::Values(50, 200, 250));

TEST_F(Engine, MeterChangeGoesBeforeATempoChangeAtTheSameTick) {
  // The arguments are measure, beats and the beat unit as a power of two. The first 4/4 measure
  // takes 4 * 120 = 480 ticks; the 3/4 measure after it takes 360, which puts the 6/8 change at
  // 840.
  ASSERT_TRUE(InsertMeterChange(2, 3, 2));  // 3/4 from tick 480
  ASSERT_TRUE(InsertTempoChange(480, 90, false));
  ASSERT_TRUE(InsertMeterChange(3, 6, 3));  // 6/8 from tick 840
  Add(0, Note(1000, 60));
  Render();
  auto replies = RepliesTo(CONDUCTOR);
  std::vector<Bytes> bytes;
  for (const Reply& r : replies) bytes.push_back(r.bytes);
  // A meter change takes three replies: the beats after 0xE6, the MIDI clocks per beat after 0xE4,
  // and 0xF9. There are 24 clocks to a quarter, so 3/4 sends 24 and 6/8 sends 12. The tempo at 480
  // comes after all three.
  EXPECT_EQ(bytes, (std::vector<Bytes>{{0xF8}, {0xF8}, {0, 0xE6, 3}, {0, 0xE4, 24}, {0, 0xF9},
                                       {0, 0xE0, 90}, {0xF8}, {120, 0xF8}, {0, 0xE6, 6},
                                       {0, 0xE4, 12}, {0, 0xF9}, {0, 0xFC}}));
  // Each change is asked for and played at its own tick.
  EXPECT_EQ(replies[2].tick, 480u);
  EXPECT_EQ(replies[5].tick, 480u);
  EXPECT_EQ(replies[8].tick, 840u);
}

TEST_F(Engine, StartingLaterSendsTheMapsInForceAndOnlyLaterChanges) {
  ASSERT_TRUE(InsertTempoChange(240, 120, false));
  ASSERT_TRUE(InsertTempoChange(960, 60, false));
  Add(0, Note(1000, 60));
  auto r = Render(500);
  // The change at 240 lies before the start, so the conductor doesn't send it. The one at 960 is
  // 460 ticks away: 240 + 220.
  EXPECT_EQ(ReplyBytes(CONDUCTOR), (std::vector<Bytes>{{0xF8}, {220, 0xF8}, {0, 0xE0, 60}, {0, 0xFC}}));
  auto out = Channel(r);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].tick, 1000u);
}

struct LoopCase {
  uint32_t from;
  std::vector<uint32_t> ticks;  // where the looping note starts
};

class Looping : public PlaybackTest, public ::testing::WithParamInterface<LoopCase> {};

// The looping track repeats in whole measures, 480 ticks here although its note ends at 60, and a
// pass would begin at 1440 if the song did not end at 1000. Starting at 500 falls inside the
// second pass, whose note is already gone, so the first one heard is at 960.
TEST_P(Looping, RepeatsInWholeMeasuresUntilTheSongEnd) {
  Add(0, Note(0, 60, 60)).flags |= TRACK_LOOP;  // one pass: 480 ticks
  Add(1, Note(1000, 70));                       // song end 1000
  std::vector<uint32_t> starts;
  for (const Played& p : Channel(Render(GetParam().from))) {
    // Key 60 picks out the looping track, and the velocity check leaves out its note-offs.
    if (p.bytes[1] == 60 && p.bytes[2] != 0) starts.push_back(p.tick);
  }
  EXPECT_EQ(starts, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Cases, Looping,
                         ::testing::Values(LoopCase{0, {0, 480, 960}}, LoopCase{480, {480, 960}},
                                           LoopCase{500, {960}}));

// The queue holds 63 note-offs, so 70 notes on one track and one more on another leave 8 without a
// place. Room is made by ending a note early, never by losing an end, since a lost end would leave
// a note sounding.
TEST_F(Engine, EveryNoteEndsWhenMoreAreHeldThanTheQueueHolds) {
  constexpr int NOTES = NOTE_OFF_QUEUE_SIZE + 7;
  for (int k = 0; k < NOTES; ++k) Add(0, Note(0, static_cast<uint8_t>(k), 480));
  Add(8, Note(0, 100, 240));  // same channel, other track
  auto r = Render();
  std::map<int, uint32_t> on;
  std::map<int, std::vector<uint32_t>> off;
  for (const Played& p : Channel(r)) {
    if (p.bytes[2]) {
      on[p.bytes[1]] = p.tick;
    } else {
      off[p.bytes[1]].push_back(p.tick);
    }
  }
  ASSERT_EQ(on.size(), static_cast<size_t>(NOTES + 1));
  int early = 0;
  for (const auto& [key, tick] : on) {
    // Exactly one end per key: a note ended early must not get a second note-off when its original
    // time comes.
    ASSERT_EQ(off[key].size(), 1u) << "key " << key;
    EXPECT_GE(off[key][0], tick);
    if (off[key][0] < (key == 100 ? 240u : 480u)) ++early;
  }
  EXPECT_EQ(early, 8);  // one for each note that found the queue full
  EXPECT_TRUE(r.all_end);
}

// The send_bank callback is a plain function pointer, so the numbers it receives are collected in
// a global.
std::vector<int> banks_sent;

// Asks for four banks more than the queue holds, all at tick 0 on one channel. That channel has to
// wait until the queue has been emptied, and the banks must still come out complete and in order.
TEST_F(Engine, FullBankQueueHoldsTheChannelAndLosesNoBank) {
  banks_sent.clear();
  ClearBankQueue();
  constexpr int BANKS = BANK_QUEUE_SIZE + 4;
  // An event with status 0xF0 carries the bank number in its first data byte.
  for (int i = 0; i < BANKS; ++i) Add(0, MakeEvent(0, 0xF0, static_cast<uint8_t>(i)));
  Add(0, Note(0, 60, 10));
  Add(1, Note(0, 62, 10));
  auto r = Render(0, RENDER_NO_END, [](int bank) { banks_sent.push_back(bank); });
  std::vector<int> expected(BANKS);
  for (int i = 0; i < BANKS; ++i) expected[i] = i;
  EXPECT_EQ(banks_sent, expected);
  EXPECT_EQ(r.banks, BANKS);
  // The other channel is not held; this one waits one tick for room.
  // The held note still ends at its own time.
  EXPECT_EQ(Channel(r), (std::vector<Played>{{0, {0x90, 62, 100}},
                                             {1, {0x90, 60, 100}},
                                             {10, {0x90, 60, 0}},
                                             {10, {0x90, 62, 0}}}));
  auto replies = ReplyBytes(CH0);
  // One reply goes to each bank that fits, so the reply at this index is the first to find the
  // queue full. It waits one tick with a no-op, and that moves the note from tick 0 to 1.
  EXPECT_EQ(replies[BANK_QUEUE_SIZE], (Bytes{1, 0xF8}));  // the wait
}

struct ChaseFixture : PlaybackTest {
  std::vector<Bytes> Chased(const RenderResult& r, uint32_t before) {
    std::vector<Bytes> out;
    for (const Played& p : Channel(r)) {
      // Leaves out status 0x9n, which covers note-offs too because they are sent with velocity 0.
      // What remains up to the start tick is what the search sent.
      if (p.tick <= before && (p.bytes[0] & 0xF0) != 0x90) out.push_back(p.bytes);
    }
    return out;
  }
};

// For each channel the search sends the latest patch, wheel and chased controller values from
// before the start. The order is by kind and not by time: the wheel set at 20 goes before
// controller 1 set at 40, and patch 6 replaces the earlier 5.
TEST_F(ChaseFixture, SearchBackSendsTheLatestValuesPerChannelInOrder) {
  realtime.search_back = true;
  Add(0, MakeEvent(0, 0xC0, 5));
  Add(0, MakeEvent(10, 0xB0, 7, 100));
  Add(0, MakeEvent(20, 0xE0, 0x11, 0x22));
  Add(0, MakeEvent(30, 0xB0, 64, 127));
  Add(0, MakeEvent(40, 0xB0, 1, 9));
  Add(0, MakeEvent(45, 0xB0, 10, 9));  // not a chased controller
  Add(0, MakeEvent(50, 0xC0, 6));
  Add(0, Note(600, 60));
  // Forced to channel 3; the same time on a later track wins.
  Track& t1 = Add(1, MakeEvent(50, 0xC0, 9));
  // Its patch 9 is stored for channel 0 but counts for channel 3, where it meets patch 11 from the
  // next track at the same tick.
  t1.channel = 3;
  Add(1, Note(700, 61));
  Add(2, MakeEvent(50, 0xC3, 11));
  Add(2, Note(700, 62));
  // Skipped: a muted track, and a track with nothing left after the start.
  Add(3, MakeEvent(60, 0xC0, 40));
  Add(3, Note(700, 63)).flags |= TRACK_MUTED;
  Add(4, MakeEvent(70, 0xC0, 41));
  // Past the start: not chased.
  Add(5, MakeEvent(600, 0xC0, 42));

  chase_needed = true;
  auto r = Render(480);
  EXPECT_EQ(Chased(r, 480), (std::vector<Bytes>{{0xC0, 6},
                                                {0xE0, 0x11, 0x22},
                                                {0xB0, 1, 9},
                                                {0xB0, 64, 127},
                                                {0xB0, 7, 100},
                                                {0xC3, 11}}));
  // The search has been done, so the flag is down and a later start doesn't repeat it.
  EXPECT_FALSE(chase_needed);
}

TEST_F(ChaseFixture, SearchBackOnlyWhenNeededAndNotAtTheStart) {
  realtime.search_back = true;
  Add(0, MakeEvent(0, 0xC0, 5));
  Add(0, Note(600, 60));
  chase_needed = false;
  EXPECT_TRUE(Chased(Render(480), 480).empty());
  chase_needed = true;
  // From tick 0 there is nothing earlier to look for. A search here would show up as a second copy
  // of the patch.
  EXPECT_EQ(Chased(Render(0), 0), (std::vector<Bytes>{{0xC0, 5}}));  // played, not chased
  EXPECT_FALSE(chase_needed);
  realtime.search_back = false;
  chase_needed = true;
  EXPECT_TRUE(Chased(Render(480), 480).empty());
  EXPECT_TRUE(chase_needed);  // left for the next start with the setting on
}

// The notes run on to 1900, so a render stopped at 450 must report that the tracks have not ended.
// The note at 400 still gets its end at 410, and nothing from 500 is sent.
TEST_F(Engine, ThruEndsTheRenderAtThatTick) {
  for (uint32_t t = 0; t < 2000; t += 100) Add(0, Note(t, 60, 10));
  auto r = Render(0, 450);
  EXPECT_FALSE(r.all_end);
  EXPECT_EQ(r.end_tick, 450u);
  auto out = Channel(r);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().tick, 410u);
}

TEST_F(Engine, ClockTicksAdvanceNowAfterTheFirst) {
  Add(0, Note(0, 60, 100));
  // A value far from the result shows that the start sets now itself and doesn't count on from
  // what was left there.
  now = 12345;
  Render(0);
  EXPECT_EQ(now, 99u);  // 100 ticks ran; the first tick after arming is not counted
}

}  // namespace
}  // namespace quav::test
