/*
 * Checks the track table with its selection count, solo track and song end, then the clipboard's
 * streams and the strings a track owns. The fixture sets up the table for each test and clears it
 * afterwards. Tests that write flags directly must call RecountSelected, since only the selection
 * functions keep selected_count in step. Release of streams is checked by comparing the heap's
 * free bytes before and after.
 */
#include "song/track.h"

#include <cstring>

#include "song/clipboard.h"
#include "song/ownstring.h"
#include "song_fixture.h"

namespace quav::test {
namespace {

// The table is cleared while the base fixture is still up, because its streams must be freed
// first. The hook is removed after that, so it cannot carry over into the next test.
class TrackTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    InitTrackTable();
    current_track = 0;
  }
  void TearDown() override {
    ClearTrackTable();
    SetSongValuesResetHook(nullptr);
    SongTest::TearDown();
  }
};

TEST_F(TrackTest, NewTrackIsMutedWithNoForcedChannel) {
  for (const Track& t : tracks) {
    EXPECT_EQ(t.flags, TRACK_MUTED);
    EXPECT_EQ(t.channel, -1);
    EXPECT_EQ(t.stream.handle, NULL_HANDLE);
    EXPECT_EQ(t.name, nullptr);
  }
  EXPECT_EQ(solo_track, -1);
}

// The current track is the single target only if no other track is selected. With 3 selected and 7
// current there are two targets, so the result is -1.
TEST_F(TrackTest, SingleTargetTrack) {
  struct Case {
    std::vector<int> selected;
    int current;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{{}, 7, 7},
                                         {{7}, 7, 7},
                                         {{3}, 7, -1},
                                         {{3, 7}, 7, -1},
                                         {{3, 7}, 4, -1}}) {
    SelectAllTracks(false);
    for (int t : c.selected) SetTrackSelected(t, true);
    current_track = c.current;
    EXPECT_EQ(SingleTargetTrack(), c.expected) << "current " << c.current;
  }
}

TEST_F(TrackTest, SelectionKeepsTheCount) {
  SetTrackSelected(5, true);
  SetTrackSelected(5, true);  // no change, no count
  ToggleTrackSelected(9);
  EXPECT_EQ(selected_count, 2);
  ToggleTrackSelected(5);
  EXPECT_EQ(selected_count, 1);
  InvertTrackSelection();
  EXPECT_EQ(selected_count, TRACK_COUNT - 1);
  EXPECT_FALSE(tracks[9].flags & TRACK_SELECTED);
  EXPECT_TRUE(tracks[5].flags & TRACK_SELECTED);
  SetTrackSelected(TRACK_COUNT, true);  // out of range: ignored
  SetTrackSelected(-1, false);
  EXPECT_EQ(selected_count, TRACK_COUNT - 1);
  SelectAllTracks(true);
  EXPECT_EQ(selected_count, TRACK_COUNT);

  // An inconsistent count is put right by a clear of all.
  tracks[2].flags &= static_cast<uint8_t>(~TRACK_SELECTED);
  // The count is wrong on purpose: clearing must set it to 0, as counting down from 17 would not
  // get there.
  selected_count = 17;
  SelectAllTracks(false);
  EXPECT_EQ(selected_count, 0);
  for (const Track& t : tracks) EXPECT_FALSE(t.flags & TRACK_SELECTED);

  tracks[1].flags |= TRACK_SELECTED;
  tracks[200].flags |= TRACK_SELECTED;
  RecountSelected();
  EXPECT_EQ(selected_count, 2);
  // Selection leaves the other flags alone.
  EXPECT_EQ(tracks[1].flags, TRACK_MUTED | TRACK_SELECTED);
}

TEST_F(TrackTest, SongEndIsTheLatestLastEvent) {
  EXPECT_EQ(ComputeSongEnd(), 0u);
  tracks[0].stream = MakeStream({100, 480});
  tracks[0].offset = 1000;  // offsets do not count
  tracks[9].stream = MakeStream({50, 960});
  tracks[255].stream = MakeStream({10});
  EventsOf(tracks[255].stream)[0].duration = 5000;  // nor do durations
  // 960 comes from track 9. Counting the offset would give 480 + 1000 = 1480, and counting the
  // duration 10 + 5000 = 5010.
  EXPECT_EQ(ComputeSongEnd(), 960u);
  EXPECT_EQ(song_end, 960u);
}

// At namespace scope so that the hook, a lambda without captures, can reach it.
int resets = 0;

TEST_F(TrackTest, ClearTrackTableFreesEverythingAndResetsTheSong) {
  const uint32_t free_before = HeapFreeBytes();
  resets = 0;
  SetSongValuesResetHook([] { ++resets; });
  for (int i : {0, 17, 255}) {
    Track& t = tracks[static_cast<size_t>(i)];
    t.stream = MakeStream({1, 2, 3});
    SetString(&t.name, "Piano");
    SetString(&t.name2, "left hand");
    t.flags = TRACK_SELECTED | TRACK_LOOP | TRACK_BIT3;
    t.key_plus = 12;
  }
  RecountSelected();
  solo_track = 17;
  // Makes song_end 3, so that its return to 0 below shows a real reset.
  ComputeSongEnd();

  ClearTrackTable();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(HeapFreeBytes(), free_before);
  EXPECT_EQ(selected_count, 0);
  EXPECT_EQ(solo_track, -1);
  EXPECT_EQ(song_end, 0u);
  for (const Track& t : tracks) {
    EXPECT_EQ(t.stream.count, 0);
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(t.flags, TRACK_MUTED);
    EXPECT_EQ(t.key_plus, 0);
  }
}

TEST_F(TrackTest, ClipboardFreesEveryStream) {
  const uint32_t free_before = HeapFreeBytes();
  InitClipboard();
  clipboard[0] = MakeStream({1});
  clipboard[255] = MakeStream({2, 3});
  FreeClipboard();
  EXPECT_EQ(HeapFreeBytes(), free_before);
  for (const Stream& s : clipboard) EXPECT_EQ(s.handle, NULL_HANDLE);
}

TEST(OwnString, SetStringCopiesOrLeavesNull) {
  char* slot = nullptr;
  EXPECT_EQ(SetString(&slot, "Bass"), 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, "Bass");

  // Source and destination are the same text here, so the copy must be made before the old string
  // is released.
  EXPECT_EQ(SetString(&slot, slot), 1);  // its own text
  EXPECT_STREQ(slot, "Bass");

  // An empty text is stored as null and still counts as success.
  EXPECT_EQ(SetString(&slot, ""), 1);
  EXPECT_EQ(slot, nullptr);
  SetString(&slot, "Drums");
  EXPECT_EQ(SetString(&slot, nullptr), 1);
  EXPECT_EQ(slot, nullptr);

  SetString(&slot, "Lead");
  FreeString(&slot);
  EXPECT_EQ(slot, nullptr);
  FreeString(&slot);  // freeing an empty slot is harmless
}

}  // namespace
}  // namespace quav::test
