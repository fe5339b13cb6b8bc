// Copy, Cut and the pastes: the clipboard's contents and edges, the holes,
// the repetitions and their alignment, merging into one track, pastes that
// cannot be done whole, undo of each, and the commands through their dialogs
// on the fake terminal.
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/clip.h"
#include "edit/undo_cmd.h"
#include "song/timeindex.h"

namespace quav {
namespace {

using ClipTest = EditTest;

std::vector<Event> Events(const Stream& s) {
  const Event* ev = StreamEvents(s);
  return ev ? std::vector<Event>(ev, ev + s.count) : std::vector<Event>{};
}
std::vector<Event> Events(int t) { return Events(tracks[static_cast<size_t>(t)].stream); }
std::vector<Event> Clip(int t) { return Events(clipboard[static_cast<size_t>(t)]); }
// (time, key) of every event.
using Stamp = std::pair<uint32_t, uint8_t>;
std::vector<Stamp> Stamps(const std::vector<Event>& events) {
  std::vector<Stamp> out;
  for (const Event& e : events) out.emplace_back(e.time(), e.data1);
  return out;
}
bool Same(const std::vector<Event>& a, const std::vector<Event>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Event)) == 0);
}
Event Control(uint32_t t, uint8_t number, uint8_t value) { return MakeEvent(t, KIND_CONTROL, number, value); }
// A clipboard stream filled by hand (times relative to the region start).
void PutClip(int t, std::initializer_list<Event> events) {
  Stream& s = clipboard[static_cast<size_t>(t)];
  for (const Event& e : events) ASSERT_EQ(InsertEvent(s, s.count, e), 1);
}

TEST_F(ClipTest, CopyMakesTimesRelativeAndSharpEdgesCutNotesShort) {
  Put(0, {Note(100, 1), Note(480, 2), Note(720, 3), Note(900, 4, 100, 200), Note(960, 5)});
  Put(1, {Note(500, 6)});  // neither selected nor current
  const std::vector<Event> before = Events(0);
  struct Case {
    bool sharp;
    uint16_t last_duration;
  } cases[] = {{false, 200}, {true, 59}};
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyToClipboard({480, 959, c.sharp, nullptr}));
    EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 2}, {240, 3}, {420, 4}}));
    EXPECT_EQ(Clip(0)[2].duration, c.last_duration);
    EXPECT_EQ(Clip(0)[0].duration, 60);
    EXPECT_EQ(clipboard[1].count, 0);
    EXPECT_TRUE(Same(Events(0), before));
  }
}

TEST_F(ClipTest, CopyCommandEmptiesUndoAndTheFilterChoosesEvents) {
  Put(0, {Note(0, 60), Control(10, 7, 100), Note(20, 62)});
  thru_time = 479;
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize"));
  term.Type("\r");
  CopyCommand();
  EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 60}, {10, 7}, {20, 62}}));
  EXPECT_FALSE(UndoAvailable()) << "nothing to undo after Copy";
  EXPECT_FALSE(work_changed);

  edit_filter.kinds = PASS_NOTE;
  term.Type("\t \r");  // Use event filter...
  TypeLater("\r");     // the filter as set
  CopyCommand();
  EXPECT_TRUE(AnyShown("Please enter copy criteria..."));
  EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 60}, {20, 62}}));
  EXPECT_EQ(ClipboardCount(), 2u);
}

TEST_F(ClipTest, CutLeavesOrDeletesTheHoleAndUndoPutsItBack) {
  struct Case {
    const char* keys;
    std::vector<Stamp> track0, track1;
  } cases[] = {
      {"\r", {{700, 3}}, {{600, 5}}},                          // Leave hole
      {"\td\r", {{700 - 479, 3}}, {{600 - 479, 5}}},           // Delete hole, also in a track with nothing cut
  };
  for (const Case& c : cases) {
    FreeClipboard();
    ClearTrackTable();
    current_track = 0;
    Put(0, {Note(0, 1), Note(479, 2, 100, 200), Note(700, 3)});
    Put(1, {Note(600, 5)});
    SetTrackSelected(1, true);
    const std::vector<Event> before0 = Events(0), before1 = Events(1);
    from_time = 0;
    thru_time = 479;
    work_changed = false;
    TypeLater(c.keys);
    CutCommand();
    EXPECT_EQ(Stamps(Events(0)), c.track0) << c.keys;
    EXPECT_EQ(Stamps(Events(1)), c.track1) << c.keys;
    EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 1}, {479, 2}}));
    EXPECT_TRUE(work_changed);
    EXPECT_STREQ(undo_name, "Cut");
    UndoCommand();
    EXPECT_TRUE(Same(Events(0), before0)) << c.keys;
    EXPECT_TRUE(Same(Events(1), before1)) << c.keys;
    EXPECT_EQ(ClipboardCount(), 0u);
    EXPECT_FALSE(UndoAvailable());
  }
}

TEST_F(ClipTest, CutWithSharpEdgesAndTheFilterKeepsWhatItDoesNotTake) {
  Put(0, {Note(0, 60, 100, 1000), Control(5, 7, 1), Note(10, 61), Note(900, 62)});
  edit_filter.kinds = PASS_NOTE;
  ASSERT_TRUE(CutToClipboard({0, 479, true, &edit_filter}));
  EXPECT_EQ(Stamps(Events(0)), (std::vector<Stamp>{{5, 7}, {900, 62}}));
  EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 60}, {10, 61}}));
  EXPECT_EQ(Clip(0)[0].duration, 479);
}

TEST_F(ClipTest, RepetitionsFollowTheSpanAlignedOrNot) {
  PutClip(0, {Note(0, 1), Note(360, 2)});
  EXPECT_EQ(RepetitionSpan(false), 360u);
  EXPECT_EQ(RepetitionSpan(true), 480u);
  struct Case {
    bool align;
    std::vector<Stamp> pasted;
  } cases[] = {
      // A later repetition's first event comes before the earlier one's last at the same time.
      {false, {{960, 1}, {1320, 1}, {1320, 2}, {1680, 1}, {1680, 2}, {2040, 2}}},
      {true, {{960, 1}, {1320, 2}, {1440, 1}, {1800, 2}, {1920, 1}, {2280, 2}}},
  };
  for (const Case& c : cases) {
    FreeStream(tracks[0].stream);
    ASSERT_EQ(PasteClipboard({960, 3, c.align, PASTE_HOLE_NONE, -1}), PASTE_DONE);
    EXPECT_EQ(Stamps(Events(0)), c.pasted) << c.align;
    EXPECT_EQ(clipboard[0].count, 2) << "the clipboard stays";
  }
}

// One track's own events before, at, inside and after the pasted ones, with
// and without the hole: a pasted event comes before an own one at its time.
TEST_F(ClipTest, PastedEventsMergeAmongTheTracksOwn) {
  struct Case {
    int16_t hole;
    std::vector<Stamp> merged;
  } cases[] = {
      {PASTE_HOLE_NONE, {{10, 1}, {960, 8}, {960, 2}, {1000, 3}, {1060, 9}, {5000, 4}}},
      {PASTE_HOLE_SELECTED, {{10, 1}, {960, 8}, {1060, 9}, {1060, 2}, {1100, 3}, {5100, 4}}},
  };
  PutClip(0, {Note(0, 8), Note(100, 9)});
  for (const Case& c : cases) {
    FreeStream(tracks[0].stream);
    Put(0, {Note(10, 1), Note(960, 2), Note(1000, 3), Note(5000, 4)});
    ASSERT_EQ(PasteClipboard({960, 1, false, c.hole, -1}), PASTE_DONE);
    EXPECT_EQ(Stamps(Events(0)), c.merged) << c.hole;
  }
}

// A paste of one clipboard stream into a track is the track (with the hole
// opened) merged with the clipboard moved to the paste time, a pasted event
// first at equal times: byte for byte what MergeStreams makes of the two.
// Layouts with ties, chords, runs, irregular times and pastes wholly before,
// after or between the track's own events, each with and without the hole.
TEST_F(ClipTest, PasteIsTheTrackMergedWithTheClipboardAtEveryLayout) {
  // n events from first, i-th at first + (i / per) * step (per at each time),
  // or with step 0 at irregular sorted times below 3000; keys from key up.
  struct Run {
    uint16_t n;
    uint32_t first, step;
    uint16_t per;
  };
  const auto make = [](const Run& r, uint8_t key, Stream& s) {
    uint32_t seed = r.first * 7 + key;
    std::vector<uint32_t> times;
    for (uint32_t i = 0; i < r.n; ++i) {
      seed = seed * 1103515245u + 12345u;
      times.push_back(r.step == 0 ? (seed >> 8) % 3000 : r.first + i / r.per * r.step);
    }
    std::sort(times.begin(), times.end());
    for (uint32_t i = 0; i < r.n; ++i) {
      ASSERT_EQ(InsertEvent(s, s.count, Note(times[i], static_cast<uint8_t>(key + i % 100))), 1);
    }
  };
  struct Case {
    const char* what;
    Run own, clip;
    uint32_t time;
  } cases[] = {
      {"the same times, the copy pasted over itself", {200, 0, 30, 1}, {100, 0, 30, 1}, 1500},
      {"chords in the track, single pasted events", {90, 0, 120, 3}, {60, 0, 40, 1}, 1000},
      {"pasted chords among single events", {100, 5, 20, 1}, {60, 0, 60, 4}, 200},
      {"irregular times on both sides", {150, 0, 0, 1}, {120, 0, 0, 1}, 400},
      {"wholly after the track", {50, 0, 10, 1}, {40, 0, 10, 1}, 2000},
      {"wholly before the track", {50, 3000, 10, 1}, {40, 0, 10, 1}, 100},
      {"between two halves, ending at the second", {60, 0, 100, 30}, {20, 0, 5, 1}, 1},
      {"into an empty track", {0, 0, 1, 1}, {30, 0, 7, 2}, 90},
      {"a single pasted event at a chord", {30, 0, 50, 5}, {1, 0, 1, 1}, 250},
  };
  for (const Case& c : cases) {
    for (int16_t hole : {PASTE_HOLE_NONE, PASTE_HOLE_SELECTED}) {
      FreeClipboard();
      ClearTrackTable();
      make(c.own, 1, tracks[0].stream);
      make(c.clip, 101, clipboard[0]);
      Stream expected;
      if (tracks[0].stream.count > 0) {
        ASSERT_EQ(CloneStream(tracks[0].stream, expected), 1);
      }
      if (hole != PASTE_HOLE_NONE && expected.count > 0) {
        ShiftStreamTimes(expected, c.time, static_cast<int32_t>(RepetitionSpan(false)));
      }
      ASSERT_EQ(MergeStreams(expected, expected, true, clipboard[0], false, static_cast<int32_t>(c.time)), 1);
      const std::vector<Event> want = Events(expected);
      FreeStream(expected);
      ASSERT_EQ(PasteClipboard({c.time, 1, false, hole, -1}), PASTE_DONE) << c.what;
      EXPECT_TRUE(Same(Events(0), want)) << c.what << (hole == PASTE_HOLE_NONE ? "" : ", with the hole");
    }
  }
}

TEST_F(ClipTest, AlignedSpanIsTheNextMeasureStart) {
  const std::pair<uint32_t, uint32_t> spans[] = {{470, 480}, {480, 960}, {0, 480}, {1919, 1920}};
  for (auto [span, aligned] : spans) {
    FreeClipboard();
    PutClip(3, {Note(span, 1)});
    EXPECT_EQ(RepetitionSpan(true), aligned) << span;
  }
}

TEST_F(ClipTest, HoleKindsMoveLaterEventsInTheirTracksAndUndoMovesThemBack) {
  struct Case {
    int16_t hole;
    uint32_t moved1, moved2;  // where the event at 960 in tracks 1 and 2 ends up
  } cases[] = {
      {PASTE_HOLE_SELECTED, 960 + 2 * 480, 960},
      {PASTE_HOLE_ALL, 960 + 2 * 480, 960 + 2 * 480},
      {PASTE_HOLE_NONE, 960, 960},
  };
  for (const Case& c : cases) {
    ClearUndo();
    FreeClipboard();
    ClearTrackTable();
    current_track = 0;
    SetTrackSelected(1, true);
    Put(0, {Note(100, 1), Note(960, 2)});
    Put(1, {Note(960, 3)});
    Put(2, {Note(960, 4)});
    PutClip(0, {Note(0, 9), Note(400, 9)});
    const std::vector<Event> before[] = {Events(0), Events(1), Events(2)};
    now = 960;
    // Repetitions 2, the hole kind by its letter, aligned, at Now.
    TypeLater(std::string("2\t") + "sAn"[c.hole] + "\r");
    PasteCommand();
    const std::vector<Stamp> track0 =
        c.hole == PASTE_HOLE_NONE
            ? std::vector<Stamp>{{100, 1}, {960, 9}, {960, 2}, {1360, 9}, {1440, 9}, {1840, 9}}
            : std::vector<Stamp>{{100, 1}, {960, 9}, {1360, 9}, {1440, 9}, {1840, 9}, {1920, 2}};
    EXPECT_EQ(Stamps(Events(0)), track0) << c.hole;
    EXPECT_EQ(Events(1)[0].time(), c.moved1) << c.hole;
    EXPECT_EQ(Events(2)[0].time(), c.moved2) << c.hole;
    EXPECT_STREQ(undo_name, "Paste");
    EXPECT_TRUE(work_changed);
    UndoCommand();
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(Same(Events(t), before[t])) << c.hole << " track " << t;
  }
}

TEST_F(ClipTest, PasteToOneTrackMergesEveryClipboardTrackIntoTheTarget) {
  Put(0, {Note(960, 3)});
  PutClip(2, {Note(0, 1), Note(100, 11)});
  PutClip(5, {Note(0, 2)});
  now = 960;
  TypeLater("\r");
  PasteToOneTrackCommand();
  // Each merge puts its events before those already at their time.
  EXPECT_EQ(Stamps(Events(0)), (std::vector<Stamp>{{960, 2}, {960, 1}, {960, 3}, {1060, 11}}));
  EXPECT_EQ(tracks[2].stream.count, 0);
  EXPECT_EQ(tracks[5].stream.count, 0);
  EXPECT_STREQ(undo_name, "Paste to One track");
  UndoCommand();
  EXPECT_EQ(Stamps(Events(0)), (std::vector<Stamp>{{960, 3}}));

  // Into an empty (so muted) track: it plays what it was given.
  current_track = 7;
  tracks[7].flags |= TRACK_MUTED;
  TypeLater("\r");
  PasteToOneTrackCommand();
  EXPECT_EQ(tracks[7].stream.count, 3);
  EXPECT_FALSE(tracks[7].flags & TRACK_MUTED);
  current_track = 0;

  // Two selected tracks: no single target, no dialog, nothing done.
  SetTrackSelected(1, true);
  SetTrackSelected(2, true);
  snapshots.clear();
  TypeLater(keys::ESC);
  PasteToOneTrackCommand();
  EXPECT_FALSE(AnyShown("Paste to one track"));
}

// Pastes that cannot be done whole are refused before anything changes.
TEST_F(ClipTest, APasteThatWouldOverflowIsRefusedWithTheSongUnchanged) {
  struct Case {
    const char* what;
    void (*fill)();
    int repetitions;
    int result;
  } cases[] = {
      // 700 x 100 events: the 16-bit product (4464) would look small.
      {"a stream's count", [] { for (uint16_t i = 0; i < 100; ++i) PutClip(0, {Note(i, 1)}); }, 700,
       PASTE_NO_MEMORY},
      // 2 x 20000 events: each track could hold them, the memory cannot.
      {"the heap", [] { PutClip(0, {Note(0, 1)}); PutClip(1, {Note(0, 1)}); }, 20000, PASTE_NO_MEMORY},
      // 96 000 bytes in track 1 with the clipboard after it: the memory holds
      // what is added, but not track 1 grown in one block. Track 0, grown
      // first, is given back its size.
      {"the second track's growth",
       [] {
         Stream& s = tracks[1].stream;
         Event* e = AllocStream(s, 12000);
         for (uint16_t i = 0; i < 12000; ++i) e[i] = Note(i, 60);
         Put(0, {Note(0, 7)});
         PutClip(0, {Note(0, 1)});
         Stream& c = clipboard[1];
         e = AllocStream(c, 3000);
         for (uint16_t i = 0; i < 3000; ++i) e[i] = Note(i, 2);
       },
       2, PASTE_NO_MEMORY},
      {"the latest time", [] { PutClip(0, {Note(0, 1), Note(0x800000, 1)}); }, 2, PASTE_TOO_LATE},
  };
  for (const Case& c : cases) {
    FreeClipboard();
    ClearTrackTable();
    c.fill();
    const std::vector<Event> before0 = Events(0), before1 = Events(1);
    EXPECT_EQ(PasteClipboard({0, c.repetitions, false, PASTE_HOLE_SELECTED, -1}), c.result) << c.what;
    EXPECT_TRUE(Same(Events(0), before0)) << c.what;
    EXPECT_TRUE(Same(Events(1), before1)) << c.what;
  }
  // Through the command: the message, and the song as it was.
  FreeClipboard();
  ClearTrackTable();
  cases[0].fill();
  term.Type("700\r");
  term.Type("\r", 2000);  // the error box
  PasteCommand();
  EXPECT_TRUE(AnyShown("Nothing pasted"));
  EXPECT_EQ(tracks[0].stream.count, 0);
}

TEST_F(ClipTest, CancelChangesNothing) {
  void (*const commands[])() = {CopyCommand, CutCommand, PasteCommand, PasteToOneTrackCommand};
  Put(0, {Note(10, 60)});
  PutClip(0, {Note(0, 1)});
  thru_time = 1000;
  for (auto command : commands) {
    TypeLater(keys::ESC);
    command();
    EXPECT_EQ(Stamps(Events(0)), (std::vector<Stamp>{{10, 60}}));
    EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 1}}));
    EXPECT_FALSE(work_changed);
  }
  // Cancel in the filter dialogs too.
  struct Filtered {
    void (*command)();
    const char* keys;
  } filtered[] = {{CopyCommand, "\t \r"}, {CutCommand, "\tu\r"}};
  for (auto [command, dialog_keys] : filtered) {
    term.Type(dialog_keys);
    TypeLater(keys::ESC);
    command();
    EXPECT_EQ(Stamps(Events(0)), (std::vector<Stamp>{{10, 60}}));
    EXPECT_EQ(Stamps(Clip(0)), (std::vector<Stamp>{{0, 1}}));
  }
}

}  // namespace
}  // namespace quav
