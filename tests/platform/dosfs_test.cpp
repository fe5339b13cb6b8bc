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
    ASSERT_TRUE(dir.ok());
    ClearCritError();
  }
  void TearDown() override { EXPECT_FALSE(CritErrorOccurred()) << int{CritErrorCode()}; }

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
  EXPECT_EQ(FindAll("*", 0), (Names{"noext"}));
  EXPECT_EQ(FindAll("?.WRK", 0), (Names{"A.WRK", "b.wrk", "c.WRK"}));
  EXPECT_TRUE(FindAll("*.MID", DOS_ATTR_DIRECTORY).empty());
}

TEST_F(DosFsTest, FindGivesSizeDateTimeAndAttributes) {
  ASSERT_TRUE(dir.MakeDir("songs"));
  ASSERT_TRUE(dir.WriteFile("songs/TUNE.WRK", std::string(1234, 'a')));
  // 2024-03-05 14:07:09 local time.
  tm when{};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  const time_t t = mktime(&when);
  const timespec times[2] = {{t, 0}, {t, 0}};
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

TEST_F(DosFsTest, FindInAMissingDirectoryFailsQuietly) {
  DosFind f;
  EXPECT_FALSE(DosFindFirst("nowhere/*.WRK", 0, &f));
  EXPECT_FALSE(DosFindNext(&f));
}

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
  EXPECT_FALSE(DosSeek(f, -100, DOS_SEEK_SET));
  EXPECT_EQ(DosWrite(f, "x", 1), -1);  // opened for reading
  EXPECT_TRUE(DosClose(f));

  EXPECT_EQ(DosOpen("MISSING.BIN", DOS_READ), nullptr);
  EXPECT_EQ(DosOpen("", DOS_READ), nullptr);
  EXPECT_FALSE(DosClose(nullptr));
  EXPECT_EQ(DosRead(nullptr, buf, 1), -1);
}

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
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(cwd, real);
  ASSERT_TRUE(DosChangeDir("SONGS"));
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  EXPECT_EQ(cwd, std::string(real) + "/Songs");
  EXPECT_FALSE(DosChangeDir("nowhere"));
  uint64_t free_bytes = 0;
  ASSERT_TRUE(DosFreeSpace(".", &free_bytes));
  EXPECT_GT(free_bytes, 0u);
}

TEST_F(DosFsTest, AmbiguousCaseMatchIsNotGuessed) {
  ASSERT_TRUE(dir.WriteFile("Song.wrk", "1"));
  ASSERT_TRUE(dir.WriteFile("song.WRK", "2"));
  EXPECT_EQ(DosResolveCase("SONG.WRK"), "SONG.WRK");
  EXPECT_EQ(DosResolveCase("Song.wrk"), "Song.wrk");
  EXPECT_FALSE(DosExists("SONG.WRK"));
}

}  // namespace
}  // namespace quav
