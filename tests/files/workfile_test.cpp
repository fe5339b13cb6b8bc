// Saving and loading whole songs: every kept byte survives, damaged and
// unusual files leave a valid song.
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_hooks.h"
#include "platform/report.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "files/wrkchunks.h"
#include "files_fixture.h"
#include "midi/mpu.h"
#include "midi/settings.h"
#include "song/keysig.h"
#include "platform/progstate.h"
#include "song/clipboard.h"
#include "song/comments.h"
#include "song/ownstring.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"

namespace quav::test {
namespace {

using WorkFileTest = FilesTest;

// Resets the live song as a side effect, so a test must take its own snapshot first. Tests compare
// whole-song snapshots before and after an operation, and this one is the yardstick for "nothing
// was loaded".
std::string EmptySongSnapshot() {
  ResetSong();
  return SongSnapshot();
}

// The reset between saving and loading matters: without it, a load that did nothing would still
// match the first snapshot.
TEST_F(WorkFileTest, SaveThenLoadKeepsEveryByteOfTheSong) {
  BuildRichSong();
  const std::string before = SongSnapshot();
  ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  const std::string empty = EmptySongSnapshot();
  ASSERT_NE(before, empty);

  // Set by hand so that finding it false afterwards is the work of the load.
  work_changed = true;
  ASSERT_TRUE(LoadWorkFile(Path("song.wrk").c_str()).ok());
  EXPECT_EQ(SongSnapshot(), before);
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(tracks[9].flags, TRACK_BIT3);
  EXPECT_EQ(selected_count, 3);

  // Writing the loaded song again gives the same file.
  ASSERT_TRUE(SaveWorkFile(Path("again.wrk").c_str()).ok());
  // Equal bytes show that loading and saving settle at once: nothing is reordered, added or
  // rounded on a second pass.
  EXPECT_EQ(ReadFileBytes(Path("again.wrk")), ReadFileBytes(Path("song.wrk")));
}

// Walks the file by its own lengths. Each chunk is a type byte, a 4-byte length and that many
// payload bytes, so the next one starts 5 + length further on. One wrong length would make the
// walk miss the end byte.
TEST_F(WorkFileTest, WrittenFileHasHeaderExactLengthsAndEndByte) {
  BuildRichSong();
  ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  const std::string f = ReadFileBytes(Path("song.wrk"));
  ASSERT_GE(f.size(), 12u);
  EXPECT_EQ(f.substr(0, 11), Header());
  size_t pos = 11;
  std::vector<int> types;
  while (pos < f.size() && static_cast<uint8_t>(f[pos]) != 0xFF) {
    types.push_back(static_cast<uint8_t>(f[pos]));
    // Keeps the length read below inside the file, in case an earlier length was wrong.
    ASSERT_LE(pos + 5, f.size());
    uint32_t len;
    std::memcpy(&len, f.data() + pos + 1, 4);
    pos += 5 + len;
  }
  EXPECT_EQ(pos, f.size() - 1) << "the end byte closes the file";
  // Regions are saved for the whole table, one chunk each, whether or not they are all in use.
  EXPECT_EQ(std::count(types.begin(), types.end(), CHUNK_REGION), REGION_COUNT);
  EXPECT_EQ(std::count(types.begin(), types.end(), CHUNK_SYSX), 4);
  EXPECT_EQ(std::count(types.begin(), types.end(), CHUNK_TRACK_OFFSET), 4);
  // The save goes through a temporary file with this name, which must be gone once it succeeds.
  EXPECT_FALSE(DosExists(Path("song.wrk.new").c_str()));
}

TEST_F(WorkFileTest, HeaderAndEndByteOnlyLoadsTheEmptySong) {
  BuildRichSong();
  work_changed = true;
  Write("bare.wrk", Header() + End());
  ASSERT_TRUE(LoadWorkFile(Path("bare.wrk").c_str()).ok());
  EXPECT_FALSE(work_changed);
  // Taken before EmptySongSnapshot resets the song, or the comparison would be of one empty song
  // with another.
  const std::string loaded = SongSnapshot();
  // The same as File / New, which keeps the clock source and the other
  // settings a new song does not reset.
  EXPECT_EQ(loaded, EmptySongSnapshot());
  EXPECT_EQ(tracks[0].stream.count, 0);
  EXPECT_EQ(comments.length, EMPTY_TEXT_LENGTH);
}

// Reversing flips every pair of chunks, so the load cannot depend on one kind coming before
// another, such as a track's fields before its events.
TEST_F(WorkFileTest, ChunksInAnotherOrderLoadTheSame) {
  BuildRichSong();
  ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  const std::string before = SongSnapshot();
  // Split the saved file into chunks and write them back to front.
  const std::string f = ReadFileBytes(Path("song.wrk"));
  std::vector<std::string> chunks;
  // The end byte stops the loop and is left out of the list; it is added again after the reversed
  // chunks, since it ends reading wherever it stands.
  for (size_t pos = 11; static_cast<uint8_t>(f[pos]) != 0xFF;) {
    uint32_t len;
    std::memcpy(&len, f.data() + pos + 1, 4);
    chunks.push_back(f.substr(pos, 5 + len));
    pos += 5 + len;
  }
  std::string reversed = Header();
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) reversed += *it;
  Write("reversed.wrk", reversed + End());
  ResetSong();
  ASSERT_TRUE(LoadWorkFile(Path("reversed.wrk").c_str()).ok());
  EXPECT_EQ(SongSnapshot(), before);
}

// The payload is the track number, the event count, then 8 bytes per event. A time takes three of
// them, low word first: 0x012345 is stored as 45 23 01. Every event is a note on key 60, velocity
// 100, length 10, so only the times distinguish them.
std::string EventsChunk(unsigned track, std::initializer_list<uint32_t> times) {
  Bytes b;
  b.u16(track).u16(static_cast<unsigned>(times.size()));
  for (uint32_t t : times) b.u16(t & 0xFFFF).u8(t >> 16).u8(0x90).u8(60).u8(100).u16(10);
  return Chunk(CHUNK_EVENTS, b.s);
}

std::vector<uint32_t> Times(const Stream& s) {
  std::vector<uint32_t> out;
  for (uint16_t i = 0; i < s.count; ++i) out.push_back(StreamEvents(s)[i].time());
  return out;
}

// Track 1 keeps only its second chunk. Track 2's later chunk is empty and so clears it, giving its
// block back. Track 3 arrives out of order and is sorted, with both events at 10 kept.
TEST_F(WorkFileTest, EventsChunksReplaceEarlierOnesAndKeepStreamsSorted) {
  Write("events.wrk", Header() + EventsChunk(1, {5, 6, 7}) + EventsChunk(1, {10, 20}) +
                          EventsChunk(2, {1, 2}) + EventsChunk(2, {}) +
                          EventsChunk(3, {30, 10, 20, 10}) + End());
  ASSERT_TRUE(LoadWorkFile(Path("events.wrk").c_str()).ok());
  EXPECT_EQ(Times(tracks[1].stream), (std::vector<uint32_t>{10, 20}));
  EXPECT_EQ(tracks[2].stream.count, 0);
  EXPECT_EQ(tracks[2].stream.handle, NULL_HANDLE);
  EXPECT_EQ(Times(tracks[3].stream), (std::vector<uint32_t>{10, 10, 20, 30}));
  // The end is the time of the last event, 30, not 40 where its note stops.
  EXPECT_EQ(song_end, 30u);
  // Nothing of the replaced streams is left behind: only the song's own
  // blocks (two streams, two maps, comments) are in use.
  ResetSong();
  // Measured with the empty song's own blocks in use. After the second load, freeing the two
  // streams should bring the heap back to this figure; a block left over from track 1's or 2's
  // first chunk would make it smaller.
  const uint32_t empty_free = HeapFreeBytes();
  ASSERT_TRUE(LoadWorkFile(Path("events.wrk").c_str()).ok());
  FreeStream(tracks[1].stream);
  FreeStream(tracks[3].stream);
  CompactHeap();
  EXPECT_EQ(HeapFreeBytes(), empty_free);
}

// Chunks numbered beyond their tables are skipped whole; what follows loads.
TEST_F(WorkFileTest, OutOfRangeNumbersSkipTheirChunks) {
  // Numbers too big for a byte show whether they are cut before the check: 256 would become track
  // 0 and the 300 below track 44, and the final snapshot would differ.
  const std::string name_track = Bytes().u16(256).str("overflow").str("").u8(0).u8(0).u8(0).u8(0).u8(0).s;
  const std::string offset = Bytes().u16(300).u16(99).s;
  const std::string slot = Bytes().u8(64).u16(2).u8(1).str("x").u8(0xF0).u8(0xF7).s;
  const std::string region = Bytes().u8(10).str("far").u32(1).u32(2).raw(std::string(32, '\xFF')).s;
  const std::string unknown = Bytes().raw("whatever is in here").s;
  Write("range.wrk", Header() + Chunk(CHUNK_TRACK, name_track) + EventsChunk(256, {1, 2}) +
                         Chunk(CHUNK_TRACK_OFFSET, offset) + Chunk(CHUNK_SYSX, slot) +
                         Chunk(CHUNK_REGION, region) + Chunk(77, unknown) + EventsChunk(4, {9}) +
                         End());
  const std::string empty = SongSnapshot();
  ASSERT_TRUE(LoadWorkFile(Path("range.wrk").c_str()).ok());
  EXPECT_EQ(Times(tracks[4].stream), (std::vector<uint32_t>{9}));
  // Takes away the one thing that should have loaded, and the song end of 9 that came with it, so
  // the rest can be compared with the empty song.
  FreeStream(tracks[4].stream);
  ComputeSongEnd();
  EXPECT_EQ(SongSnapshot(), empty);
}

TEST_F(WorkFileTest, LongStringsAreCutToWhatTheirOwnersKeep) {
  const std::string long_name(200, 'n');
  // The explicit length 5 keeps the zero byte inside the string. The loaded name stops there,
  // since names are C strings.
  const std::string track = Bytes().u16(0).str(long_name).str(std::string("ab\0cd", 5)).u8(0).u8(0).u8(0).u8(0).u8(0).s;
  const std::string slot = Bytes().u8(1).u16(0).u8(0).str(long_name).s;
  const std::string region = Bytes().u8(2).str(long_name).u32(0).u32(0).raw(std::string(32, '\0')).s;
  Write("long.wrk", Header() + Chunk(CHUNK_TRACK, track) + Chunk(CHUNK_SYSX, slot) +
                        Chunk(CHUNK_REGION, region) + End());
  ASSERT_TRUE(LoadWorkFile(Path("long.wrk").c_str()).ok());
  EXPECT_EQ(std::string(tracks[0].name), std::string(TRACK_NAME_MAX, 'n'));
  EXPECT_STREQ(tracks[0].name2, "ab");
  EXPECT_EQ(std::string(sysx_slots[1].name), std::string(SYSX_NAME_MAX, 'n'));
  EXPECT_EQ(std::string(regions[2].name), std::string(REGION_NAME_MAX, 'n'));
}

TEST_F(WorkFileTest, OutOfRangeTrackFieldsBecomeValid) {
  // The five bytes after the names are channel, key offset, velocity offset, port and flags. 0x80
  // is -128 as a signed byte and is raised to -127; a channel or port out of range falls back to
  // its default, and unknown flag bits are dropped.
  const std::string track = Bytes().u16(3).str("").str("").u8(0x40).u8(0x80).u8(0x80).u8(200).u8(0xFF).s;
  Write("fields.wrk", Header() + Chunk(CHUNK_TRACK, track) + End());
  ASSERT_TRUE(LoadWorkFile(Path("fields.wrk").c_str()).ok());
  const Track& t = tracks[3];
  EXPECT_EQ(t.channel, -1);
  EXPECT_EQ(t.key_plus, -127);
  EXPECT_EQ(t.vel_plus, -127);
  EXPECT_EQ(t.port, 0);
  EXPECT_EQ(t.flags, TRACK_FLAG_MASK);
}

// A map needs an entry at its start, so a count of 0 must not empty it. The default is tempo 100
// in 4/4, and 4 beats of 120 ticks make 480.
TEST_F(WorkFileTest, EmptyMapChunksLeaveTheDefaultMaps) {
  Write("maps.wrk", Header() + Chunk(CHUNK_TEMPO, Bytes().u16(0).s) +
                        Chunk(CHUNK_METER, Bytes().u16(0).s) + End());
  ASSERT_TRUE(LoadWorkFile(Path("maps.wrk").c_str()).ok());
  ASSERT_EQ(tempo_map.count, 1);
  EXPECT_EQ(TempoAt(0), 100);
  ASSERT_EQ(meter_map.count, 1);
  EXPECT_EQ(NumeratorAt(0), 4);
  EXPECT_EQ(TicksPerMeasureAt(0), 480u);
}

// The first entry is moved to the start whatever its position, so tick 99 becomes 0. Later ones
// must lie beyond the last one kept: 960 stays, 480 is dropped, 1920 stays.
TEST_F(WorkFileTest, MapEntriesOutOfOrderAreDroppedAndDerivedFieldsRecomputed) {
  Bytes tempo;
  tempo.u16(4);
  for (auto [start, t] : {std::pair{99u, 120}, {960u, 60}, {480u, 200}, {1920u, 90}}) {
    // 12345 and the zero bytes stand in the derived fields, so correct values after loading can
    // only have been recomputed. The 777 in the meter entries serves the same purpose.
    tempo.u32(start).u32(12345).u16(static_cast<unsigned>(t)).raw(std::string(8, '\0'));
  }
  Bytes meter;
  meter.u16(4);
  for (auto [measure, num] : {std::pair{5u, 3u}, {3u, 6u}, {4u, 2u}, {2u, 5u}}) {
    meter.u32(777).u16(measure).u8(num).u8(2).u8(0).u8(0).u16(0);
  }
  Write("order.wrk", Header() + Chunk(CHUNK_TEMPO, tempo.s) + Chunk(CHUNK_METER, meter.s) + End());
  ASSERT_TRUE(LoadWorkFile(Path("order.wrk").c_str()).ok());
  ASSERT_EQ(tempo_map.count, 3);
  const TempoEntry* te = TempoEntries();
  EXPECT_EQ(uint32_t{te[0].start}, 0u);
  EXPECT_EQ(uint32_t{te[0].frames}, 0u);
  EXPECT_EQ(uint32_t{te[1].start}, 960u);
  EXPECT_EQ(uint32_t{te[2].start}, 1920u);
  // Entry 1 is the one with tempo 60: at 120 ticks per beat, a tick lasts about 8333.3
  // microseconds.
  EXPECT_DOUBLE_EQ(double{te[1].usec_per_tick}, 60000000.0 / (120 * 60));
  // Entry 0 (3/4) becomes measure 1, after which 3 and 4 are in order.
  ASSERT_EQ(meter_map.count, 3);
  EXPECT_EQ(MeterEntries()[0].measure, 1);
  EXPECT_EQ(MeterEntries()[1].measure, 3);
  // Two measures of 3/4 come first, 2 * 360 = 720 ticks. One measure of 6/4 adds 720 more, so
  // measure 4 starts at 1440.
  EXPECT_EQ(MeterEntries()[1].start, 2u * 3 * 120);
  EXPECT_EQ(MeterEntries()[2].measure, 4);
  EXPECT_EQ(MeterEntries()[2].start, 2u * 3 * 120 + 6 * 120);
}

TEST_F(WorkFileTest, ZeroTempoOffsetBytesKeepTheCurrentOffsets) {
  // Byte 58 is zero as well, yet the current offset stays 1: zeros count as "not set", not as a
  // choice of the first offset.
  uint8_t settings[SETTINGS_BYTES] = {};
  Write("zero.wrk", Header() + Chunk(CHUNK_SETTINGS, std::string(reinterpret_cast<char*>(settings), sizeof settings)) + End());
  ASSERT_TRUE(LoadWorkFile(Path("zero.wrk").c_str()).ok());
  EXPECT_EQ(tempo_offsets.value[0], 32);
  EXPECT_EQ(tempo_offsets.value[1], 64);
  EXPECT_EQ(tempo_offsets.value[2], 128);
  EXPECT_EQ(tempo_offsets.current, 1);

  settings[58] = 7;  // a current offset beyond the three
  // The first offset's value. It is taken although the byte before it is refused, so each field is
  // judged by itself.
  settings[59] = 5;
  Write("bad.wrk", Header() + Chunk(CHUNK_SETTINGS, std::string(reinterpret_cast<char*>(settings), sizeof settings)) + End());
  ASSERT_TRUE(LoadWorkFile(Path("bad.wrk").c_str()).ok());
  EXPECT_EQ(tempo_offsets.value[0], 5);
  EXPECT_EQ(tempo_offsets.current, 1);
}

// Calls the decoder directly, without a file. Thru is raised to From rather than From lowered, and
// the locate delay is low byte first: 0x1388 is 5000.
TEST_F(WorkFileTest, SettingsOutOfRangeAreBroughtIntoRange) {
  uint8_t in[SETTINGS_BYTES] = {};
  in[4] = 200;    // From 200 ...
  in[8] = 100;    // ... after Thru 100
  in[12] = 12;    // no such key: stays C
  in[13] = 9;     // no such clock source
  in[15] = 0x88;  // locate delay 5000
  in[16] = 0x13;
  in[34] = 99;    // count-in measures
  DecodeSettings(in);
  EXPECT_EQ(from_time, 200u);
  EXPECT_EQ(thru_time, 200u);
  EXPECT_EQ(key_signature, 0);
  EXPECT_EQ(realtime.clock_source, CLOCK_INTERNAL);
  EXPECT_EQ(realtime.locate_delay, LOCATE_DELAY_MAX);
  EXPECT_EQ(realtime.count_in, COUNT_IN_MAX);

  // Values in range come back byte for byte.
  BuildRichSong();
  uint8_t out[SETTINGS_BYTES];
  EncodeSettings(out);
  // Spoils the settings before the good ones are decoded. Otherwise the second encoding could
  // match merely because nothing had changed.
  DecodeSettings(in);
  DecodeSettings(out);
  uint8_t again[SETTINGS_BYTES];
  EncodeSettings(again);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out),
            std::string(reinterpret_cast<char*>(again), sizeof again));
}

// The text must end in a newline and a zero byte, both counted in its length. Anything after an
// inner zero is dropped. With 65535 letters, two give way to the ending, 65533 + 2, so that the
// length still fits 16 bits.
TEST_F(WorkFileTest, CommentsAreAlwaysAWellFormedText) {
  struct Case {
    std::string stored;
    std::string loaded;
  };
  const Case cases[] = {
      {"", std::string("\n\0", 2)},
      {std::string("one\n\0", 5), std::string("one\n\0", 5)},
      {"no terminator", std::string("no terminator\n\0", 15)},
      {std::string("cut\0here\n\0", 10), std::string("cut\n\0", 5)},
      // The longest text whose length still fits the file's word.
      {std::string(0xFFFF, 'a'), std::string(0xFFFD, 'a') + std::string("\n\0", 2)},
  };
  for (const Case& c : cases) {
    Bytes payload;
    payload.u16(static_cast<unsigned>(c.stored.size())).raw(c.stored);
    Write("c.wrk", Header() + Chunk(CHUNK_COMMENTS, payload.s) + End());
    ASSERT_TRUE(LoadWorkFile(Path("c.wrk").c_str()).ok());
    // Built from the length, not as a C string, so that the closing zero is compared too.
    EXPECT_EQ(std::string(static_cast<const char*>(HandlePtr(comments.handle)), comments.length),
              c.loaded);
  }
}

TEST_F(WorkFileTest, AFileCutAnywhereReportsEndOfFileAndLeavesTheEmptySong) {
  BuildRichSong();
  ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  const std::string f = ReadFileBytes(Path("song.wrk"));
  const std::string empty = EmptySongSnapshot();
  HeapSetCompactEveryAlloc(false);  // hundreds of loads
  // Tries every cut up to 64 bytes, then takes steps that grow with the position, to keep the
  // number of loads down. The cut is always below the full size, so at least the end byte is
  // missing.
  for (size_t cut = 0; cut < f.size(); cut += 1 + cut / 64) {
    Write("cut.wrk", f.substr(0, cut));
    // The song is filled again before each load, so an empty song afterwards shows that the failed
    // load cleared it.
    BuildRichSong();
    WorkFileResult r = LoadWorkFile(Path("cut.wrk").c_str());
    if (cut < WORK_FILE_HEADER_BYTES) {
      EXPECT_EQ(r.status, WRK_NOT_WORK_FILE) << cut;
    } else {
      EXPECT_EQ(r.status, WRK_END_OF_FILE) << cut;
      EXPECT_EQ(SongSnapshot(), empty) << cut;
    }
    ResetSong();
  }
}

// The header is judged before the song is reset. The samples have a wrong letter, a wrong ninth
// byte, a last header byte of 0, and too few bytes. The third has a valid end byte, so only its
// header can be the reason.
TEST_F(WorkFileTest, NotAWorkFileLeavesTheSongAlone) {
  BuildRichSong();
  const std::string before = SongSnapshot();
  for (const std::string& bytes : {std::string("QUAVERLX\x1A\x00\x02", 11), std::string("QUAVERLY\x1B\x00\x02", 11),
                                   std::string("QUAVERLY\x1A\x00\x00", 11) + End(), std::string("QUAV")}) {
    Write("other.wrk", bytes);
    EXPECT_EQ(LoadWorkFile(Path("other.wrk").c_str()).status, WRK_NOT_WORK_FILE);
    EXPECT_EQ(SongSnapshot(), before);
  }
}

TEST_F(WorkFileTest, ReadErrorsAndMissingFilesAreReported) {
  // Linux lets a directory be opened for reading and fails only at the read, with EISDIR. This
  // reaches the read error path without a faulty disk.
  ASSERT_EQ(mkdir(Path("folder.wrk").c_str(), 0755), 0);
  WorkFileResult r = LoadWorkFile(Path("folder.wrk").c_str());
  ASSERT_EQ(r.status, WRK_IO_ERROR);
  EXPECT_STREQ(LoadErrorReport(r).line1, "Cannot load");
  EXPECT_STREQ(LoadErrorReport(r).line2, std::strerror(EISDIR));

  r = LoadWorkFile(Path("missing.wrk").c_str());
  EXPECT_EQ(r.status, WRK_CANNOT_OPEN);
  EXPECT_STREQ(LoadErrorReport(r).line1, "Cannot open file");
}

// The track fields and comments in the file are passed over, and the song and its changed flag
// stay as they are.
TEST_F(WorkFileTest, MergeFillsOnlyTheClipboardStreamsOfTheFile) {
  Write("merge.wrk", Header() + Chunk(CHUNK_TRACK, Bytes().u16(3).str("x").str("").u8(0).u8(0).u8(0).u8(0).u8(0).s) +
                         EventsChunk(3, {1, 2}) + EventsChunk(7, {5}) +
                         Chunk(CHUNK_COMMENTS, Bytes().u16(2).raw(std::string("\n\0", 2)).s) + End());
  BuildRichSong();
  work_changed = true;
  // A leftover on a track the file does not have; the merge must clear it, not just overwrite
  // tracks 3 and 7.
  ASSERT_EQ(InsertEvent(clipboard[9], 0, MakeEvent(1, 0x90)), 1);
  const std::string before = SongSnapshot();
  DosFile* f = DosOpen(Path("merge.wrk").c_str(), DOS_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(ReadWorkFileToClipboard(f).ok());
  DosClose(f);
  for (int i = 0; i < TRACK_COUNT; ++i) {
    EXPECT_EQ(clipboard[static_cast<size_t>(i)].count, i == 3 ? 2 : i == 7 ? 1 : 0) << i;
  }
  EXPECT_EQ(SongSnapshot(), before);
  EXPECT_TRUE(work_changed);

  // A cut file empties the clipboard.
  Write("cut.wrk", ReadFileBytes(Path("merge.wrk")).substr(0, 40));
  f = DosOpen(Path("cut.wrk").c_str(), DOS_READ);
  EXPECT_EQ(ReadWorkFileToClipboard(f).status, WRK_END_OF_FILE);
  DosClose(f);
  for (const Stream& s : clipboard) EXPECT_EQ(s.count, 0);
}

TEST_F(WorkFileTest, SavingKeepsAReadOnlyFileAndALinkAsTheyWere) {
  BuildRichSong();
  Write("ro.wrk", "old contents");
  // Renaming a new file over an old one needs write permission on the directory only, so the
  // refusal has to come from the mode of the file itself.
  ASSERT_EQ(chmod(Path("ro.wrk").c_str(), 0444), 0);
  WorkFileResult r = SaveWorkFile(Path("ro.wrk").c_str());
  EXPECT_STREQ(SaveErrorReport(r).line1, "Cannot save file");
  EXPECT_STREQ(SaveErrorReport(r).line2, "Permission denied");
  EXPECT_EQ(ReadFileBytes(Path("ro.wrk")), "old contents");

  Write("real.wrk", "old contents");
  // A rename onto the link's own name would replace the link. lstat below looks at the link
  // itself, where stat would follow it.
  ASSERT_EQ(symlink("real.wrk", Path("link.wrk").c_str()), 0);
  ASSERT_TRUE(SaveWorkFile(Path("link.wrk").c_str()).ok());
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.wrk").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFileBytes(Path("real.wrk")).substr(0, 11), Header());
}

TEST_F(WorkFileTest, AFailedSaveKeepsTheOldFile) {
  BuildRichSong();
  Write("song.wrk", "old contents");
  // A directory under the temporary name makes the save fail before the old file is touched. The
  // changed flag must stay set, since the song is still unsaved.
  ASSERT_EQ(mkdir(Path("song.wrk.new").c_str(), 0755), 0);  // the new file cannot be made
  work_changed = true;
  WorkFileResult r = SaveWorkFile(Path("song.wrk").c_str());
  EXPECT_FALSE(r.ok());
  EXPECT_STREQ(SaveErrorReport(r).line1, "Cannot save file");
  EXPECT_EQ(ReadFileBytes(Path("song.wrk")), "old contents");
  EXPECT_TRUE(work_changed);

  ASSERT_EQ(rmdir(Path("song.wrk.new").c_str()), 0);
  ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  EXPECT_EQ(ReadFileBytes(Path("song.wrk")).substr(0, 11), Header());
  EXPECT_FALSE(DosExists(Path("song.wrk.new").c_str()));
  EXPECT_FALSE(work_changed);
}

}  // namespace
}  // namespace quav::test

namespace quav::test {
namespace {

// At namespace scope because the hook lambdas capture nothing.
int please_waits = 0;
int view_refreshes = 0;

TEST_F(WorkFileTest, LoadingAsksTheHigherLayersToFollow) {
  please_waits = view_refreshes = 0;
  SetPleaseWaitHook([] { ++please_waits; });
  file_hooks.refresh_view = [] { ++view_refreshes; };
  uint8_t settings[SETTINGS_BYTES] = {};
  Write("s.wrk", Header() + EventsChunk(0, {1}) +
                     Chunk(CHUNK_SETTINGS, std::string(reinterpret_cast<char*>(settings), sizeof settings)) +
                     End());
  WorkFileResult r = LoadWorkFile(Path("s.wrk").c_str());
  // The hooks are removed before the assertion, which would leave the test at once and let them go
  // on counting in later ones.
  file_hooks = FileHooks{};
  SetPleaseWaitHook(nullptr);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(view_refreshes, 1);  // the song reset before reading
  // The reset, the first chunk (the note is refreshed every 1024th), and the
  // interface set-up for the settings.
  EXPECT_EQ(please_waits, 1 + 1 + 1);

  // A file of a great many empty chunks.
  std::string many = Header();
  // The next refresh would come at chunk 3073, so 3000 chunks give exactly three.
  for (int i = 0; i < 3000; ++i) many += Chunk(0x7E, "");
  Write("many.wrk", many + End());
  please_waits = 0;
  SetPleaseWaitHook([] { ++please_waits; });
  r = LoadWorkFile(Path("many.wrk").c_str());
  SetPleaseWaitHook(nullptr);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(please_waits, 1 + 3);  // the reset, chunks 1, 1025 and 2049
}

}  // namespace
}  // namespace quav::test
