// Work files of the first releases: every header field, track record and
// event kind translated into the song; the comments file beside it; the
// differences between 1.0 and 1.1; damaged files keep the old song.
#include <algorithm>
#include <string>
#include <vector>

#include "files/file_hooks.h"
#include "files/release1.h"
#include "files/release1_maker.h"
#include "files/songreset.h"
#include "files_fixture.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "song/comments.h"
#include "song/keysig.h"
#include "song/ownstring.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav::test {
namespace {

// Composes first-release work files in memory, loads them through LoadRelease1File and checks the
// global song state that results. The three vectors here record what the loader says and sends:
// progress messages, error boxes and commands to the MIDI interface. The fixture installs hooks
// that fill them and clears them before each test. Failure tests compare SongSnapshot before and
// after, because a refused file must leave the old song as it was.
std::vector<std::string> messages;
std::vector<std::string> boxes;
std::vector<std::vector<uint8_t>> sent;

// Load writes a composed file into the private directory and loads it. Events and CommentsText
// give the resulting state as plain bytes for comparison.
class Release1Test : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    messages.clear();
    boxes.clear();
    sent.clear();
    file_hooks.show_message = [](const char* text) { messages.emplace_back(text); };
    SetErrorBoxHook([](const char* a, const char* b) { boxes.push_back(std::string(a) + " / " + b); });
    // Each command is kept as one vector, the command byte followed by its data, so that tests can
    // look for whole commands and their order.
    SetMpuSendHook([](uint8_t cmd, const uint8_t* data, int n) {
      std::vector<uint8_t> c{cmd};
      c.insert(c.end(), data, data + n);
      sent.push_back(c);
      return true;
    });
  }
  // The hooks go first and the base class last, so closing the session no longer reaches them.
  // They are global and would otherwise stay installed for later tests.
  void TearDown() override {
    SetMpuSendHook(nullptr);
    SetErrorBoxHook(nullptr);
    file_hooks = FileHooks{};
    FilesTest::TearDown();
  }
  Release1Result Load(const Release1File& file, const std::string& name = "OLD.WRK") {
    Write(name, file.Build());
    return LoadRelease1File(Path(name).c_str());
  }
  // A track's events as their bytes.
  static std::string Events(int track) {
    // Comparing raw bytes covers each field of an event, and the count as well, since the string's
    // length depends on it.
    const Stream& s = tracks[static_cast<size_t>(track)].stream;
    return std::string(reinterpret_cast<const char*>(StreamEvents(s)), s.count * sizeof(Event));
  }
  static std::string CommentsText() {
    return std::string(static_cast<const char*>(HandlePtr(comments.handle)), comments.length);
  }
};

// The expected side of Events: both sides use the in-memory form of Event.
std::string Raw(const std::vector<Event>& events) {
  return std::string(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(Event));
}

// A song using every header field, several kinds of track record and every
// event kind, with settings away from the empty song's.
Release1File RichFile(uint8_t version) {
  Release1File f;
  f.version = version;
  f.now = 240;
  f.from = 120;
  f.thru = 960;
  f.song_end = 99999;  // recomputed from the events
  f.tempo = 90;
  f.numerator = 3;
  f.denominator = 8;
  f.key = 7;
  // More than 24 bits; it arrives in the song as 0xFFFFFF.
  f.stop_time = 0x1FFFFFF;
  f.rewind_time = 480;
  f.accept_mask = 0x00F1;
  f.locate_delay = 25;
  f.rewind = 3;  // only bit 0 counts
  f.zero_controllers = 1;
  f.song_position = 0;
  f.continues = 0;
  f.tracks[0] = {2, 12, -10, 1, 1, "Piano"};
  // The lowest key offset, -128, is read as -127. A name of 15 dashes stands for no name, and the
  // zero in active means muted.
  f.tracks[1] = {-1, static_cast<int8_t>(0x80), 127, 0, 0, std::string(15, '-')};
  // 0xFE has bit 0 clear, so the track is not selected although the byte is not zero. A name of
  // spaces gives no name either.
  f.tracks[2] = {15, 0, 0, 1, 0xFE, std::string(15, ' ')};
  f.tracks[3] = {16, 0, 0, 1, 0, "Fifteen chars!!"};  // no channel 17: none
  f.tracks[4] = {0, 0, 0, 1, 0, std::string(16, 'x')};  // no terminator: 15 are kept
  f.tracks[255] = {9, 0, 0, 1, 0, "Last"};
  // Status 0x10 is a tempo change with the tempo in data1, and the event with status 0x20 reaches
  // no track. The last time, 0x1234567, keeps its low 24 bits and becomes 0x234567. The low half
  // of a channel status is kept as the channel.
  f.events = {
      {0, 0, 0x90, 60, 100, 120},  {10, 0, 0xA1, 61, 50, 0},   {20, 0, 0xB2, 7, 99, 0},
      {30, 0, 0xC3, 5, 0, 0},       {40, 0, 0xD4, 70, 0, 0},    {50, 0, 0xE5, 0, 64, 0},
      {60, 0, 0xF0, 3, 0, 0},       {100, 0, 0x20, 1, 2, 3},    {480, 0, 0x10, 140, 0, 0},
      {960, 1, 0x10, 60, 0, 0},     {5, 1, 0x9F, 40, 1, 0xFFFF}, {0x1234567, 255, 0x99, 36, 127, 30},
  };
  return f;
}

TEST_F(Release1Test, EveryFieldOfARelease11FileReachesTheSong) {
  // A name and a set change flag from before the load, to show that the old song is cleared and
  // the new one counts as unchanged.
  SetString(&tracks[7].name, "Old song");
  work_changed = true;
  const Release1Result r = Load(RichFile(RELEASE1_1));
  ASSERT_TRUE(r.file.ok());
  EXPECT_TRUE(r.song_replaced);
  EXPECT_EQ(r.version, RELEASE1_1);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(tracks[7].name, nullptr);

  struct TrackCase {
    int track;
    int8_t channel, key_plus, vel_plus;
    uint8_t flags;
    const char* name;
  };
  const TrackCase expected_tracks[] = {
      {0, 2, 12, -10, TRACK_SELECTED, "Piano"},
      {1, -1, -127, 127, TRACK_MUTED, nullptr},
      {2, 15, 0, 0, 0, nullptr},
      {3, -1, 0, 0, 0, "Fifteen chars!!"},
      {4, 0, 0, 0, 0, "xxxxxxxxxxxxxxx"},
      {100, -1, 0, 0, 0, nullptr},
      {255, 9, 0, 0, 0, "Last"},
  };
  for (const TrackCase& c : expected_tracks) {
    const Track& t = tracks[static_cast<size_t>(c.track)];
    EXPECT_EQ(t.channel, c.channel) << c.track;
    EXPECT_EQ(t.key_plus, c.key_plus) << c.track;
    EXPECT_EQ(t.vel_plus, c.vel_plus) << c.track;
    EXPECT_EQ(t.flags, c.flags) << c.track;
    EXPECT_STREQ(t.name, c.name) << c.track;
    EXPECT_EQ(t.name2, nullptr) << c.track;
    EXPECT_EQ(t.offset, 0) << c.track;
    EXPECT_EQ(t.port, 0) << c.track;
  }
  // Has to agree with the track flags: only track 0 was marked as selected.
  EXPECT_EQ(selected_count, 1);

  const std::string track0 = Raw({MakeEvent(0, 0x90, 60, 100, 120), MakeEvent(10, 0xA1, 61, 50),
                                     MakeEvent(20, 0xB2, 7, 99),        MakeEvent(30, 0xC3, 5),
                                     MakeEvent(40, 0xD4, 70),           MakeEvent(50, 0xE5, 0, 64),
                                     MakeEvent(60, 0xF0, 3)});
  EXPECT_EQ(Events(0), track0);
  EXPECT_EQ(Events(1), Raw({MakeEvent(5, 0x9F, 40, 1, 0xFFFF)}));
  EXPECT_EQ(Events(255), Raw({MakeEvent(0x234567, 0x99, 36, 127, 30)}));
  // The end of the last event, not the 99999 from the header.
  EXPECT_EQ(song_end, 0x234567u);

  // The header's tempo at 0 and the change on the playing track; the one on
  // the muted track is dropped.
  ASSERT_EQ(tempo_map.count, 2);
  EXPECT_EQ(int{TempoEntries()[0].tempo}, 90);
  EXPECT_EQ(uint32_t{TempoEntries()[1].start}, 480u);
  EXPECT_EQ(int{TempoEntries()[1].tempo}, 140);
  ASSERT_EQ(meter_map.count, 1);
  EXPECT_EQ(MeterEntries()[0].numerator, 3);
  // The denominator is stored as a power of two: 8 becomes 3.
  EXPECT_EQ(MeterEntries()[0].denominator_log2, 3);

  EXPECT_EQ(now, 240u);
  EXPECT_EQ(from_time, 120u);
  EXPECT_EQ(thru_time, 960u);
  EXPECT_EQ(key_signature, 7);
  EXPECT_EQ(shuttle_stop_time, 0xFFFFFFu);
  EXPECT_EQ(shuttle_rewind_time, 480u);
  // The file's value 3 sets the rewind flag alone.
  EXPECT_EQ(shuttle_flags, SHUTTLE_REWIND);
  EXPECT_EQ(realtime.accept_mask, 0x00F1);
  EXPECT_EQ(realtime.locate_delay, 25);
  EXPECT_TRUE(realtime.zero_controllers);
  EXPECT_FALSE(realtime.send_song_position);
  EXPECT_FALSE(realtime.send_continues);
  // The acceptance mask goes to the interface at once.
  const std::vector<uint8_t> low{0xEE, 0xF1}, high{0xEF, 0x00};
  const auto at = std::find(sent.begin(), sent.end(), low);
  ASSERT_NE(at, sent.end());
  ASSERT_NE(at + 1, sent.end());
  EXPECT_EQ(*(at + 1), high);

  const std::vector<std::string> expected_messages = {
      "File is a Release 1.0/1.1 file. . .translating. . .",
      "Translating old format file. . .0 events left. . .",
      "Release 1.1 file loaded OK.",
  };
  EXPECT_EQ(messages, expected_messages);
  // Even without a comments file the text is not empty: one line feed and the terminating zero.
  EXPECT_EQ(CommentsText(), std::string("\n\0", 2));  // no NOT file: nothing said
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Release1Test, ARelease10FileIgnoresTheTransportBytes) {
  ResetSong();
  // Taken from an empty song before the load, so the test does not repeat the default value.
  const uint32_t fresh_stop = shuttle_stop_time;
  ASSERT_TRUE(Load(RichFile(RELEASE1_0)).file.ok());
  // A newly made settings object supplies the defaults that the ignored bytes must leave in place.
  const RealtimeSettings fresh;
  EXPECT_EQ(shuttle_stop_time, fresh_stop);
  EXPECT_EQ(shuttle_rewind_time, 0u);
  EXPECT_EQ(shuttle_flags, 0);
  EXPECT_EQ(realtime.accept_mask, fresh.accept_mask);
  EXPECT_EQ(realtime.locate_delay, fresh.locate_delay);
  EXPECT_EQ(realtime.zero_controllers, fresh.zero_controllers);
  EXPECT_EQ(realtime.send_song_position, fresh.send_song_position);
  EXPECT_EQ(realtime.send_continues, fresh.send_continues);
  // The mask in the file is ignored, so its command must not reach the interface.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::vector<uint8_t>{0xEE, 0xF1}), 0);
  // Everything else is read as from 1.1, and the closing words are the same.
  EXPECT_EQ(key_signature, 7);
  EXPECT_EQ(int{TempoEntries()[0].tempo}, 90);
  EXPECT_STREQ(tracks[0].name, "Piano");
  EXPECT_EQ(messages.back(), "Release 1.1 file loaded OK.");
}

TEST_F(Release1Test, MeterAndTempoFromTheHeader) {
  struct Case {
    uint8_t tempo, numerator, denominator;
    int want_tempo, want_numerator, want_log2;
  };
  // Each row gives the three header bytes, then the tempo, numerator and power of two expected.
  // The limits are tried from both sides: tempo 8 and 250 are taken, 7 and 251 are not.
  const Case cases[] = {
      {8, 1, 1, 8, 1, 0},      {250, 7, 2, 250, 7, 1}, {100, 4, 4, 100, 4, 2}, {60, 6, 8, 60, 6, 3},
      {60, 5, 16, 60, 5, 4},   {60, 9, 32, 60, 9, 5},
      // Out of range: the empty song's tempo 100 and 4/4 stay.
      {7, 4, 64, 100, 4, 2},   {251, 0, 4, 100, 4, 2},
      // A denominator that is no note value passes as the power itself.
      {120, 3, 3, 120, 3, 3},
  };
  for (const Case& c : cases) {
    Release1File f;
    f.tempo = c.tempo;
    f.numerator = c.numerator;
    f.denominator = c.denominator;
    // Each load starts from the empty song. The row with tempo 7 relies on this: it expects 100
    // and 4/4 although the row before it left 60 and 9/32.
    ASSERT_TRUE(Load(f).file.ok());
    EXPECT_EQ(int{TempoEntries()[0].tempo}, c.want_tempo) << int{c.tempo};
    EXPECT_EQ(MeterEntries()[0].numerator, c.want_numerator) << int{c.denominator};
    EXPECT_EQ(MeterEntries()[0].denominator_log2, c.want_log2) << int{c.denominator};
  }
}

TEST_F(Release1Test, ProgressIsShownEveryHundredEventsLeft) {
  Release1File f;
  // With 250 events the count left reaches a multiple of 100 after 50, 150 and 250 events, which
  // gives the messages for 200, 100 and 0.
  for (uint32_t i = 0; i < 250; ++i) f.events.push_back({i, 3, 0x90, 60, 64, 10});
  ASSERT_TRUE(Load(f).file.ok());
  const std::vector<std::string> expected = {
      "File is a Release 1.0/1.1 file. . .translating. . .",
      "Translating old format file. . .200 events left. . .",
      "Translating old format file. . .100 events left. . .",
      "Translating old format file. . .0 events left. . .",
      "Release 1.1 file loaded OK.",
  };
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(tracks[3].stream.count, 250);
}

TEST_F(Release1Test, EventsOutOfOrderAreSortedKeepingTies) {
  Release1File f;
  // The first data byte numbers the events in file order. Sorted by time with ties kept, the order
  // becomes 2, 4, 1, 3.
  f.events = {{50, 0, 0x90, 1, 1, 1}, {10, 0, 0x90, 2, 1, 1}, {50, 0, 0x90, 3, 1, 1}, {10, 0, 0x90, 4, 1, 1}};
  ASSERT_TRUE(Load(f).file.ok());
  EXPECT_EQ(Events(0), Raw({MakeEvent(10, 0x90, 2, 1, 1), MakeEvent(10, 0x90, 4, 1, 1), MakeEvent(50, 0x90, 1, 1, 1),
                             MakeEvent(50, 0x90, 3, 1, 1)}));
}

TEST_F(Release1Test, TheCommentsFileBesideIsRead) {
  // The name differs in case from SONG.WRK, so the file must be found without regard to case. Byte
  // 0x1A ends the text and what follows is ignored.
  Write("song.not", "First line\r\nSecond line\r\n\x1Anot text any more");
  Release1File f;
  ASSERT_TRUE(Load(f, "SONG.WRK").file.ok());
  // Carriage returns are dropped, then a line feed and a zero are added: 11 + 12 + 2 = 25 bytes.
  // The explicit length keeps the zero in the expected string.
  EXPECT_EQ(CommentsText(), std::string("First line\nSecond line\n\n\0", 25));
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1], "Loading comments from SONG.NOT file. . . .");
  EXPECT_TRUE(boxes.empty());

  // A text larger than the block is cut, with a box.
  Write("BIG.NOT", std::string(70000, 'a'));
  ASSERT_TRUE(Load(f, "big.wrk").file.ok());
  // The kept text is RELEASE1_COMMENTS_MAX - 3 characters long, and the added line feed and zero
  // bring the total to one below the maximum.
  EXPECT_EQ(comments.length, RELEASE1_COMMENTS_MAX - 1);
  EXPECT_EQ(CommentsText(), std::string(RELEASE1_COMMENTS_MAX - 3, 'a') + std::string("\n\0", 2));
  EXPECT_EQ(boxes, std::vector<std::string>{"Notepad file was too big. / It was truncated."});
}

TEST_F(Release1Test, DamagedFilesKeepTheOldSong) {
  const std::string good = RichFile(RELEASE1_1).Build();
  Release1File uncounted = RichFile(RELEASE1_1);
  uncounted.count = 13;  // one more than the file holds
  struct Case {
    const char* what;
    std::string bytes;
    WorkFileStatus status;
    const char* line1;
    const char* line2;
  };
  // The first four cases fail on the header: too short, or a version byte of 18 or 15. In the last
  // two the header is good and the events end early, once inside the last 10-byte event and once
  // because the count is one too high.
  const Case cases[] = {
      {"empty", "", WRK_NOT_WORK_FILE, "Not a Quaverly work file", "Nothing loaded"},
      {"short header", good.substr(0, RELEASE1_HEADER_BYTES - 1), WRK_NOT_WORK_FILE, "Not a Quaverly work file",
       "Nothing loaded"},
      {"version 18", std::string(1, '\x12') + good.substr(1), WRK_NOT_WORK_FILE, "Not a Quaverly work file",
       "Nothing loaded"},
      {"version 15", std::string(1, '\x0F') + good.substr(1), WRK_NOT_WORK_FILE, "Not a Quaverly work file",
       "Nothing loaded"},
      {"event cut", good.substr(0, good.size() - 3), WRK_END_OF_FILE, "Cannot load", "Unexpected end-of-file"},
      {"count too high", uncounted.Build(), WRK_END_OF_FILE, "Cannot load", "Unexpected end-of-file"},
  };
  // A song with kept values away from their defaults, so that even a partial reset would show in
  // the snapshot.
  BuildRichSong();
  work_changed = true;
  const std::string before = SongSnapshot();
  for (const Case& c : cases) {
    Write("bad.wrk", c.bytes);
    const Release1Result r = LoadRelease1File(Path("bad.wrk").c_str());
    EXPECT_EQ(r.file.status, c.status) << c.what;
    EXPECT_FALSE(r.song_replaced) << c.what;
    EXPECT_STREQ(Release1ErrorReport(r).line1, c.line1) << c.what;
    EXPECT_STREQ(Release1ErrorReport(r).line2, c.line2) << c.what;
    EXPECT_EQ(SongSnapshot(), before) << c.what;
    // A refused file must not clear the mark for unsaved changes, because the old song is still
    // the one in memory.
    EXPECT_TRUE(work_changed) << c.what;
  }
  // Not even the translating message appeared, so the length of the file is checked before the
  // translation starts.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(LoadRelease1File(Path("missing.wrk").c_str()).file.status, WRK_CANNOT_OPEN);
}

TEST_F(Release1Test, RunningOutOfMemory) {
  Release1File f;
  // 5000 events need 50000 bytes in the file but 40000 in the song, at 8 bytes each.
  for (uint32_t i = 0; i < 5000; ++i) f.events.push_back({i, 0, 0x90, 60, 64, 10});
  Write("big.wrk", f.Build());
  struct Case {
    uint32_t room;  // bytes left free
    bool song_replaced;
  };
  // Too little for the header's block: nothing changes. Room for the header
  // but not the 40000 bytes of events: the empty song.
  const Case cases[] = {{1000, false}, {20000, true}};
  for (const Case& c : cases) {
    BuildRichSong();
    const std::string before = SongSnapshot();
    // Every free block but room bytes taken.
    std::vector<Handle> fillers;
    // One block may not be enough, as free memory can lie in several pieces. The loop goes on
    // until the largest piece is no bigger than room, and its condition keeps the requested size
    // above zero.
    for (uint32_t free = HeapLargestFree(true); free > c.room; free = HeapLargestFree(true)) {
      fillers.push_back(AllocHandle(free - c.room));
      ASSERT_NE(fillers.back(), NULL_HANDLE);
    }
    const Release1Result r = LoadRelease1File(Path("big.wrk").c_str());
    // Freed before the snapshots and the reset, so that these do not run in a full heap.
    for (Handle h : fillers) FreeHandle(h);
    EXPECT_EQ(r.file.status, WRK_NO_MEMORY) << c.room;
    EXPECT_EQ(r.song_replaced, c.song_replaced) << c.room;
    EXPECT_STREQ(Release1ErrorReport(r).line1, "Not enough memory");
    // Taken before ResetSong, which then provides the empty song to compare with and clears the
    // state for the next case.
    const std::string after = SongSnapshot();
    ResetSong();
    // Comparing inside EXPECT_TRUE keeps a failure message short; EXPECT_EQ would print both
    // binary snapshots.
    EXPECT_TRUE(after == (c.song_replaced ? SongSnapshot() : before)) << c.room;
  }
}

TEST_F(Release1Test, ALoadedOldSongSavesAsACurrentWorkFile) {
  Write("comments.not", "Old notes\n");
  ASSERT_TRUE(Load(RichFile(RELEASE1_1), "COMMENTS.WRK").file.ok());
  const std::string translated = SongSnapshot();
  // Saves over the old file under the same name, so the header check below also shows that the old
  // format was replaced.
  ASSERT_TRUE(SaveWorkFile(Path("COMMENTS.WRK").c_str()).ok());
  EXPECT_EQ(ReadFileBytes(Path("COMMENTS.WRK")).substr(0, WORK_FILE_HEADER_BYTES), Header());
  // Without the reset, a load that did nothing would still pass the comparison.
  ResetSong();
  ASSERT_TRUE(LoadWorkFile(Path("COMMENTS.WRK").c_str()).ok());
  EXPECT_EQ(SongSnapshot(), translated);
}

}  // namespace
}  // namespace quav::test
