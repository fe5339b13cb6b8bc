/*
 * Runs the Dos* file calls against a real temporary directory and checks the results, and in
 * places errno, that callers see. The fixture gives each test its own directory, which is also the
 * current one, so bare names such as DATA.BIN land there. It clears the critical error record
 * before a test and expects none afterwards, so a test that provokes a device error has to clear
 * it itself. The save tests share small helpers that write through DosSaveFile, read a file back,
 * list a directory and lstat an entry.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/temp_dir.h"

namespace quav {
namespace {

class DosFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test works on files outside its
    // own directory.
    ASSERT_TRUE(dir.ok());
    // The record stays set until cleared, so an error left by an earlier test would otherwise fail
    // this one in TearDown.
    ClearCritError();
  }
  // Ordinary refusals, such as a missing file, must not count as device errors; checking here
  // covers them in every test of the fixture.
  void TearDown() override { EXPECT_FALSE(CritErrorOccurred()) << int{CritErrorCode()}; }

  // Keeps the names in the order the find calls deliver them, without sorting, so comparing with a
  // list checks the order too. f carries the search and its current entry, so the name is copied
  // before DosFindNext moves on.
  std::vector<std::string> FindAll(const char* pattern, uint8_t attrib) {
    std::vector<std::string> names;
    DosFind f;
    for (int ok = DosFindFirst(pattern, attrib, &f); ok; ok = DosFindNext(&f)) {
      names.push_back(f.entry.name);
    }
    return names;
  }

  TempDir dir;
};

using Names = std::vector<std::string>;

// Matching ignores case but the order is by byte value, so SUB.WRK comes before b.wrk ('S' is
// 0x53, 'b' is 0x62). The attribute argument widens the search: ordinary files are listed even
// with 0, while directories and names like .hidden.wrk join them only when their bit is given.
TEST_F(DosFsTest, FindListsMatchesInNameOrderWithAttributeFilter) {
  for (const char* n : {"b.wrk", "A.WRK", "c.WRK", "notes.txt", "noext", ".hidden.wrk"}) {
    ASSERT_TRUE(dir.WriteFile(n, "x"));
  }
  ASSERT_TRUE(dir.MakeDir("SUB.WRK"));
  ASSERT_TRUE(dir.MakeDir("songs"));

  EXPECT_EQ(FindAll("*.WRK", 0), (Names{"A.WRK", "b.wrk", "c.WRK"}));
  EXPECT_EQ(FindAll("*.wrk", DOS_ATTR_DIRECTORY), (Names{"A.WRK", "SUB.WRK", "b.wrk", "c.WRK"}));
  EXPECT_EQ(FindAll("*.WRK", DOS_ATTR_HIDDEN), (Names{".hidden.wrk", "A.WRK", "b.wrk", "c.WRK"}));
  EXPECT_EQ(FindAll("*.*", DOS_ATTR_DIRECTORY),
            (Names{".", "..", "A.WRK", "SUB.WRK", "b.wrk", "c.WRK", "noext", "notes.txt", "songs"}));
  // A pattern without a dot asks for an empty extension, so of the plain files only noext fits.
  EXPECT_EQ(FindAll("*", 0), (Names{"noext"}));
  EXPECT_EQ(FindAll("?.WRK", 0), (Names{"A.WRK", "b.wrk", "c.WRK"}));
  EXPECT_TRUE(FindAll("*.MID", DOS_ATTR_DIRECTORY).empty());
}

// The date packs years since 1980, month and day: 44 << 9 | 3 << 5 | 5 = 22629. The time packs
// hours, minutes and half seconds: 9 s becomes 4, giving 14 << 11 | 7 << 5 | 4 = 28900. The odd
// second lost there is still present in mtime.
TEST_F(DosFsTest, FindGivesSizeDateTimeAndAttributes) {
  ASSERT_TRUE(dir.MakeDir("songs"));
  ASSERT_TRUE(dir.WriteFile("songs/TUNE.WRK", std::string(1234, 'a')));
  // 2024-03-05 14:07:09 local time.
  tm when{};
  // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  // -1 lets mktime work out whether daylight saving applies.
  when.tm_isdst = -1;
  const time_t t = mktime(&when);
  const timespec times[2] = {{t, 0}, {t, 0}};
  // The time is set after the file is written, as writing would move it again; the chmod below
  // leaves it alone.
  ASSERT_EQ(utimensat(AT_FDCWD, "songs/TUNE.WRK", times, 0), 0);
  ASSERT_EQ(chmod("songs/TUNE.WRK", 0444), 0);

  DosFind f;
  ASSERT_TRUE(DosFindFirst("SONGS/tune.wrk", 0, &f));  // directory found case-insensitively too
  EXPECT_EQ(f.entry.name, "TUNE.WRK");
  EXPECT_EQ(f.entry.size, 1234u);
  EXPECT_EQ(f.entry.date, (2024 - 1980) << 9 | 3 << 5 | 5);
  EXPECT_EQ(f.entry.time, 14 << 11 | 7 << 5 | 4);  // seconds in 2-second units
  EXPECT_EQ(f.entry.attrib, DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
  EXPECT_FALSE(DosFindNext(&f));

  // With directories asked for, "." sorts first. The mask below allows for other attribute bits
  // being set as well.
  ASSERT_TRUE(DosFindFirst("*.*", DOS_ATTR_DIRECTORY, &f));
  EXPECT_EQ(f.entry.name, ".");
  EXPECT_EQ(f.entry.attrib & DOS_ATTR_DIRECTORY, DOS_ATTR_DIRECTORY);

  DosFileInfo info;
  ASSERT_TRUE(DosStat("songs/tune.WRK", &info));
  EXPECT_EQ(info.size, 1234u);
  EXPECT_EQ(info.date, (2024 - 1980) << 9 | 3 << 5 | 5);
  EXPECT_EQ(info.time, 14 << 11 | 7 << 5 | 4);
  EXPECT_EQ(info.mtime, static_cast<int64_t>(t));
  EXPECT_FALSE(info.is_directory);
}

// DosFindNext must accept a DosFind whose first search failed and report that there is nothing
// more.
TEST_F(DosFsTest, FindInAMissingDirectoryFailsQuietly) {
  DosFind f;
  EXPECT_FALSE(DosFindFirst("nowhere/*.WRK", 0, &f));
  EXPECT_FALSE(DosFindNext(&f));
}

// A file opened with DOS_WRITE can also be read back. Ten bytes are written, "ab" goes over
// offsets 2 and 3, and seeking to -3 from the end lands on offset 7, so a read of 16 returns the 3
// bytes "789".
TEST_F(DosFsTest, ReadWriteSeekTell) {
  DosFile* f = DosOpen("DATA.BIN", DOS_WRITE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DosWrite(f, "0123456789", 10), 10);
  EXPECT_EQ(DosTell(f), 10);
  ASSERT_TRUE(DosSeek(f, 2, DOS_SEEK_SET));
  EXPECT_EQ(DosWrite(f, "ab", 2), 2);
  ASSERT_TRUE(DosSeek(f, -3, DOS_SEEK_END));
  char buf[16] = {};
  EXPECT_EQ(DosRead(f, buf, 16), 3);
  EXPECT_STREQ(buf, "789");
  EXPECT_EQ(DosRead(f, buf, 16), 0);  // end of file
  EXPECT_TRUE(DosFlush(f));
  EXPECT_TRUE(DosClose(f));

  f = DosOpen("data.bin", DOS_READ);  // the same file, other case
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DosRead(f, buf, 16), 10);
  EXPECT_EQ(std::string(buf, 10), "01ab456789");
  // Misuse comes back as a value: false for a seek before the start, -1 for writing to a file
  // opened for reading or reading from null.
  EXPECT_FALSE(DosSeek(f, -100, DOS_SEEK_SET));
  EXPECT_EQ(DosWrite(f, "x", 1), -1);  // opened for reading
  EXPECT_TRUE(DosClose(f));

  EXPECT_EQ(DosOpen("MISSING.BIN", DOS_READ), nullptr);
  EXPECT_EQ(DosOpen("", DOS_READ), nullptr);
  EXPECT_FALSE(DosClose(nullptr));
  EXPECT_EQ(DosRead(nullptr, buf, 1), -1);
}

// With DOS_TEXT the \r before a \n is dropped; without it the bytes come through as stored. The \n
// stays in the line either way, and a last line without one is still returned.
TEST_F(DosFsTest, TextLinesDropTheCarriageReturn) {
  ASSERT_TRUE(dir.WriteFile("T.TXT", "one\r\ntwo\nthree"));
  for (int mode : {DOS_READ | DOS_TEXT, DOS_READ}) {
    DosFile* f = DosOpen("T.TXT", mode);
    ASSERT_NE(f, nullptr);
    char line[82];
    std::vector<std::string> lines;
    while (DosReadLine(f, line, sizeof line)) lines.emplace_back(line);
    const Names want = mode & DOS_TEXT ? Names{"one\n", "two\n", "three"} : Names{"one\r\n", "two\n", "three"};
    EXPECT_EQ(lines, want);
    DosClose(f);
  }
}

// Opening for writing finds the existing entry whatever its case, so the directory keeps one file
// under its old spelling instead of gaining SONG.WRK beside it.
TEST_F(DosFsTest, WritingAnOtherCaseNameReplacesTheExistingFile) {
  ASSERT_TRUE(dir.WriteFile("song.wrk", "old"));
  DosFile* f = DosOpen("SONG.WRK", DOS_WRITE);
  ASSERT_NE(f, nullptr);
  DosWrite(f, "new", 3);
  ASSERT_TRUE(DosClose(f));
  EXPECT_EQ(FindAll("*.*", 0), (Names{"song.wrk"}));
  DosFileInfo info;
  ASSERT_TRUE(DosStat("song.wrk", &info));
  EXPECT_EQ(info.size, 3u);
}

// Size tells the files apart: B.WRK still has 2 bytes after the refused DosRename, and 1 after
// DosRenameOver, which does replace its target.
TEST_F(DosFsTest, RenameDeleteExistence) {
  ASSERT_TRUE(dir.WriteFile("A.WRK", "a"));
  ASSERT_TRUE(dir.WriteFile("B.WRK", "bb"));
  EXPECT_TRUE(DosExists("a.wrk"));
  EXPECT_FALSE(DosRename("A.WRK", "B.WRK"));  // the target exists: refused, nothing lost
  DosFileInfo info;
  ASSERT_TRUE(DosStat("B.WRK", &info));
  EXPECT_EQ(info.size, 2u);
  EXPECT_TRUE(DosRename("A.WRK", "C.WRK"));
  EXPECT_FALSE(DosExists("A.WRK"));
  EXPECT_TRUE(DosRenameOver("C.WRK", "B.WRK"));
  ASSERT_TRUE(DosStat("B.WRK", &info));
  EXPECT_EQ(info.size, 1u);
  EXPECT_TRUE(DosDelete("b.wrk"));
  EXPECT_FALSE(DosExists("B.WRK"));
  EXPECT_FALSE(DosDelete("B.WRK"));
  EXPECT_FALSE(DosStat("B.WRK", &info));
}

TEST_F(DosFsTest, CurrentDirectoryAndFreeSpace) {
  ASSERT_TRUE(dir.MakeDir("Songs"));
  std::string cwd;
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  char real[4096];
  // The current directory is reported with symbolic links resolved, so the expected path is
  // resolved too, in case the temporary directory is reached through a link.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(cwd, real);
  ASSERT_TRUE(DosChangeDir("SONGS"));
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  // The spelling on disk comes back, not the SONGS that was asked for.
  EXPECT_EQ(cwd, std::string(real) + "/Songs");
  EXPECT_FALSE(DosChangeDir("nowhere"));
  uint64_t free_bytes = 0;
  ASSERT_TRUE(DosFreeSpace(".", &free_bytes));
  EXPECT_GT(free_bytes, 0u);
}

// Needs a file system that keeps both names apart. An exact name wins. SONG.WRK fits both files
// only when case is ignored, so it is returned unchanged, and as no file is spelled that way
// DosExists says no.
TEST_F(DosFsTest, AmbiguousCaseMatchIsNotGuessed) {
  ASSERT_TRUE(dir.WriteFile("Song.wrk", "1"));
  ASSERT_TRUE(dir.WriteFile("song.WRK", "2"));
  EXPECT_EQ(DosResolveCase("SONG.WRK"), "SONG.WRK");
  EXPECT_EQ(DosResolveCase("Song.wrk"), "Song.wrk");
  EXPECT_FALSE(DosExists("SONG.WRK"));
}

std::string ReadAll(const std::string& path) {
  std::string out;
  DosFile* f = DosOpen(path.c_str(), DOS_READ);
  // A marker instead of an empty string, so a file that can't be opened is not mistaken for an
  // empty one.
  if (!f) return "<none>";
  char buf[256];
  for (int32_t n; (n = DosRead(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  DosClose(f);
  return out;
}

// Every name in the directory but . and .., sorted.
Names Listing(const std::string& path) {
  DosFind f;
  Names names;
  // Hidden and system names are asked for so that a temporary file left under a dot name would
  // show up too.
  for (int ok = DosFindFirst((path + "/*.*").c_str(), DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM, &f);
       ok; ok = DosFindNext(&f)) {
    if (f.entry.name != "." && f.entry.name != "..") names.push_back(f.entry.name);
  }
  return names;
}

// Passes on DosSaveFile's result, 1 for a completed save and 0 for a failed one. The callback
// reports a short write as failure, which makes the save give up the new contents.
int SaveText(const std::string& path, const std::string& text) {
  return DosSaveFile(path.c_str(), [&](DosFile* f) {
    return DosWrite(f, text.data(), static_cast<uint32_t>(text.size())) == static_cast<int32_t>(text.size());
  });
}

// lstat describes a symbolic link itself, which the S_ISLNK check relies on. The word struct is
// needed because the function stat hides the type of the same name.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST_F(DosFsTest, SaveReplacesWholeKeepingModeLinksAndNothingBeside) {
  // Plain file with its own mode.
  ASSERT_TRUE(dir.WriteFile("SONG.WRK", "old"));
  // 0640 differs from the usual mode of a new file, so finding it after the save shows that the
  // old mode was carried over.
  ASSERT_EQ(chmod(dir.Path("SONG.WRK").c_str(), 0640), 0);
  ASSERT_EQ(SaveText(dir.Path("SONG.WRK"), "new"), 1);
  EXPECT_EQ(ReadAll(dir.Path("SONG.WRK")), "new");
  EXPECT_EQ(StatOf(dir.Path("SONG.WRK")).st_mode & 07777, 0640u);

  // A symbolic link stays one; the file it names gets the contents.
  ASSERT_TRUE(dir.MakeDir("real"));
  ASSERT_TRUE(dir.WriteFile("real/TUNE.WRK", "old"));
  // The link text is relative to the directory holding the link.
  ASSERT_EQ(symlink("real/TUNE.WRK", dir.Path("LINK.WRK").c_str()), 0);
  ASSERT_EQ(SaveText(dir.Path("LINK.WRK"), "via link"), 1);
  EXPECT_TRUE(S_ISLNK(StatOf(dir.Path("LINK.WRK")).st_mode));
  EXPECT_EQ(ReadAll(dir.Path("real/TUNE.WRK")), "via link");

  // A dangling link: the file it names is made.
  ASSERT_EQ(symlink("real/MADE.WRK", dir.Path("DANGLE.WRK").c_str()), 0);
  ASSERT_EQ(SaveText(dir.Path("DANGLE.WRK"), "made"), 1);
  EXPECT_EQ(ReadAll(dir.Path("real/MADE.WRK")), "made");

  // Hard links: every name sees the new contents, the inode stays.
  ASSERT_TRUE(dir.WriteFile("A.WRK", "old contents, longer than the new"));
  // Renaming a new file over A.WRK would give it another inode and leave B.WRK with the old text,
  // so the save has to write into the existing file. The longer old contents show that it is also
  // cut to the new length.
  ASSERT_EQ(link(dir.Path("A.WRK").c_str(), dir.Path("B.WRK").c_str()), 0);
  const ino_t inode = StatOf(dir.Path("A.WRK")).st_ino;
  ASSERT_EQ(SaveText(dir.Path("A.WRK"), "shared"), 1);
  EXPECT_EQ(ReadAll(dir.Path("B.WRK")), "shared");
  EXPECT_EQ(StatOf(dir.Path("A.WRK")).st_ino, inode);

  // What a killed save left beside the file is cleared away.
  ASSERT_TRUE(dir.WriteFile("SONG.WRK.new", "half a file"));
  ASSERT_EQ(SaveText(dir.Path("SONG.WRK"), "again"), 1);
  // Exact lists, so any temporary file would show, also in real, where the saves through links
  // ended up.
  EXPECT_EQ(Listing(dir.path()), (Names{"A.WRK", "B.WRK", "DANGLE.WRK", "LINK.WRK", "SONG.WRK", "real"}));
  EXPECT_EQ(Listing(dir.Path("real")), (Names{"MADE.WRK", "TUNE.WRK"}));
}

// A refused save returns 0 with errno naming the reason. LOOP.WRK is a link to itself, so
// following it never reaches a file.
TEST_F(DosFsTest, SaveRefusesWhatItMustNotReplaceAndLeavesItAsItWas) {
  ASSERT_TRUE(dir.WriteFile("RO.WRK", "kept"));
  ASSERT_EQ(chmod(dir.Path("RO.WRK").c_str(), 0444), 0);
  ASSERT_TRUE(dir.MakeDir("DIR.WRK"));
  ASSERT_EQ(mkfifo(dir.Path("FIFO.WRK").c_str(), 0600), 0);
  ASSERT_EQ(symlink("LOOP.WRK", dir.Path("LOOP.WRK").c_str()), 0);
  struct Case {
    const char* name;
    int err;
  };
  const Case cases[] = {{"RO.WRK", EACCES}, {"DIR.WRK", EISDIR}, {"FIFO.WRK", EINVAL},
                        {"LOOP.WRK", ELOOP}, {"nodir/X.WRK", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveText(dir.Path(c.name), "new"), 0);
    EXPECT_EQ(errno, c.err);
  }
  EXPECT_EQ(ReadAll(dir.Path("RO.WRK")), "kept");
  EXPECT_EQ(StatOf(dir.Path("RO.WRK")).st_mode & 07777, 0444u);
  EXPECT_TRUE(S_ISFIFO(StatOf(dir.Path("FIFO.WRK")).st_mode));

  // The writer's own failure: the old file stays, nothing is left beside.
  ASSERT_TRUE(dir.WriteFile("SONG.WRK", "old"));
  // The callback fails after writing seven bytes: DosSaveFile must drop them, return 0 and still
  // show the callback's errno after its own cleanup.
  EXPECT_EQ(DosSaveFile(dir.Path("SONG.WRK").c_str(), [](DosFile* f) {
              DosWrite(f, "partial", 7);
              errno = ENOSPC;
              return false;
            }),
            0);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadAll(dir.Path("SONG.WRK")), "old");
  EXPECT_EQ(Listing(dir.path()), (Names{"DIR.WRK", "FIFO.WRK", "RO.WRK", "SONG.WRK"}));  // find skips the loop
  ClearCritError();  // ENOSPC is a write fault by design
}

TEST_F(DosFsTest, WhileASaveIsBeingWrittenNothingNewIsVisible) {
  // A kill at any moment of the writing leaves the directory as it was.
  ASSERT_TRUE(dir.WriteFile("SONG.WRK", "old"));
  Names during;
  ASSERT_EQ(DosSaveFile(dir.Path("SONG.WRK").c_str(), [&](DosFile* f) {
              DosWrite(f, "new", 3);
              // Flushed so that the new bytes have left the buffer before the directory is listed.
              DosFlush(f);
              during = Listing(dir.path());
              return true;
            }),
            1);
  EXPECT_EQ(during, (Names{"SONG.WRK"}));
  EXPECT_EQ(ReadAll(dir.Path("SONG.WRK")), "new");
}

TEST_F(DosFsTest, AFifoIsRefusedForReadingWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until a writer opens it, and there is none here, so
  // a plain open would hang the test.
  ASSERT_EQ(mkfifo(dir.Path("PIPE.WRK").c_str(), 0600), 0);
  // Cleared so that EINVAL must come from the open below.
  errno = 0;
  EXPECT_EQ(DosOpen(dir.Path("PIPE.WRK").c_str(), DOS_READ), nullptr);  // before: waited for a writer
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace quav
