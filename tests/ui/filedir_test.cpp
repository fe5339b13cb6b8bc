// The file selector on the fake terminal over a temporary directory: what
// it lists and in which order, the rows, walking through directories, the
// keys and the mouse, and the failures it reports.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/temp_dir.h"
#include "ui/filedir.h"
#include "ui_fixture.h"

namespace quav {
namespace {

// The selector window is 18 x 70 at screen row 3, column 5; its list of
// 12 x 39 at window row 4, column 2; the header at window row 1, column 2.
constexpr int LIST_TOP = 3 + 4;
constexpr int LIST_LEFT = 5 + 2;
constexpr int HEADER_ROW = 3 + 1;

class FileDirTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(disk.ok());
  }
  void TearDown() override {
    EXPECT_EQ(FileListCount(), 0) << "a list block was left";
    UiTest::TearDown();
  }
  void Touch(const std::string& name, const std::string& bytes = "x") { ASSERT_EQ(disk.WriteFile(name, bytes), 1); }

  // The names of the built list, directories with their blank.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < FileListCount(); ++i) out.push_back(FileListEntry(i)->name);
    return out;
  }
  // The list rows of a snapshot, blanks at the end trimmed.
  static std::vector<std::string> Rows(const Snapshot& s) {
    std::vector<std::string> out;
    for (int r = 0; r < 12; ++r) {
      std::string row = Cut(s.rows[static_cast<size_t>(LIST_TOP + r)], LIST_LEFT, 39);
      row.erase(row.find_last_not_of(' ') + 1);
      if (!row.empty()) out.push_back(row);
    }
    return out;
  }
  // The first 14 columns of each list row (the names).
  static std::vector<std::string> ShownNames(const Snapshot& s) {
    std::vector<std::string> out;
    for (const std::string& row : Rows(s)) {
      std::string name = row.substr(0, 14);
      name.erase(name.find_last_not_of(' ') + 1);
      out.push_back(name);
    }
    return out;
  }
  static std::string Header(const Snapshot& s) {
    std::string h = Cut(s.rows[HEADER_ROW], LIST_LEFT, 64);
    return h.erase(h.find_last_not_of(' ') + 1);
  }
  // The highlighted row of a snapshot (-1 when none is).
  static int Highlighted(const Snapshot& s) {
    for (int r = 0; r < 12; ++r) {
      if (s.attrs[static_cast<size_t>(LIST_TOP + r)][LIST_LEFT + 1] != s.attrs[HEADER_ROW][LIST_LEFT + 1]) return r;
    }
    return -1;
  }
  int Select(const std::string& keys, const char* pattern = "*.WRK") {
    if (!keys.empty()) TypeLater(keys);
    return SelectFile(&chosen, pattern);
  }

  // Removes a directory on the first idle pass of the selector, between its
  // listing and the user's choice.
  static inline const char* remove_later = nullptr;
  static void SnapshotAndRemove() {
    TakeSnapshot();
    if (remove_later) {
      rmdir(remove_later);
      remove_later = nullptr;
    }
  }

  TempDir disk;
  std::string chosen;
};

TEST_F(FileDirTest, DirectoriesFirstThenMatchingFilesEachInByteOrder) {
  ASSERT_EQ(disk.MakeDir("beta"), 1);
  ASSERT_EQ(disk.MakeDir("Alpha"), 1);
  ASSERT_EQ(disk.MakeDir("songs.old"), 1);  // a directory with a dot is still listed
  ASSERT_EQ(disk.MakeDir(".hidden"), 1);
  for (const char* f : {"z.mid", "SONG.WRK", "a.wrk", "notes.txt", "take.midi", ".secret.wrk", "beta.WRK"}) Touch(f);
  ASSERT_EQ(BuildFileList("*.WRK;*.MID;*.MIDI"), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{" .", " ..", " Alpha", " beta", " songs.old", "SONG.WRK", "a.wrk",
                                                "beta.WRK", "take.midi", "z.mid"}));
  FreeFileList();
  ASSERT_EQ(BuildFileList("*.WRK"), 1);
  EXPECT_EQ(FileListCount(), 8);
  FreeFileList();

  // On the screen: the header, the rows, the first entry highlighted.
  EXPECT_EQ(Select(keys::ESC), 0);
  ASSERT_FALSE(snapshots.empty());
  const Snapshot& s = snapshots.front();
  EXPECT_EQ(Header(s), disk.path() + "/*.WRK");
  EXPECT_EQ(ShownNames(s), (std::vector<std::string>{".", "..", "Alpha", "beta", "songs.old", "SONG.WRK", "a.wrk",
                                                     "beta.WRK"}));
  EXPECT_EQ(Highlighted(s), 0);
  EXPECT_EQ(Rows(s)[5].substr(14, 9), "       1 ");
  EXPECT_EQ(Rows(s)[2].substr(14, 9), " <DIR>   ");
}

TEST_F(FileDirTest, NoMatchingFileListsTheDirectoriesOnly) {
  ASSERT_EQ(disk.MakeDir("sub"), 1);
  Touch("readme.txt");
  ASSERT_EQ(BuildFileList("*.WRK"), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{" .", " ..", " sub"}));
  FreeFileList();
  // At the root there is no parent entry.
  ASSERT_EQ(DosChangeDir("/"), 1);
  ASSERT_EQ(BuildFileList("*.NO-SUCH-EXTENSION"), 1);
  for (const std::string& n : Names()) {
    EXPECT_NE(n, " ..");
    EXPECT_NE(n, " .");
    EXPECT_EQ(n[0], ' ') << n;
  }
  FreeFileList();
  ASSERT_EQ(DosChangeDir(disk.path().c_str()), 1);
}

// A collection folder of a few thousand songs is listed whole, long Linux
// names kept: the list is not bounded by a fixed room per name.
TEST_F(FileDirTest, AFolderOfThousandsOfSongsIsListedWhole) {
  constexpr int SONGS = 3000;
  char name[32];
  for (int i = 0; i < SONGS; ++i) {
    std::snprintf(name, sizeof name, "take%04d.mid", i);
    Touch(name);
  }
  const std::string long_name = std::string(240, 'x') + ".wrk";
  Touch(long_name);
  // The selector opens on it (no "Not enough memory" box) and Escape leaves.
  EXPECT_EQ(Select(keys::ESC, "*.WRK;*.MID"), 0);
  for (const Snapshot& s : snapshots) {
    for (const std::string& row : s.rows) ASSERT_EQ(row.find("Not enough memory"), std::string::npos) << row;
  }
  ASSERT_EQ(BuildFileList("*.WRK;*.MID"), 1);
  ASSERT_EQ(FileListCount(), 2 + SONGS + 1);
  const std::vector<std::string> names = Names();
  EXPECT_EQ(names[2], "take0000.mid");
  EXPECT_EQ(names[2 + SONGS - 1], "take2999.mid");
  EXPECT_EQ(names.back(), long_name);
  FreeFileList();
}

TEST_F(FileDirTest, RowsShowSizeDateAndTwelveHourTime) {
  auto entry = [](uint8_t kind, const char* name, uint32_t size, int hour, int minute) {
    FileEntry e{};
    e.kind = kind;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.size = size;
    e.date = DosPackDate(2026, 3, 7);
    e.time = DosPackTime(hour, minute, 0);
    return e;
  };
  struct Case {
    FileEntry e;
    const char* row;
  } cases[] = {
      {entry(ENTRY_FILE, "SONG.WRK", 1234, 13, 5), "SONG.WRK          1234  3-07-26  1:05p"},
      {entry(ENTRY_FILE, "NOON.WRK", 7, 12, 30), "NOON.WRK             7  3-07-26  0:30p"},
      {entry(ENTRY_FILE, "EARLY.WRK", 0, 0, 10), "EARLY.WRK            0  3-07-26  0:10a"},
      {entry(ENTRY_DIRECTORY, " SUB", 0, 23, 59), "SUB            <DIR>    3-07-26 11:59p"},
      {entry(ENTRY_FILE, "a-long-linux-name.wrk", 5, 9, 0), "a-long-li~.wrk       5  3-07-26  9:00a"},
      {entry(ENTRY_FILE, "no-extension-at-all", 5, 9, 0), "no-extension-~       5  3-07-26  9:00a"},
      {entry(ENTRY_FILE, "BIG.WRK", 20000000, 9, 0), "BIG.WRK         19531K  3-07-26  9:00a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileEntryRow(c.e), c.row);
  FileEntry y1999 = entry(ENTRY_FILE, "OLD.WRK", 1, 8, 0);
  y1999.date = DosPackDate(1999, 12, 31);
  EXPECT_EQ(FileEntryRow(y1999).substr(23), "12-31-99  8:00a");
}

TEST_F(FileDirTest, LettersFindTheNextEntryWithThatInitialAndWrap) {
  for (const char* f : {"A1.WRK", "B1.WRK", "b2.wrk", "C1.WRK"}) Touch(f);
  ASSERT_EQ(disk.MakeDir("bin"), 1);
  // The list: . .. bin A1.WRK B1.WRK C1.WRK b2.wrk.
  struct Case {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"bb\r", "B1.WRK"},     {"bbb\r", "b2.wrk"}, {"bbbbb\r", "B1.WRK"},  // wraps past bin
      {"bbq4\r", "B1.WRK"},   {"c\r", "C1.WRK"},   {"A\r", "A1.WRK"},
      {"\x1b[B\x1b[B\x1b[B\r", "A1.WRK"},  // three Downs
  };
  for (const Case& c : cases) {
    chosen.clear();
    EXPECT_EQ(Select(c.keys), 1) << c.keys;
    EXPECT_EQ(chosen, disk.Path(c.chosen)) << c.keys;
  }
}

TEST_F(FileDirTest, WalkingIntoADirectoryAndBackToItsParent) {
  ASSERT_EQ(disk.MakeDir("sub"), 1);
  Touch("TOP.WRK");
  Touch("sub/INNER.WRK");
  TypeLater("s\r");       // into sub
  TypeLater(keys::DOWN);  // ..
  TypeLater("\r");        // back up, listed from its first entry
  TypeLater("\r");        // "." lists the same directory again
  TypeLater("t\r");
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 1);
  EXPECT_EQ(chosen, disk.Path("TOP.WRK"));
  std::vector<std::string> headers;
  for (const Snapshot& s : snapshots) {
    if (headers.empty() || headers.back() != Header(s)) headers.push_back(Header(s));
  }
  EXPECT_EQ(headers, (std::vector<std::string>{disk.path() + "/*.WRK", disk.path() + "/sub/*.WRK",
                                               disk.path() + "/*.WRK"}));
  bool inner_shown = false;
  for (const Snapshot& s : snapshots) {
    if (ShownNames(s) == std::vector<std::string>{".", "..", "INNER.WRK"}) inner_shown = true;
  }
  EXPECT_TRUE(inner_shown);
  EXPECT_EQ(Highlighted(snapshots.back()), 0);

  // The selector leaves the process where the user walked to.
  EXPECT_EQ(Select("s\ri\r"), 1);
  EXPECT_EQ(chosen, disk.Path("sub/INNER.WRK"));
  std::string cwd;
  ASSERT_EQ(DosGetCurrentDir(&cwd), 1);
  EXPECT_EQ(cwd, disk.path() + "/sub");
  ASSERT_EQ(DosChangeDir(disk.path().c_str()), 1);
}

TEST_F(FileDirTest, MouseDoubleClickChoosesAndCancelButtonCancels) {
  for (const char* f : {"A1.WRK", "B1.WRK"}) Touch(f);
  // The list: . .. A1.WRK B1.WRK; B1.WRK on list row 3.
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 3, true, 200);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 3, false, 20);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 3, true, 20);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 3, false, 20);
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 1);
  EXPECT_EQ(chosen, disk.Path("B1.WRK"));

  // A single click only moves the highlight; then Cancel (window row 10,
  // column 50: screen row 13, column 55, three rows high).
  chosen = "untouched";
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, true, 200);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, false, 500);
  MouseAt(0, 58, 14, true, 500);
  MouseAt(0, 58, 14, false, 20);
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 0);
  EXPECT_EQ(chosen, "untouched");

  // Okay takes the current entry like Enter (window row 6: screen row 9).
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, true, 200);
  MouseAt(0, LIST_LEFT + 3, LIST_TOP + 2, false, 500);
  MouseAt(0, 58, 10, true, 500);
  MouseAt(0, 58, 10, false, 20);
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 1);
  EXPECT_EQ(chosen, disk.Path("A1.WRK"));
}

TEST_F(FileDirTest, ADirectoryThatCannotBeEnteredKeepsTheSelectorWhereItWas) {
  ASSERT_EQ(disk.MakeDir("gone"), 1);
  Touch("KEEP.WRK");
  const std::string gone = disk.Path("gone");
  remove_later = gone.c_str();
  SetPeriodicHook(JOB_NOW_DISPLAY, SnapshotAndRemove);
  TypeLater("g\r");
  term.Type(" ", 1000);  // the ERROR box, once the Okay button's flash is over
  TypeLater("k\r");
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 1);
  EXPECT_EQ(chosen, disk.Path("KEEP.WRK"));
  bool boxed = false;
  for (const Snapshot& s : snapshots) {
    std::string all;
    for (const std::string& row : s.rows) all += row + "\n";
    if (all.find("Invalid directory") != std::string::npos && all.find("  gone  ") != std::string::npos) boxed = true;
  }
  EXPECT_TRUE(boxed);
}

TEST_F(FileDirTest, AnUnreadableDirectoryIsReportedAndKeepsNoList) {
  ASSERT_EQ(disk.MakeDir("doomed"), 1);
  ASSERT_EQ(DosChangeDir("doomed"), 1);
  ASSERT_EQ(rmdir(disk.Path("doomed").c_str()), 0);
  TypeLater(" ");
  EXPECT_EQ(SelectFile(&chosen, "*.WRK"), 0);
  EXPECT_EQ(FileListCount(), 0);
  bool boxed = false;
  for (const Snapshot& s : snapshots) {
    for (const std::string& row : s.rows) boxed = boxed || row.find("Cannot read directory") != std::string::npos;
  }
  EXPECT_TRUE(boxed);
  ASSERT_EQ(DosChangeDir(disk.path().c_str()), 1);
}

}  // namespace
}  // namespace quav
