// The Track menu's commands on a small song, answered through their dialogs
// on the fake terminal; solo and its end.
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/trackcmd.h"
#include "midi/playback.h"
#include "platform/progstate.h"
#include "song/ownstring.h"
#include "song/stream.h"
#include "song/track.h"

namespace quav {
namespace {

// Counts calls of the view hook. It lives at namespace scope so that the lambda installed in SetUp
// can reach it without a capture.
int view_refreshes = 0;

// Every test starts from four filled tracks and runs real commands. The answers go into the fake
// terminal before the command is called, because its dialogs are read to the end inside that one
// call.
class TrackCmdTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(InitTrackTable(), 1);
    SetTrackCommandHooks({[] { ++view_refreshes; }});
    view_refreshes = 0;
    playing = false;
    work_changed = false;
    // Tracks 1-4 (0-based 0-3) have 1, 2, 3 and 4 events; track 1 is current.
    for (int t = 0; t < 4; ++t) Fill(t, t + 1);
    current_track = 1;
  }
  // Undoes SetUp in reverse: the hook is cleared so that nothing later calls into this file's
  // counter, and the base fixture goes down last because it came up first.
  void TearDown() override {
    ClearTrackTable();
    SetTrackCommandHooks({nullptr});
    playing = false;
    UiTest::TearDown();
  }

  // Gives track t n notes 120 ticks apart from tick 0, so the event count tells which track a
  // record came from. With n = 4 the last one starts at 360. A failed ASSERT leaves only this
  // helper, not the test that called it.
  static void Fill(int t, int n) {
    Event* e = AllocStream(tracks[t].stream, static_cast<uint16_t>(n));
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < n; ++i) e[i] = MakeEvent(120u * i, 0x90, 60, 100, 60);
  }
  // Tracks 3 and 5 selected besides the current track 1.
  static void SelectSome() {
    SetTrackSelected(3, true);
    SetTrackSelected(5, true);
  }
  // Holds only while current_track is 1: the current track counts as affected without being
  // selected.
  static std::vector<int> Affected() { return {1, 3, 5}; }
  static std::vector<int> Untouched() { return {0, 2, 4, 6, 255}; }
};

// Port and channel are typed from 1 and stored from 0, so "3" gives port 2 and "10" gives channel
// 9. Spaces round a name are dropped.
TEST_F(TrackCmdTest, ValueCommandsStoreIntoSelectedAndCurrentTracks) {
  struct Case {
    const char* what;
    void (*command)();
    std::string keys;
    std::function<bool(const Track&)> changed;
  } cases[] = {
      {"name", SetTrackNames, "  Lead  \r", [](const Track& t) { return t.name && std::string(t.name) == "Lead"; }},
      {"name2", SetTrackNames2, "Alt\r", [](const Track& t) { return t.name2 && std::string(t.name2) == "Alt"; }},
      {"key", SetTrackKeyPlus, "-12\r", [](const Track& t) { return t.key_plus == -12; }},
      {"velocity", SetTrackVelPlus, "20\r", [](const Track& t) { return t.vel_plus == 20; }},
      {"port", SetTrackPort, "3\r", [](const Track& t) { return t.port == 2; }},
      {"channel", SetTrackChannel, "10\r", [](const Track& t) { return t.channel == 9; }},
  };
  for (const Case& c : cases) {
    ClearTrackTable();
    SelectSome();
    work_changed = false;
    term.Type(c.keys);
    c.command();
    for (int t : Affected()) EXPECT_TRUE(c.changed(tracks[t])) << c.what << " track " << t;
    for (int t : Untouched()) EXPECT_FALSE(c.changed(tracks[t])) << c.what << " track " << t;
    EXPECT_TRUE(work_changed) << c.what;
  }
}

// The typed channel less one is stored, so 0 becomes -1, the value for no channel. Both fields
// start with something else, so a command that did nothing would fail here.
TEST_F(TrackCmdTest, ChannelZeroIsNoneAndBlankNameIsNoName) {
  tracks[1].channel = 4;
  SetString(&tracks[1].name, "Old");
  term.Type("0\r");
  SetTrackChannel();
  EXPECT_EQ(tracks[1].channel, -1);
  term.Type("   \r");
  SetTrackNames();
  EXPECT_EQ(tracks[1].name, nullptr);
}

TEST_F(TrackCmdTest, EscapeChangesNothing) {
  SetString(&tracks[1].name, "Keep");
  term.Type("New");
  TypeLater(keys::ESC);
  SetTrackNames();
  EXPECT_STREQ(tracks[1].name, "Keep");
  term.Type("5");
  TypeLater(keys::ESC);
  SetTrackPort();
  EXPECT_EQ(tracks[1].port, 0);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(view_refreshes, 0);
}

// Each track's own bit is inverted rather than one common state being set: 1 and 5 start muted and
// lose the flag, while 3 was cleared first and gains it.
TEST_F(TrackCmdTest, TogglesFlipEachTrackForItself) {
  SelectSome();
  tracks[3].flags &= static_cast<uint8_t>(~TRACK_MUTED);
  ToggleTrackMute();
  EXPECT_FALSE(tracks[1].flags & TRACK_MUTED);
  EXPECT_TRUE(tracks[3].flags & TRACK_MUTED);
  EXPECT_FALSE(tracks[5].flags & TRACK_MUTED);
  EXPECT_TRUE(tracks[2].flags & TRACK_MUTED);
  ToggleTrackLoop();
  ToggleTrackArchive();
  for (int t : Affected()) EXPECT_EQ(tracks[t].flags & (TRACK_LOOP | TRACK_ARCHIVED), TRACK_LOOP | TRACK_ARCHIVED);
  for (int t : Untouched()) EXPECT_EQ(tracks[t].flags & (TRACK_LOOP | TRACK_ARCHIVED), 0);
  EXPECT_TRUE(work_changed);
  // One refresh per command, not per track: three commands over three tracks make 3.
  EXPECT_EQ(view_refreshes, 3);
}

TEST_F(TrackCmdTest, CloneCopiesEventsAndSettingsToAnEmptyTrack) {
  Track& src = tracks[1];
  SetString(&src.name, "Bass");
  SetString(&src.name2, "Fingered");
  src.key_plus = 5;
  src.vel_plus = -3;
  src.port = 2;
  src.channel = 7;
  src.offset = -10;
  src.flags = TRACK_MUTED | TRACK_BIT3 | TRACK_LOOP;
  tracks[9].flags = TRACK_ARCHIVED;  // the target keeps its own loop, archive, selection
  term.Type("10\r");
  CloneTrack();
  const Track& dst = tracks[9];
  ASSERT_EQ(dst.stream.count, 2);
  const Event* events = StreamEvents(dst.stream);
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events[1].time(), 120u);
  ASSERT_NE(dst.name, nullptr);
  // The copy needs its own string; with a shared pointer, renaming or killing one track would hit
  // the other's name.
  EXPECT_NE(dst.name, src.name);
  EXPECT_STREQ(dst.name, "Bass");
  EXPECT_STREQ(dst.name2, "Fingered");
  EXPECT_EQ(dst.key_plus, 5);
  EXPECT_EQ(dst.vel_plus, -3);
  EXPECT_EQ(dst.port, 2);
  EXPECT_EQ(dst.channel, 7);
  EXPECT_EQ(dst.offset, -10);
  // Mute and bit 3 come from the source. The source's loop bit is not taken over, and the target's
  // archive bit survives.
  EXPECT_EQ(dst.flags, TRACK_MUTED | TRACK_BIT3 | TRACK_ARCHIVED);
  EXPECT_TRUE(work_changed);

  // The next Clone offers 10 again: now a non-empty target.
  current_track = 2;
  term.Type("\r");
  term.Type(" ", 1000);  // dismisses the ERROR box
  CloneTrack();
  EXPECT_TRUE(AnyShown("Cannot clone to non-empty track"));
  // Still the two events of track 1's clone; a copy of the current track would have made it 3.
  EXPECT_EQ(tracks[9].stream.count, 2);
}

TEST_F(TrackCmdTest, CloneRefusals) {
  // Onto the source itself: a non-empty target.
  term.Type("2\r");
  term.Type(" ", 1000);
  CloneTrack();
  EXPECT_TRUE(AnyShown("(We're cloning, not gene-splicing!)"));
  EXPECT_EQ(tracks[1].stream.count, 2);
  // An empty source.
  snapshots.clear();
  current_track = 7;
  term.Type(" ", 1000);
  CloneTrack();
  EXPECT_TRUE(AnyShown("Cannot clone empty track"));
  // Two selected tracks: nothing is asked (an Enter would clone onto track 1).
  current_track = 1;
  SetTrackSelected(2, true);
  SetTrackSelected(3, true);
  work_changed = false;
  term.Type("\r");
  CloneTrack();
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(tracks[0].stream.count, 1);
}

// Track 3 gets a name, a key offset and a cleared mute flag, so that Wipe, which keeps settings,
// can be told from Kill, which resets them. The answer "n" must leave the events alone.
TEST_F(TrackCmdTest, KillFreesWholeTracksAndWipeOnlyTheirEvents) {
  SetTrackSelected(3, true);
  SetString(&tracks[3].name, "Drums");
  tracks[3].flags &= static_cast<uint8_t>(~TRACK_MUTED);
  tracks[3].key_plus = 4;
  ASSERT_EQ(ComputeSongEnd(), 360u);

  term.Type("n");
  KillTracks();
  EXPECT_EQ(tracks[3].stream.count, 4);

  term.Type("y");
  WipeTracks();
  EXPECT_EQ(tracks[1].stream.count, 0);
  EXPECT_EQ(tracks[3].stream.count, 0);
  EXPECT_STREQ(tracks[3].name, "Drums");
  EXPECT_EQ(tracks[3].key_plus, 4);
  // Only track 3 is selected; the current track is wiped too but is not part of this count.
  EXPECT_EQ(selected_count, 1);
  EXPECT_TRUE(tracks[3].flags & TRACK_SELECTED);
  EXPECT_EQ(song_end, 240u);  // track 3 (0-based 2) is the last with events

  Fill(3, 2);
  term.Type("y");
  KillTracks();
  EXPECT_EQ(tracks[3].stream.count, 0);
  EXPECT_EQ(tracks[3].name, nullptr);
  EXPECT_EQ(tracks[3].key_plus, 0);
  // The exact value matters: a killed track is back to muted, with its selected bit gone as well.
  EXPECT_EQ(tracks[3].flags, TRACK_MUTED);
  EXPECT_EQ(selected_count, 0);
  EXPECT_EQ(tracks[2].stream.count, 3);
  EXPECT_TRUE(work_changed);
}

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (int t = 0; t < 5; ++t) out.push_back(tracks[t].name ? tracks[t].name : "-");
  return out;
}

// Names compare by character code, capitals before small letters: "B", "a", "b". Descending turns
// the whole order round, so the 253 unnamed tracks come first and the named ones fill 253 to 255.
TEST_F(TrackCmdTest, SortByNamePutsUnnamedTracksLastAscendingAndFirstDescending) {
  SetString(&tracks[0].name, "b");
  SetString(&tracks[2].name, "B");
  SetString(&tracks[3].name, "a");
  SortTrackTable(SORT_BY_NAME, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "a", "b", "-", "-"}));
  EXPECT_EQ(tracks[0].stream.count, 3);  // records move with their events
  SortTrackTable(SORT_BY_NAME, true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"-", "-", "-", "-", "-"}));
  EXPECT_STREQ(tracks[253].name, "b");
  EXPECT_STREQ(tracks[255].name, "B");
}

TEST_F(TrackCmdTest, SortKeys) {
  struct Case {
    int key;
    bool descending;
    int first_events;  // event count of the first track after sorting
  } cases[] = {
      {SORT_BY_EVENTS, true, 4},
      {SORT_BY_EVENTS, false, 0},
      {SORT_BY_CHANNEL, false, 2},  // only track 1 has a channel; none sorts last
      {SORT_BY_PORT, true, 3},
      {SORT_BY_SELECTED, true, 1},
  };
  // Sorting moves whole records, so the table is rebuilt for each case to put the channel, port
  // and selection on known tracks again.
  for (const Case& c : cases) {
    ClearTrackTable();
    for (int t = 0; t < 4; ++t) Fill(t, t + 1);
    tracks[1].channel = 15;
    tracks[2].port = 5;
    SetTrackSelected(0, true);
    SortTrackTable(c.key, c.descending);
    EXPECT_EQ(tracks[0].stream.count, c.first_events) << c.key << " " << c.descending;
  }
}

TEST_F(TrackCmdTest, SortThroughItsDialogAndRefusedWhilePlaying) {
  tracks[2].channel = 0;
  tracks[0].channel = 3;
  term.Type(std::string(keys::DOWN) + keys::DOWN + keys::DOWN + keys::DOWN);  // Forced MIDI channel
  term.Type("\r");
  SortTracks();
  EXPECT_EQ(tracks[0].stream.count, 3);
  EXPECT_EQ(tracks[1].stream.count, 1);
  EXPECT_TRUE(work_changed);
  // The key and order persist; while busy nothing is asked.
  playing = true;
  // Read just before the call, so that exactly one new bell is required for the refusal.
  const int bells = term.Bells();
  SortTracks();
  EXPECT_EQ(term.Bells(), bells + 1);
  playing = false;
  term.Type("\tD\r");  // same key, Descending
  SortTracks();
  // Channel 0 was first in ascending order, so the track with 3 events is now at the very end.
  EXPECT_EQ(tracks[255].stream.count, 3);
}

// The second solo must keep the mute flags saved by the first. Saving again would record only
// track 5 as audible, and EndSolo would lose 2 and 9.
TEST_F(TrackCmdTest, SoloAndEndSoloRestoreTheSavedMuteFlags) {
  for (int t : {2, 5, 9}) tracks[t].flags &= static_cast<uint8_t>(~TRACK_MUTED);
  SoloTrack(5);
  SoloTrack(9);
  for (int t = 0; t < TRACK_COUNT; ++t) EXPECT_EQ((tracks[t].flags & TRACK_MUTED) == 0, t == 9) << t;
  EXPECT_EQ(solo_track, 9);
  tracks[100].flags &= static_cast<uint8_t>(~TRACK_MUTED);  // changed during the solo: overwritten
  EndSolo();
  for (int t = 0; t < TRACK_COUNT; ++t) {
    EXPECT_EQ((tracks[t].flags & TRACK_MUTED) == 0, t == 2 || t == 5 || t == 9) << t;
  }
  EXPECT_EQ(solo_track, -1);
  EXPECT_FALSE(work_changed);
  EndSolo();  // nothing to end
  // Two solos and the first EndSolo; the EndSolo with no solo running does not refresh.
  EXPECT_EQ(view_refreshes, 3);
}

}  // namespace
}  // namespace quav
