// The notepad on the fake terminal: its screen, typing, inserting and
// deleting lines, paging, the size limit, long lines, and loading files.
#include "ui/notepad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/comments_edit.h"
#include "song/comments.h"
#include "platform/progstate.h"
#include "ui_fixture.h"

namespace quav {
namespace {

constexpr const char* F10 = "\x1b[21~";
constexpr const char* CTRL_HOME = "\x1b[1;5H";
constexpr const char* CTRL_Y = "\x19";
// Enter sends "\r", so this line feed is a key of its own: Enter opens a line below the cursor's,
// Ctrl-J one above it.
constexpr const char* CTRL_J = "\n";

// The block in h and its size in length belong together: Make fills them, Run edits the block and
// stores the new size, and Text reads the result back. length counts the zero at the end, so
// "one\n" has length 5.
class NotepadTest : public UiTest {
 protected:
  void TearDown() override {
    // A test that frees its block itself must set h back to NULL_HANDLE, or the block would be
    // freed a second time here.
    if (h != NULL_HANDLE) FreeHandle(h);
    for (const std::string& p : files) std::remove(p.c_str());
    UiTest::TearDown();
  }
  // A block holding text and its zero.
  void Make(const std::string& text) {
    length = static_cast<uint32_t>(text.size() + 1);
    h = AllocHandle(length);
    ASSERT_NE(h, NULL_HANDLE);
    std::memcpy(HandlePtr(h), text.c_str(), length);
  }
  // Leaves out the zero. length must be at least 1, as an unsigned 0 - 1 would wrap to a huge
  // size.
  std::string Text() const { return std::string(static_cast<const char*>(HandlePtr(h)), length - 1); }
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) TypeLater(k);
  }
  // The keys must be queued before this call, with F10 last to end the editor. Storing the
  // returned size lets Text see the whole edited text.
  uint32_t Run(uint32_t max = 0xFFFF) {
    length = RunNotepad(h, length, 0, 20, "Comments", max);
    return length;
  }
  std::string File(const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "notepad-" + std::to_string(getpid()) + "-" + std::to_string(files.size()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files.push_back(path);
    return path;
  }
  static std::vector<std::string> Block(const Snapshot& s, int top, int n, int width = 80) {
    std::vector<std::string> rows;
    for (int r = top; r < top + n; ++r) rows.push_back(Cut(s.rows[static_cast<size_t>(r)], 0, width));
    return rows;
  }

  Handle h = NULL_HANDLE;
  uint32_t length = 0;
  std::vector<std::string> files;
};

TEST_F(NotepadTest, EmptyTextShowsOneLineAndTheEndMark) {
  Make("\n");
  Keys({F10});
  EXPECT_EQ(Run(), 2u);
  ASSERT_FALSE(snapshots.empty());
  const std::string blank = "║" + std::string(78, ' ') + "║";
  EXPECT_EQ(Block(snapshots[0], 0, 3), (std::vector<std::string>{
      "╔═╡NOTEPAD: Comments╞══════════════════════════════════════════════════════════╗",
      blank,
      "║§                                                                             ║",
  }));
  EXPECT_EQ(Block(snapshots[0], 19, 1), (std::vector<std::string>{
      "╚═╡Press F10 to exit╞══════════════════════════════════════════════════════════╝",
  }));
  EXPECT_EQ(snapshots[0].attrs[0][0], 0x70);  // the frame in reverse colours
  EXPECT_EQ(snapshots[0].attrs[1][1], 0x07);
}

TEST_F(NotepadTest, TypingInsertingAndDeletingLines) {
  // Each case starts at the first line, column 0. In "Up and Ctrl-Home" the cursor comes to "b",
  // the 1 makes it "1b" and leaves column 1, and Ctrl-Home goes up in that column, so the 2 gives
  // "a2".
  struct Case {
    const char* name;
    std::string before;
    std::vector<const char*> keys;
    std::string after;
  } cases[] = {
      {"three letters, Down on the only line stays", "\n", {"a", "b", "c", keys::DOWN, "d", F10}, "abcd\n"},
      {"Enter on the last line appends", "one\n", {"\r", "x", F10}, "one\nx\n"},
      {"Enter opens a line below", "one\ntwo\nthree\n", {"\r", "x", F10}, "one\nx\ntwo\nthree\n"},
      {"Enter above the last line", "one\ntwo\n", {"\r", "x", F10}, "one\nx\ntwo\n"},
      {"Ctrl-J inserts above", "one\ntwo\n", {keys::DOWN, CTRL_J, "x", F10}, "one\nx\ntwo\n"},
      {"Ctrl-Y deletes", "one\ntwo\nthree\n", {keys::DOWN, CTRL_Y, F10}, "one\nthree\n"},
      {"Ctrl-Y on the last line", "one\ntwo\n", {keys::DOWN, CTRL_Y, "x", F10}, "xone\n"},
      {"Ctrl-Y on the only line", "only\n", {CTRL_Y, F10}, "only\n"},
      {"Escape keeps the line", "one\n", {"z", keys::ESC, F10}, "one\n"},
      {"editing in the middle", "abc\n", {keys::RIGHT, "X", keys::DOWN, F10}, "aXbc\n"},
      {"Up and Ctrl-Home", "a\nb\nc\n", {keys::DOWN, keys::DOWN, keys::UP, "1", CTRL_HOME, "2", F10}, "a2\n1b\nc\n"},  // the column is kept
      {"Alt keys beep", "a\n", {"\x1bx", F10}, "a\n"},
  };
  for (const Case& c : cases) {
    Make(c.before);
    for (const char* k : c.keys) TypeLater(k);
    Run();
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_GE(HandleSize(h), length) << c.name;  // whole paragraphs
    // The next case's Make overwrites h, so this block has to be given back first.
    FreeHandle(h);
    h = NULL_HANDLE;
  }
}

TEST_F(NotepadTest, PageDownMovesSeventeenLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  Make(text);
  Keys({keys::DOWN, keys::PGDN, "*", keys::PGDN, "+", keys::PGDN, "-", F10});
  Run();
  // 18 lines are shown; Down then PgDn lands on line 18, PgDn again on 35,
  // and the third goes to the last line, shown first. The column is kept.
  EXPECT_NE(Text().find("*line 18\n"), std::string::npos);
  EXPECT_NE(Text().find("l+ine 35\n"), std::string::npos);
  EXPECT_NE(Text().find("li-ne 39\n"), std::string::npos);
  bool shown = false;
  for (const Snapshot& s : snapshots) {
    shown |= Block(s, 1, 2, 10) == std::vector<std::string>{"║line 17  ", "║*line 18 "};
  }
  EXPECT_TRUE(shown);
}

TEST_F(NotepadTest, TheTextStaysWithinItsLimit) {
  Make("ab\n");  // 4 bytes
  // "abc" fits (5 bytes); "abcx" would not, nor would the line Enter adds:
  // an ERROR box for each (a key dismisses it), nothing lost.
  Keys({keys::END, "c", keys::DOWN, "x", "\r", "k", "k", F10});
  // The limit counts the zero: "abc\n" and its zero fill the 5 bytes exactly.
  Run(5);
  EXPECT_EQ(Text(), "abc\n");
  bool told = false;
  // The first message line lies below the box's frame and title. The box is gone after its key, so
  // the snapshots are searched instead of the screen.
  for (const Snapshot& s : snapshots) told |= s.rows[ERROR_WINDOW_TOP + 2].find("The text is full.") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(NotepadTest, LongLoadedLinesWrapAndAreCutOnlyWhenChanged) {
  const std::string long_line(100, 'L');
  Make("\n");
  length = LoadNotepadFile(h, 4096, File(long_line + "\r\nshort\r\n").c_str());
  EXPECT_EQ(Text(), long_line + "\nshort\n");
  // 100 letters, a line end, "short", a line end and the zero: 100 + 1 + 5 + 1 + 1. Each "\r\n"
  // counts as one byte.
  EXPECT_EQ(length, 108u);
  EXPECT_LT(HandleSize(h), 4096u);  // given back
  // Into the editor and out without a change: the whole line stays.
  Keys({keys::RIGHT, keys::DOWN, keys::UP, keys::END, "\x7f", F10});
  Run();
  // The Backspace after End changes the long line, so it comes back cut to 76 letters; the line
  // below is untouched.
  EXPECT_EQ(Text(), std::string(76, 'L') + "\nshort\n");
  ASSERT_FALSE(snapshots.empty());
  // The first snapshot still shows the line uncut: 78 letters fit between the sides and the other
  // 22 wrap to the next row.
  EXPECT_EQ(Block(snapshots[0], 1, 3, 30), (std::vector<std::string>{
      "║" + std::string(29, 'L'), "║" + std::string(22, 'L') + std::string(7, ' '), "║short" + std::string(24, ' ')}));
}

TEST_F(NotepadTest, LoadingAFileTooBigKeepsWhatFitted) {
  Make("\n");
  // Dismisses the ERROR box; it is queued first because the load itself waits for the key.
  Keys({"x"});
  length = LoadNotepadFile(h, 10, File("abcdefghijkl").c_str());
  EXPECT_EQ(Text(), "abcdefg\n");
  // Seven letters, the line end and the zero make 9, within the limit of 10.
  EXPECT_EQ(length, 9u);
  bool told = false;
  for (const Snapshot& s : snapshots) {
    told |= s.rows[ERROR_WINDOW_TOP + 2].find("Notepad file was too big.") != std::string::npos &&
            s.rows[ERROR_WINDOW_TOP + 3].find("It was truncated.") != std::string::npos;
  }
  EXPECT_TRUE(told);
  // A file that cannot be opened gives the empty text.
  length = LoadNotepadFile(h, 10, "/nonexistent/file.not");
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(Text(), "\n");
}

TEST_F(NotepadTest, CommentsAreMarkedChangedOnlyWhenEdited) {
  ASSERT_EQ(CreateComments(), 1);
  work_changed = false;
  Keys({F10});
  EditComments();
  EXPECT_FALSE(work_changed);
  Keys({"h", "i", F10});
  EditComments();
  EXPECT_TRUE(work_changed);
  EXPECT_EQ(comments.length, 4u);
  EXPECT_EQ(std::string(static_cast<const char*>(HandlePtr(comments.handle)), 3), "hi\n");
  // TearDown frees h but not this shared block. Clearing the struct as well keeps a later test
  // from finding the freed handle.
  FreeHandle(comments.handle);
  comments = Comments{};
  work_changed = false;
}

}  // namespace
}  // namespace quav
