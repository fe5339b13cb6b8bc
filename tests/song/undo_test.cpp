// One-level undo: copies taken by mode, the exchange and its redo (stream
// values only), the undo of a Cut with and without its hole, running out of
// memory for the copies, and the menu text that follows every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/clipboard.h"
#include "song/song_fixture.h"
#include "song/track.h"
#include "song/undo.h"

namespace quav {
namespace {

using test::EventsOf;
using test::MakeStream;

// Every text passed to the menu hook, in order; at namespace scope because the hook's lambda
// captures nothing.
std::vector<std::string> menu_texts;

// The hook is set before InitUndo, and the list is emptied again afterwards so that tests see only
// the texts from their own calls. Teardown releases the undo copies, the clipboard and the tracks
// before the base fixture goes.
class UndoTest : public test::SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    ASSERT_EQ(InitTrackTable(), 1);
    InitClipboard();
    menu_texts.clear();
    // A std::string cannot be built from a null pointer, so a null name is recorded as a visible
    // text.
    SetUndoMenuTextHook([](const char* name) { menu_texts.emplace_back(name ? name : "(null)"); });
    InitUndo();
    menu_texts.clear();
    current_track = 0;
  }
  void TearDown() override {
    ClearUndo();
    FreeClipboard();
    ClearTrackTable();
    SetUndoMenuTextHook(nullptr);
    SongTest::TearDown();
  }

  static std::vector<uint32_t> Times(const Stream& s) {
    std::vector<uint32_t> out;
    for (uint16_t i = 0; i < s.count; ++i) out.push_back(EventsOf(s)[i].time());
    return out;
  }
};

TEST_F(UndoTest, NothingToUndoAtFirst) {
  EXPECT_FALSE(UndoAvailable());
  EXPECT_EQ(ApplyUndo(), UNDO_NONE);
  EXPECT_EQ(undo_state, UNDO_NONE);
  EXPECT_TRUE(menu_texts.empty());
}

TEST_F(UndoTest, FillingAnEmptyTrackIsUndoneAndRedone) {
  current_track = 3;
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Controller fill"));
  EXPECT_TRUE(undo_tracks[3]) << "an empty track takes part, so Undo can empty it again";
  tracks[3].stream = MakeStream({0, 10, 20});

  // ApplyUndo returns the action it carried out, while undo_state then holds the next one. The two
  // values therefore alternate between UNDO_SWAP and UNDO_REDO.
  EXPECT_EQ(ApplyUndo(), UNDO_SWAP);
  EXPECT_EQ(tracks[3].stream.count, 0);
  EXPECT_EQ(undo_state, UNDO_REDO);
  EXPECT_EQ(ApplyUndo(), UNDO_REDO);
  EXPECT_EQ(Times(tracks[3].stream), (std::vector<uint32_t>{0, 10, 20}));
  EXPECT_EQ(undo_state, UNDO_SWAP);
  EXPECT_STREQ(undo_name, "Controller fill");
  // One text for each change: the name when the copies are taken, "Undo" after the undo, and the
  // name again after the redo.
  EXPECT_EQ(menu_texts, (std::vector<std::string>{"Controller fill", "Undo", "Controller fill"}));
}

TEST_F(UndoTest, SwapExchangesStreamValuesOnly) {
  SetTrackSelected(1, true);
  tracks[0].stream = MakeStream({5, 6});
  tracks[1].stream = MakeStream({7});
  tracks[2].stream = MakeStream({8});  // neither selected nor current
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize"));
  EXPECT_EQ((std::vector<bool>{undo_tracks[0], undo_tracks[1], undo_tracks[2]}),
            (std::vector<bool>{true, true, false}));
  // The handles show that undo exchanges the streams without copying events: the copy becomes the
  // track's stream, and the edited one is kept for redo.
  const Handle copy0 = undo_streams[0].handle;
  const Handle edited0 = tracks[0].stream.handle;
  EventsOf(tracks[0].stream)[0].set_time(1);
  EXPECT_EQ(undo_streams[2].count, 0);

  ASSERT_EQ(ApplyUndo(), UNDO_SWAP);
  EXPECT_EQ(tracks[0].stream.handle, copy0);
  EXPECT_EQ(undo_streams[0].handle, edited0);
  EXPECT_EQ(Times(tracks[0].stream), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(Times(tracks[2].stream), (std::vector<uint32_t>{8}));
}

TEST_F(UndoTest, PasteModeCopiesTheTracksWithClipboardEvents) {
  clipboard[4] = MakeStream({0});
  clipboard[9] = MakeStream({0});
  tracks[4].stream = MakeStream({100});
  ASSERT_TRUE(TakeUndoCopies(UNDO_CLIPBOARD_TRACKS, "Paste"));
  // The clipboard alone decides here: track 0 is current but takes no part, and track 9 takes part
  // though it is empty.
  for (int t = 0; t < TRACK_COUNT; ++t) EXPECT_EQ(undo_tracks[static_cast<size_t>(t)], t == 4 || t == 9) << t;
  EXPECT_EQ(undo_streams[4].count, 1);
  EXPECT_EQ(undo_streams[9].count, 0);
}

TEST_F(UndoTest, ANewOperationReplacesTheCopies) {
  tracks[0].stream = MakeStream({1});
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Slide"));
  current_track = 1;
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Length"));
  EXPECT_FALSE(undo_tracks[0]);
  EXPECT_EQ(undo_streams[0].count, 0) << "the earlier copy is freed";
  EXPECT_STREQ(undo_name, "Length");
}

TEST_F(UndoTest, CutIsMergedBackWithAndWithoutItsHole) {
  // The track held 0, 100, 150, 400; a cut of 100..199 took 100 and 150.
  for (const bool hole : {true, false}) {
    ClearUndo();
    FreeStream(tracks[0].stream);
    // With hole true the later events had closed up by 100, so 400 stands at 300 and undo must
    // move it back. With false it never moved. In both cases the clipboard's 0 and 50 return to
    // 100 and 150.
    tracks[0].stream = hole ? MakeStream({0, 300}) : MakeStream({0, 400});
    clipboard[0] = MakeStream({0, 50});
    PrepareCutUndo(100, hole, 100);
    EXPECT_EQ(undo_state, UNDO_CUT);
    EXPECT_STREQ(undo_name, "Cut");
    EXPECT_EQ(ApplyUndo(), UNDO_CUT);
    EXPECT_EQ(Times(tracks[0].stream), (std::vector<uint32_t>{0, 100, 150, 400})) << "hole " << hole;
    EXPECT_EQ(clipboard[0].count, 0);
    EXPECT_FALSE(UndoAvailable()) << "a Cut cannot be redone";
    EXPECT_STREQ(undo_name, "");
  }
}

TEST_F(UndoTest, CutDiscardsTheCopiesOfAnEarlierOperation) {
  tracks[0].stream = MakeStream({1, 2});
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize"));
  // A Cut is undone from the clipboard, so the copies held for Quantize are no longer needed.
  PrepareCutUndo(0, false, 0);
  EXPECT_EQ(undo_streams[0].count, 0);
}

TEST_F(UndoTest, ClearUndoFreesTheCopies) {
  tracks[0].stream = MakeStream({1, 2, 3});
  // Measured after the track's stream is made, so the difference is the undo copy alone.
  const uint32_t free_before = HeapFreeBytes();
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Retrograde"));
  EXPECT_LT(HeapFreeBytes(), free_before);
  ClearUndo();
  EXPECT_EQ(HeapFreeBytes(), free_before);
  EXPECT_FALSE(UndoAvailable());
  EXPECT_FALSE(undo_tracks[0]);
  EXPECT_EQ(menu_texts.back(), "");
}

TEST_F(UndoTest, CopiesThatDoNotFitLeaveNothingToUndo) {
  // Two selected tracks of 20000 events each in room for 70000: the first
  // copy fits, the second does not.
  HeapShutdown();
  // At 8 bytes an event, the tracks take 40000 of the 70000 places. The first copy leaves 10000,
  // too few for the second.
  ASSERT_EQ(HeapInit(250, 70000 * 8 / PARAGRAPH, 0), 1);
  // The fixture's heap has been replaced, so everything that keeps handles is set up again.
  InitTrackTable();
  InitClipboard();
  InitUndo();
  current_track = 0;
  SetTrackSelected(1, true);
  for (int t : {0, 1}) ASSERT_NE(AllocStream(tracks[static_cast<size_t>(t)].stream, 20000), nullptr);
  const uint32_t free_before = HeapFreeBytes();
  EXPECT_FALSE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize"));
  EXPECT_EQ(HeapFreeBytes(), free_before) << "the copy that was made is freed";
  EXPECT_FALSE(UndoAvailable());
  EXPECT_STREQ(undo_name, "");
  EXPECT_FALSE(undo_tracks[0]);
  EXPECT_EQ(undo_streams[0].count, 0);
  // A failed copy must leave the track itself as it was.
  EXPECT_EQ(tracks[0].stream.count, 20000);
}

}  // namespace
}  // namespace quav
