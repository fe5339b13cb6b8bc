/*
 * Runs the file and shell commands on a fake terminal and a temporary directory, then checks the
 * song, the files on disk and the text that was on screen. A test queues its keys first, because a
 * command does not return until its dialogs and boxes are answered; a periodic job copies the
 * screen into seen while the command waits. The song, its name, the changed mark, the clipboard
 * and the hooks are globals shared by all tests, so the fixture sets them up before each test and
 * clears them after it. The shell tests build on the same fixture and also replace SHELL with
 * small scripts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <optional>
#include <vector>

#include <string>

#include "app/file_cmds.h"
#include "app/shell.h"
#include "files/file_hooks.h"
#include "files/release1_maker.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/dosfs.h"
#include "platform/environment.h"
#include "platform/temp_dir.h"
#include "screen/screen_fixture.h"
#include "song/clipboard.h"
#include "song/stream.h"
#include "song/comments.h"
#include "song/ownstring.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "song/undo.h"
#include "ui/comments_edit.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"
#include "ui/message.h"

namespace quav {
namespace {

// Everything the screen showed while the commands waited for input.
std::string seen;

// Each test gets a new fixture object and with it a new directory, but the song and the windows
// live in globals. Whatever a test switches on globally has to be undone in TearDown, or the next
// test in the same process starts with it.
class FileCommandsTest : public ScreenTest {
 protected:
  // A failed ASSERT here returns at once and the test body is skipped, yet TearDown still runs.
  // The periodic jobs are enabled last, when the windows, the song and the hook that they may use
  // are in place.
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(disk.ok());
    ASSERT_EQ(CreateErrorWindow(), 1);
    ASSERT_EQ(CreateMessageWindow(), 1);
    InitTrackTable();
    InitUndo();
    ResetSong();
    work_file_name.clear();
    ResetAutoSaveNote();
    seen.clear();
    self = this;
    // The lambda has no capture, so it reaches the terminal through self, which must be set before
    // the jobs run. Each call appends one whole screen to seen, a newline after each row. Text
    // that runs over two rows is therefore not found by a single search, and a test that checks a
    // second command clears seen first.
    SetPeriodicHook(JOB_NOW_DISPLAY, [] {
      for (int r = 0; r < FakeTerminal::ROWS; ++r) seen += self->term.Row(r) + "\n";
    });
    EnablePeriodicJobs(true);
  }
  void TearDown() override {
    // A command that opened a help topic and returned without closing it, for instance on a cancel
    // path, shows up here in whichever test ran it.
    EXPECT_EQ(HelpTopicDepth(), 0);
    // The jobs stop before anything they could touch is taken down: the display hook reads the
    // terminal, and an auto-save would write a song that is half freed.
    EnablePeriodicJobs(false);
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    SetAutoSaveInterval(0);
    SetAutoSaveHooks(AutoSaveHooks{});
    file_hooks = FileHooks{};
    // The song's blocks go with the heap; nothing may point into it after.
    ClearTrackTable();
    FreeTempoMap();
    FreeMeterMap();
    FreeClipboard();
    FreeSlots();
    FreeRegions();
    comments = Comments{};
    DeleteMessageWindows();
    DeleteErrorWindow();
    ResetProgramState();
    work_file_name.clear();
    ScreenTest::TearDown();
  }
  // Keys that arrive once the command waits.
  void Answer(const std::string& keys) { term.Type(keys, 500); }
  // A work file holding one named track.
  void MakeSong(const char* path, const char* track_name) {
    // The track is saved and the song then reset, so the caller starts with an empty song and a
    // file on disk. The name of the work file is left for the caller to set. A failed ASSERT
    // leaves only this helper, not the test that called it.
    SetString(&tracks[0].name, track_name);
    ASSERT_TRUE(SaveWorkFile(disk.Path(path).c_str()).ok());
    ResetSong();
  }
  // A file that cannot be opened gives the same empty string as an empty file, so tests that care
  // whether a file exists ask DosExists instead. Binary mode keeps the bytes as they are, which
  // the comparisons of whole work files need.
  static std::string ReadAll(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }

  TempDir disk;
  // Static so that the display hook, a plain function without a capture, can find the running
  // test. SetUp points it at the current fixture, and TearDown removes the hook before that
  // fixture goes away.
  static inline FileCommandsTest* self = nullptr;
};

// The result 1 means that the calling command may go on. No key is queued, and the unchanged bell
// count and the empty seen show that no question was put on screen.
TEST_F(FileCommandsTest, NothingChangedMeansNoQuestion) {
  const int bells = term.Bells();
  EXPECT_EQ(SaveChangesPrompt(), 1);
  EXPECT_EQ(term.Bells(), bells);
  EXPECT_EQ(seen, "");
}

TEST_F(FileCommandsTest, TheAnswersToTheSaveQuestion) {
  MakeSong("OLD.WRK", "Old");
  work_file_name = disk.Path("OLD.WRK");
  const std::string before = ReadAll(work_file_name);
  struct Case {
    const char* keys;
    int result;
    bool saved;
  };
  // The order matters: "n" and Escape leave the file as it was, so it still equals before when the
  // next case starts. "y" rewrites the file and must come last. The results also show that 1
  // covers both "saved" and "do not save", while 0 means cancel.
  const Case cases[] = {{"n", 1, false}, {"\x1b", 0, false}, {"y", 1, true}};
  for (const Case& c : cases) {
    // Each case names the track after its own key, so the song in memory always differs from the
    // "Old" on disk and a save would change the file's bytes.
    SetString(&tracks[0].name, c.keys);  // a change that a save would keep
    work_changed = true;
    seen.clear();
    const int bells = term.Bells();
    Answer(c.keys);
    EXPECT_EQ(SaveChangesPrompt(), c.result) << c.keys;
    EXPECT_NE(seen.find("Work has changed since last saved.  Save it now?"), std::string::npos);
    EXPECT_EQ(term.Bells() - bells, 2);
    EXPECT_EQ(ReadAll(work_file_name) != before, c.saved) << c.keys;
    EXPECT_EQ(work_changed, !c.saved) << c.keys;
  }
}

// Two dialogs follow each other here: Enter accepts the save question, which then needs a file
// name, and Escape leaves that second dialog. Cancelling there must count as cancelling the whole
// question, since going on would lose a song that was never saved.
TEST_F(FileCommandsTest, ASongWithoutNameAsksForOneAndCancellingThatCancels) {
  work_changed = true;
  Answer("\r");   // Yes is the default
  Answer("\x1b");  // the File Name dialog
  EXPECT_EQ(SaveChangesPrompt(), 0);
  EXPECT_TRUE(work_changed);
  EXPECT_NE(seen.find("File Name"), std::string::npos);
  EXPECT_TRUE(work_file_name.empty());
}

TEST_F(FileCommandsTest, SaveAsWritesUnderTheNewNameAndTakesIt) {
  MakeSong("OLD.WRK", "Old");
  work_file_name = disk.Path("OLD.WRK");
  SetString(&tracks[0].name, "Newer");
  work_changed = true;
  // Ctrl-U (\x15) empties the field, which starts with the old name. The typed NEW has neither
  // directory nor extension: the song's directory and .WRK are added.
  Answer("\x15NEW\r");
  EXPECT_EQ(SaveAsCommand(), 1);
  EXPECT_EQ(work_file_name, disk.Path("NEW.WRK"));
  EXPECT_FALSE(work_changed);
  ResetSong();
  EXPECT_EQ(LoadCommand(disk.Path("NEW.WRK").c_str()), 1);
  EXPECT_STREQ(tracks[0].name, "Newer");
}

TEST_F(FileCommandsTest, SaveAsTakesALongNameWholeAndExportsAMidiName) {
  SetString(&tracks[0].name, "Lead");
  ASSERT_EQ(InsertEvent(tracks[0].stream, 0, MakeEvent(0, 0x90, 60, 100, 120)), 1);
  work_changed = true;
  // The literal is split because a hex escape takes every hex digit that follows it. Written in
  // one piece, \x15fa would be read as one oversized character. In "\x15NEW" no split is needed,
  // as N is not a hex digit.
  Answer("\x15" "fastroute\r");
  EXPECT_EQ(SaveAsCommand(), 1);
  EXPECT_EQ(work_file_name, disk.Path("fastroute.WRK")) << "nine letters, all kept";
  work_changed = true;
  // The .mid extension turns the save into an export. An export does not hold everything a work
  // file does, so neither the song's name nor its changed mark may move, although the command
  // reports success.
  Answer("\x15" "fastroute.mid\r");
  EXPECT_EQ(SaveAsCommand(), 1);
  EXPECT_EQ(work_file_name, disk.Path("fastroute.WRK")) << "the song keeps its work-file name";
  EXPECT_TRUE(work_changed) << "the work file is still behind";
  const std::string mid = ReadAll(disk.Path("fastroute.mid"));
  // A MIDI header chunk takes 14 bytes: four for the tag, four for the length and six of data. The
  // ASSERT also stops the test before it looks into a file that is missing or cut short.
  ASSERT_GE(mid.size(), 14u);
  EXPECT_EQ(mid.substr(0, 4), "MThd");
}

TEST_F(FileCommandsTest, FailedSaveAsKeepsTheOldName) {
  work_file_name = disk.Path("NEW.WRK");
  // Tab, Ctrl-U, the twelve characters of the path and Enter make 15 keys.
  Answer("\t\x15/no-such-dir\r");  // fits the 16-key type-ahead
  Answer(" ");  // dismisses the ERROR box
  work_changed = true;
  EXPECT_EQ(SaveAsCommand(), 0);
  EXPECT_EQ(work_file_name, disk.Path("NEW.WRK"));
  EXPECT_TRUE(work_changed);
}

// "SONG" has no extension and becomes SONG.WRK, while "TAKE.B" already has one and is opened as
// typed, even though .B is not the usual one. Undo copies are taken first so that the test can see
// the load drop them: they belong to the song that was replaced.
TEST_F(FileCommandsTest, LoadAddsTheExtensionOnlyWhenThereIsNone) {
  MakeSong("SONG.WRK", "Piano");
  MakeSong("TAKE.B", "Organ");
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Slide"));
  EXPECT_EQ(LoadCommand(disk.Path("SONG").c_str()), 1);
  EXPECT_EQ(work_file_name, disk.Path("SONG.WRK"));
  EXPECT_STREQ(tracks[0].name, "Piano");
  EXPECT_FALSE(work_changed);
  EXPECT_FALSE(UndoAvailable()) << "Load clears undo";
  EXPECT_EQ(LoadCommand(disk.Path("TAKE.B").c_str()), 1);
  EXPECT_STREQ(tracks[0].name, "Organ");
  EXPECT_EQ(work_file_name, disk.Path("TAKE.B"));
}

// Even though nothing was loaded, the former name is gone afterwards. This differs from a file
// that opens but is not a work file, where the name stays. The message shows NONE.WRK, so the
// extension was added before the open was tried.
TEST_F(FileCommandsTest, LoadOfAMissingFileReportsAndForgetsTheName) {
  work_file_name = "before.wrk";
  Answer(" ");
  EXPECT_EQ(LoadCommand(disk.Path("NONE").c_str()), 0);
  EXPECT_NE(seen.find("Cannot open file"), std::string::npos);
  EXPECT_NE(seen.find("NONE.WRK"), std::string::npos);
  EXPECT_EQ(work_file_name, "");
}

TEST_F(FileCommandsTest, LoadOfANonWorkFileKeepsSongAndName) {
  ASSERT_TRUE(disk.WriteFile("NOTES.TXT", "just some text\n"));
  SetString(&tracks[3].name, "Kept");
  work_file_name = disk.Path("MINE.WRK");
  Answer(" ");
  EXPECT_EQ(LoadCommand(disk.Path("NOTES.TXT").c_str()), 0);
  EXPECT_STREQ(tracks[3].name, "Kept");
  EXPECT_EQ(work_file_name, disk.Path("MINE.WRK"));
  // Said twice on one screen, on the message line and in the box; the line
  // is cleared after.
  bool both = false;
  // Cuts seen back into single screens. The row count goes up only at a newline, because the test
  // on its left decides first, and each time ROWS newlines have passed the text from start to here
  // is one screen. All three texts must be in the same piece; searching the whole of seen would
  // also accept them on different screens.
  for (size_t at = 0, row = 0, start = 0; at < seen.size(); ++at) {
    if (seen[at] != '\n' || ++row % FakeTerminal::ROWS) continue;
    const std::string screen = seen.substr(start, at - start);
    both = both || (screen.find("Not a Quaverly 2.0 file. . .") != std::string::npos &&
                    screen.find("Not a Quaverly work file") != std::string::npos &&
                    screen.find("Nothing loaded") != std::string::npos);
    start = at + 1;
  }
  EXPECT_TRUE(both) << seen;
  EXPECT_EQ(term.Row(24).find("Not a Quaverly"), std::string::npos);
}

TEST_F(FileCommandsTest, LoadOfAnOldFileTranslatesItAndSaveWritesTheCurrentFormat) {
  test::Release1File old;
  old.tracks[0].name = "Old piano";
  // Both events are on track 0, at times 0 and 240. The song end expected below is 240, the start
  // of the last event; its length of 120, which would give 360, is not counted.
  old.events = {{0, 0, 0x90, 60, 100, 120}, {240, 0, 0x90, 62, 100, 120}};
  ASSERT_TRUE(disk.WriteFile("OLD.WRK", old.Build()));
  // The notes of an old song lie in a separate file with the same base name. The load brings them
  // in as the song's comments and ends them with one more newline, so "Written in 1.1\n" becomes
  // "Written in 1.1\n\n".
  ASSERT_TRUE(disk.WriteFile("OLD.NOT", "Written in 1.1\n"));
  file_hooks.show_message = ShowMessageText;  // as the program wires it
  work_changed = true;
  Answer("n");  // the save question
  EXPECT_EQ(LoadCommand(disk.Path("OLD").c_str()), 1);
  EXPECT_STREQ(tracks[0].name, "Old piano");
  EXPECT_EQ(tracks[0].stream.count, 2);
  EXPECT_EQ(song_end, 240u);
  EXPECT_EQ(std::string(static_cast<const char*>(HandlePtr(comments.handle))), "Written in 1.1\n\n");
  EXPECT_EQ(work_file_name, disk.Path("OLD.WRK"));
  EXPECT_FALSE(work_changed);
  EXPECT_NE(term.Row(24).find("Release 1.1 file loaded OK."), std::string::npos) << term.Row(24);

  // Save writes a current work file under the same name.
  EXPECT_EQ(SaveCommand(), 1);
  // The same path now starts with the signature of the current format. The reset and the second
  // load then show that the rewritten file can be read without the translation.
  EXPECT_EQ(ReadAll(disk.Path("OLD.WRK")).substr(0, 8), "QUAVERLY");
  ResetSong();
  ASSERT_TRUE(LoadWorkFile(disk.Path("OLD.WRK").c_str()).ok());
  EXPECT_STREQ(tracks[0].name, "Old piano");
}

TEST_F(FileCommandsTest, LoadOfADamagedOldFileKeepsSongAndName) {
  test::Release1File old;
  old.events = {{0, 0, 0x90, 60, 100, 120}};
  // The file announces two events but holds one, so the reader runs into the end of the file. The
  // old song must survive this, unlike after a cut file of the current format, which leaves an
  // empty song.
  old.count = 2;
  ASSERT_TRUE(disk.WriteFile("CUT.WRK", old.Build()));
  SetString(&tracks[3].name, "Kept");
  work_file_name = disk.Path("MINE.WRK");
  Answer(" ");
  EXPECT_EQ(LoadCommand(disk.Path("CUT.WRK").c_str()), 0);
  EXPECT_NE(seen.find("Unexpected end-of-file"), std::string::npos);
  EXPECT_STREQ(tracks[3].name, "Kept");
  EXPECT_EQ(work_file_name, disk.Path("MINE.WRK"));
}

// Type 0, 120 ticks per quarter: middle C on channel 1 for one quarter note.
const std::string kMidiFile(
    "MThd\0\0\0\6\0\0\0\1\0\x78"
    "MTrk\0\0\0\x0c"
    "\0\x90\x3c\x64" "\x78\x80\x3c\x40" "\0\xff\x2f\0",
    14 + 8 + 12);

TEST_F(FileCommandsTest, LoadOfAMidiFileImportsItUnnamedAndChanged) {
  ASSERT_TRUE(disk.WriteFile("TUNE.MID", kMidiFile));
  SetString(&tracks[5].name, "Gone");
  work_file_name = disk.Path("MINE.WRK");
  // Gives the load something to discard: undoing a change to the former song inside the imported
  // one would mix the two.
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Slide"));
  EXPECT_EQ(LoadCommand(disk.Path("TUNE.MID").c_str()), 1);
  EXPECT_EQ(tracks[5].name, nullptr);  // the whole song was replaced
  EXPECT_FALSE(UndoAvailable());
  // The note-on at tick 0 and the note-off 0x78 = 120 ticks later are joined into one event with a
  // duration of 120. The end-of-track mark does not become an event, so the count is 1.
  ASSERT_EQ(tracks[0].stream.count, 1);
  const Event* ev = StreamEvents(tracks[0].stream);
  ASSERT_NE(ev, nullptr);
  const Event note = *ev;
  EXPECT_EQ(note.status, 0x90);
  EXPECT_EQ(note.data1, 60);
  EXPECT_EQ(note.duration, 120);
  EXPECT_EQ(work_file_name, "");  // Save asks for a work-file name
  EXPECT_TRUE(work_changed);
  EXPECT_NE(term.Row(24).find("MIDI file loaded"), std::string::npos);
}

TEST_F(FileCommandsTest, LoadOfADamagedOrEmptyMidiFileKeepsSongNameAndMark) {
  // A well-formed file whose track holds only the end-of-track mark. The explicit length, 14 + 8 +
  // 4 = 26, is needed because the literal contains zero bytes, at the first of which the string
  // would otherwise end.
  const std::string empty("MThd\0\0\0\6\0\0\0\1\0\x78" "MTrk\0\0\0\4" "\0\xff\x2f\0", 14 + 8 + 4);
  // Ten bytes stop inside the 14-byte header, so this file is broken before any track is reached.
  // Together with the empty one it covers both a file that cannot be read and one that reads well
  // but has nothing to load.
  ASSERT_TRUE(disk.WriteFile("CUT.MID", kMidiFile.substr(0, 10)));
  ASSERT_TRUE(disk.WriteFile("EMPTY.MID", empty));
  for (const char* name : {"CUT.MID", "EMPTY.MID"}) {
    SetString(&tracks[3].name, "Kept");
    work_file_name = disk.Path("MINE.WRK");
    work_changed = false;
    seen.clear();
    Answer(" ");
    EXPECT_EQ(LoadCommand(disk.Path(name).c_str()), 0) << name;
    EXPECT_NE(seen.find("Cannot load MIDI file"), std::string::npos) << name;
    EXPECT_STREQ(tracks[3].name, "Kept") << name;
    EXPECT_EQ(work_file_name, disk.Path("MINE.WRK")) << name;
    EXPECT_FALSE(work_changed) << name;
  }
}

// The next load, whatever it finds, does not leave the last import's "MIDI
// file loaded" on the message line: not under a refused file's error box,
// and not after a work file was loaded.
TEST_F(FileCommandsTest, TheNextLoadClearsTheLastImportsMessage) {
  MakeSong("SONG.WRK", "Work");
  ASSERT_TRUE(disk.WriteFile("TUNE.MID", kMidiFile));
  ASSERT_TRUE(disk.WriteFile("CUT.MID", kMidiFile.substr(0, 10)));
  struct Case {
    const char* file;
    int result;
  } cases[] = {{"CUT.MID", 0}, {"SONG.WRK", 1}};
  for (const Case& c : cases) {
    // An import marks the song as changed. Without this reset, here and again after the import,
    // the next load would first put the save question and take the queued keys for its answer.
    work_changed = false;
    ASSERT_EQ(LoadCommand(disk.Path("TUNE.MID").c_str()), 1);
    ASSERT_NE(term.Row(24).find("MIDI file loaded"), std::string::npos);
    work_changed = false;
    seen.clear();
    // Only the refused file opens an error box. SONG.WRK loads without one, so no key is queued
    // that nothing would read.
    if (c.result == 0) Answer(" ");
    EXPECT_EQ(LoadCommand(disk.Path(c.file).c_str()), c.result) << c.file;
    EXPECT_EQ(seen.find("MIDI file loaded"), std::string::npos) << c.file;
    EXPECT_EQ(term.Row(24).find("MIDI file loaded"), std::string::npos) << c.file << ": " << term.Row(24);
  }
  EXPECT_STREQ(tracks[0].name, "Work");
}

// Half a work file still has a good header, so the load begins to replace the song before it meets
// the damage. What remains must be a consistent empty song, without a name and not marked as
// changed, rather than a mixture of "Mine" and parts of "Lost". A later Save then cannot write
// this remainder over either file.
TEST_F(FileCommandsTest, LoadOfACutFileLeavesTheEmptySongWithoutName) {
  MakeSong("FULL.WRK", "Lost");
  const std::string whole = ReadAll(disk.Path("FULL.WRK"));
  ASSERT_TRUE(disk.WriteFile("CUT.WRK", whole.substr(0, whole.size() / 2)));
  SetString(&tracks[0].name, "Mine");
  work_file_name = "mine.wrk";
  Answer(" ");
  EXPECT_EQ(LoadCommand(disk.Path("CUT.WRK").c_str()), 0);
  EXPECT_NE(seen.find("Cannot load"), std::string::npos);
  EXPECT_EQ(tracks[0].name, nullptr);
  EXPECT_EQ(work_file_name, "");
  EXPECT_FALSE(work_changed);
}

// Load, New and Quit all put the same save question while the song is changed, and each must stop
// before it touches anything. The last is answered with the letter for Cancel instead of Escape.
// Were Quit to go on, the whole test process would end here.
TEST_F(FileCommandsTest, CancelAtTheQuestionKeepsEverything) {
  MakeSong("OTHER.WRK", "Other");
  SetString(&tracks[0].name, "Unsaved");
  work_file_name = "unsaved.wrk";
  work_changed = true;
  Answer("\x1b");
  EXPECT_EQ(LoadCommand(disk.Path("OTHER.WRK").c_str()), 0);
  Answer("\x1b");
  NewCommand();
  Answer("c");
  QuitCommand();  // returns: the program goes on
  EXPECT_STREQ(tracks[0].name, "Unsaved");
  EXPECT_EQ(work_file_name, "unsaved.wrk");
  EXPECT_TRUE(work_changed);
}

TEST_F(FileCommandsTest, NewForgetsTheNameAndEmptiesTheSong) {
  SetString(&tracks[0].name, "Gone");
  work_file_name = "gone.wrk";
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Slide"));
  // No key is queued: setting the track name directly does not set the changed mark, so New has
  // nothing to ask.
  NewCommand();
  EXPECT_EQ(tracks[0].name, nullptr);
  EXPECT_EQ(work_file_name, "");
  EXPECT_FALSE(work_changed);
  EXPECT_FALSE(UndoAvailable()) << "the old song's copies are gone";
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheOldFileAndTheChangedMark) {
  MakeSong("KEEP.WRK", "Old");
  const std::string before = ReadAll(disk.Path("KEEP.WRK"));
  // A directory that already has the name of the temporary file makes the save fail at its first
  // step, before KEEP.WRK itself is touched. That is why the old bytes can be compared in full
  // below.
  ASSERT_TRUE(disk.MakeDir("KEEP.WRK.new"));  // the file beside cannot be made
  work_file_name = disk.Path("KEEP.WRK");
  SetString(&tracks[0].name, "New");
  work_changed = true;
  Answer(" ");
  EXPECT_EQ(SaveCommand(), 0);
  EXPECT_NE(seen.find("Cannot save file"), std::string::npos);
  EXPECT_EQ(ReadAll(disk.Path("KEEP.WRK")), before);
  EXPECT_TRUE(work_changed);
}

// Three intervals pass, each 61 seconds long and so just over the one minute set. In the first the
// song has no name and the note appears, in the second it is still unnamed but nothing is said,
// and in the third it has a name and is written, which clears the changed mark.
TEST_F(FileCommandsTest, AutoSaveWritesTheNamedSongOnly) {
  SetAutoSaveHooks({[] { return false; }, AutoSave});
  SetAutoSaveInterval(1);
  const std::string path = disk.Path("AUTO.WRK");
  work_changed = true;
  RunPeriodicJobs();  // arms the interval
  term.AdvanceMs(61000);
  RunPeriodicJobs();  // no name: nothing written
  EXPECT_FALSE(DosExists(path.c_str()));
  EXPECT_TRUE(work_changed);
  const char* note = "Auto-save skipped: the song has no name yet (File / Save As)";
  EXPECT_NE(term.Row(24).find(note), std::string::npos) << "said the first time";
  // Blanks the message line. Otherwise the first note would still stand there and the check that
  // it is not repeated would fail for the wrong reason.
  ShowMessage("%s", "");
  term.AdvanceMs(61000);
  RunPeriodicJobs();
  EXPECT_EQ(term.Row(24).find(note), std::string::npos) << "and only then";
  work_file_name = path;
  term.AdvanceMs(61000);
  RunPeriodicJobs();
  EXPECT_TRUE(DosExists(path.c_str()));
  EXPECT_FALSE(work_changed);
}

TEST_F(FileCommandsTest, AutoSaveWhileTheCommentsAreEditedWritesWellFormedComments) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "comment line " + std::to_string(i) + "\n";
  // The length passed includes the final zero, as does comments.length, which is why one is taken
  // off when the text is compared below.
  ASSERT_TRUE(SetCommentsText(text.c_str(), static_cast<uint32_t>(text.size() + 1)));
  const std::string path = disk.Path("AUTO.WRK");
  work_file_name = path;
  work_changed = true;
  SetAutoSaveHooks({[] { return false; }, AutoSave});
  SetAutoSaveInterval(1);
  RunPeriodicJobs();  // arms the interval
  // Ten lines deleted, then a minute without a key: the auto-save comes
  // while the notepad is open.
  Answer(std::string(10, '\x19'));
  // The wait of 61 seconds lies in front of this key, so the interval runs out inside the notepad,
  // after the ten deletions and before F10 closes it.
  term.Type("\x1b[21~", 61000);  // F10
  EditComments();
  // Nothing else in this test writes this path, so the file can only come from the auto-save
  // during the edit.
  ASSERT_TRUE(DosExists(path.c_str()));
  std::string edited;
  for (int i = 10; i < 20; ++i) edited += "comment line " + std::to_string(i) + "\n";
  EXPECT_EQ(std::string(static_cast<const char*>(HandlePtr(comments.handle)), comments.length - 1), edited);

  // The file's comments chunk: exactly the text as it stood, and its zero.
  const std::string file = ReadAll(path);
  std::string chunk;
  // Walks the chunks after the header. Each has one byte of type, four bytes of length and then
  // its data, so the next one starts 5 + length further on. The bound keeps the five bytes inside
  // the file, and the length is copied with memcpy because its position need not be aligned.
  for (size_t at = WORK_FILE_HEADER_BYTES; at + 5 <= file.size() && static_cast<uint8_t>(file[at]) != CHUNK_END;) {
    uint32_t length = 0;
    std::memcpy(&length, file.data() + at + 1, 4);
    if (file[at] == CHUNK_COMMENTS) chunk = file.substr(at + 5, length);
    at += 5 + length;
  }
  // The ten lines left have 16 characters each with their newline, 160 in all, and the zero makes
  // 161. The count is stored low byte first, as 0xA1 0x00, and the whole chunk has 2 + 161 = 163
  // bytes. A count taken before the deletions with text taken after them would not match.
  const size_t n = edited.size() + 1;
  const std::string count{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  EXPECT_EQ(chunk, count + edited + std::string(1, '\0'));
}

TEST_F(FileCommandsTest, QuitWithNothingChangedEndsWithCodeZero) {
  // The command ends the process, so gtest runs it in a child process and looks at the exit code
  // there. The test process itself goes on.
  EXPECT_EXIT(QuitCommand(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FileCommandsTest, DefaultDirectoryWithOrWithoutFinalSlash) {
  ASSERT_TRUE(disk.MakeDir("songs"));
  std::string cwd;
  for (const std::string& setting : {"  " + disk.Path("songs") + "/ ", disk.Path("songs")}) {
    // Goes back first, so that the second setting has to make the move itself and does not just
    // find the directory left by the first.
    ASSERT_EQ(DosChangeDir(disk.path().c_str()), 1);
    EXPECT_EQ(ChangeToDefaultDirectory(setting.c_str()), 1) << setting;
    ASSERT_TRUE(DosGetCurrentDir(&cwd));
    EXPECT_EQ(cwd, disk.Path("songs"));
  }
  EXPECT_EQ(ChangeToDefaultDirectory(""), 1);
  Answer(" ");
  EXPECT_EQ(ChangeToDefaultDirectory(disk.Path("missing").c_str()), 0);
  EXPECT_NE(seen.find("Invalid directory"), std::string::npos);
}

}  // namespace
}  // namespace quav

namespace quav {
namespace {

// The file selector lists ". .. " then the files; a letter picks by initial.
TEST_F(FileCommandsTest, LoadWithoutNameChoosesInTheSelector) {
  MakeSong("SONG.WRK", "Chosen");
  ASSERT_TRUE(disk.WriteFile("TUNE.MID", kMidiFile));
  ASSERT_TRUE(disk.WriteFile("NOTES.TXT", "not listed"));

  Answer("\x1b");  // cancelled in the selector: nothing happens
  // A mark on a track that SONG.WRK does not use: it has to survive the cancelled selector and be
  // gone after the real load.
  SetString(&tracks[9].name, "Kept");
  EXPECT_EQ(LoadCommand(nullptr), 0);
  EXPECT_STREQ(tracks[9].name, "Kept");
  EXPECT_NE(seen.find(disk.path() + "/*.WRK;*.MID;*.MIDI"), std::string::npos);
  EXPECT_NE(seen.find("TUNE.MID"), std::string::npos);
  EXPECT_EQ(seen.find("NOTES.TXT"), std::string::npos);

  Answer("s\r");
  EXPECT_EQ(LoadCommand(nullptr), 1);
  EXPECT_STREQ(tracks[0].name, "Chosen");
  EXPECT_EQ(tracks[9].name, nullptr);
  EXPECT_EQ(work_file_name, disk.Path("SONG.WRK"));

  // No save question comes in between, because loading the work file left the song unchanged.
  Answer("t\r");  // a MIDI file is imported
  EXPECT_EQ(LoadCommand(nullptr), 1);
  EXPECT_EQ(tracks[0].stream.count, 1);
  EXPECT_EQ(work_file_name, "");
}

TEST_F(FileCommandsTest, MergeFillsOnlyTheClipboardStreamsOfTheFilesTracks) {
  // Tracks 3 and 7 get one event each, so the merge must give clipboard counts of 1 at these two
  // places and 0 at all others. The song itself stays untouched, and so do its name and changed
  // mark.
  for (int t : {3, 7}) ASSERT_EQ(InsertEvent(tracks[static_cast<size_t>(t)].stream, 0, MakeEvent(10, 0x90, 60, 64, 5)), 1);
  ASSERT_TRUE(SaveWorkFile(disk.Path("PARTS.WRK").c_str()).ok());
  ResetSong();
  ASSERT_TRUE(disk.WriteFile("JUNK.WRK", "not a work file at all"));
  SetString(&tracks[0].name, "Mine");
  work_changed = false;
  work_file_name = disk.Path("MINE.WRK");

  Answer("p\r");
  MergeCommand();
  for (int t = 0; t < TRACK_COUNT; ++t) EXPECT_EQ(clipboard[static_cast<size_t>(t)].count, t == 3 || t == 7 ? 1 : 0) << t;
  EXPECT_FALSE(work_changed);
  EXPECT_STREQ(tracks[0].name, "Mine");
  EXPECT_EQ(work_file_name, disk.Path("MINE.WRK"));

  seen.clear();
  Answer("j\r");
  Answer(" ");  // the ERROR box
  MergeCommand();
  EXPECT_NE(seen.find("Not a Quaverly 2.0 file"), std::string::npos);
  EXPECT_EQ(work_file_name, disk.Path("MINE.WRK"));
}

TEST_F(FileCommandsTest, ExtractWritesTheSelectedTracksOnly) {
  SetString(&tracks[0].name, "Zero");
  SetString(&tracks[2].name, "Two");
  SetString(&tracks[4].name, "Four");
  SetTrackSelected(4, true);
  // The current track is written along with the marked one: 2 is current, 4 is marked, and 0 is
  // neither, so it has no name when the part is loaded back.
  current_track = 2;
  work_file_name = disk.Path("WHOLE.WRK");
  ASSERT_TRUE(SaveWorkFile(work_file_name.c_str()).ok());
  const std::string whole = ReadAll(work_file_name);

  Answer("PART\r");  // the name field starts empty, in the song's directory
  ExtractCommand();
  EXPECT_FALSE(work_changed);
  EXPECT_EQ(ReadAll(work_file_name), whole);
  ASSERT_TRUE(LoadWorkFile(disk.Path("PART.WRK").c_str()).ok());
  EXPECT_EQ(tracks[0].name, nullptr);
  EXPECT_STREQ(tracks[2].name, "Two");
  EXPECT_STREQ(tracks[4].name, "Four");

  // Over the song's own file: the song is no longer saved whole.
  Answer("WHOLE\r");
  // WHOLE.WRK now holds only the extracted tracks. The song must count as changed, or it could be
  // left without a question while its file lacks the rest.
  ExtractCommand();
  EXPECT_TRUE(work_changed);

  // Empty tracks: nothing is asked and nothing written.
  SetTrackSelected(4, false);
  current_track = 7;
  seen.clear();
  Answer(" ");
  ExtractCommand();
  EXPECT_NE(seen.find("Nothing to extract"), std::string::npos);
  EXPECT_FALSE(DosExists(disk.Path("EMPTY.WRK").c_str()));
}

TEST_F(FileCommandsTest, DriveChangesTheDirectoryAndRefusesOneThatIsNotThere) {
  ASSERT_TRUE(disk.MakeDir("songs"));
  // One call of the command uses up all three answers: the wrong directory, the key that closes
  // the box, and the good name in the dialog that opens again.
  Answer("\x15nowhere\r");
  Answer(" ");                        // "Not a valid directory"
  Answer("\x15songs\r");  // relative to the current directory
  DriveCommand();
  EXPECT_NE(seen.find("Not a valid directory"), std::string::npos);
  std::string cwd;
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  EXPECT_EQ(cwd, disk.Path("songs"));
  Answer("\x1b");
  DriveCommand();  // Escape changes nothing
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  EXPECT_EQ(cwd, disk.Path("songs"));
  ASSERT_TRUE(DosChangeDir(disk.path().c_str()));
}

TEST_F(FileCommandsTest, RenameKeepsDirectoryAndExtensionAndRefusesBadNames) {
  ASSERT_TRUE(disk.WriteFile("OLD.TXT", "text"));
  ASSERT_TRUE(disk.WriteFile("TAKEN.TXT", "other"));
  // . .. OLD.TXT TAKEN.TXT: "o" picks OLD.TXT; the field starts with "OLD".
  Answer("o\r");
  // The name with a space is refused within the same command, which then asks again, so NEW is
  // typed without picking the file a second time. Only the base name is typed; .TXT comes from the
  // file that was picked.
  Answer("\x15MY NAME\r");
  Answer(" ");  // the spaces box
  Answer("\x15NEW\r");
  RenameCommand();
  EXPECT_NE(seen.find("You can't put spaces in DOS filenames."), std::string::npos);
  EXPECT_FALSE(DosExists(disk.Path("OLD.TXT").c_str()));
  EXPECT_EQ(ReadAll(disk.Path("NEW.TXT")), "text");

  seen.clear();
  Answer("n\r");
  // TAKEN becomes TAKEN.TXT, which exists. A plain rename on this platform would silently replace
  // it, so both files are read afterwards to see that neither was lost.
  Answer("\x15TAKEN\r");
  Answer(" ");
  RenameCommand();
  EXPECT_NE(seen.find("Cannot rename."), std::string::npos);
  EXPECT_EQ(ReadAll(disk.Path("NEW.TXT")), "text");
  EXPECT_EQ(ReadAll(disk.Path("TAKEN.TXT")), "other");
}

TEST_F(FileCommandsTest, RenameLeftAsShownKeepsANameLongerThanTheField) {
  // The name has 64 characters with its extension. If the command took the text back from a
  // shorter field, it would rename the file to a cut name; the file would then no longer be found
  // under its own name below.
  const std::string name = std::string(60, 'L') + ".TXT";
  ASSERT_TRUE(disk.WriteFile(name, "text"));
  // Left as shown, the name is the file's own, as for a short name: the
  // rename is refused and nothing changes.
  Answer("l\r");
  Answer("\r");
  Answer(" ");  // the box
  RenameCommand();
  EXPECT_EQ(ReadAll(disk.Path(name)), "text");
  EXPECT_NE(seen.find("Cannot rename."), std::string::npos) << seen;
}

TEST_F(FileCommandsTest, EraseAsksFirst) {
  ASSERT_TRUE(disk.WriteFile("DOOMED.WRK", "x"));
  // The first key picks the file in the selector and the second answers the question. Both answers
  // are tried on the same file, "n" first, as the default answer removes it.
  Answer("d\r");
  Answer("n");
  EraseCommand();
  EXPECT_NE(seen.find("Sure you want to delete " + disk.Path("DOOMED.WRK") + "?"), std::string::npos);
  EXPECT_TRUE(DosExists(disk.Path("DOOMED.WRK").c_str()));
  Answer("d\r");
  Answer("\r");  // Yes is the default
  EraseCommand();
  EXPECT_FALSE(DosExists(disk.Path("DOOMED.WRK").c_str()));
}

}  // namespace
}  // namespace quav

namespace quav {
namespace {

// File / Shell with SHELL set to small scripts in the test's directory.
class ShellTest : public FileCommandsTest {
 protected:
  // SHELL belongs to the whole process and would reach later tests, so its value is kept here. The
  // optional tells a variable that was not set from one that was set but empty, and TearDown puts
  // back exactly that state.
  void SetUp() override {
    FileCommandsTest::SetUp();
    saved_shell_ = EnvGet("SHELL");
  }
  void TearDown() override {
    if (saved_shell_) {
      EnvSet("SHELL", *saved_shell_);
    } else {
      EnvClear("SHELL");
    }
    FileCommandsTest::TearDown();
  }
  // An executable script with body after the #! line.
  void Script(const std::string& name, const std::string& body) {
    // The script needs its #! line and the execute permission to be started directly as a program.
    // Its relative file names refer to the directory in which the command runs it.
    ASSERT_TRUE(disk.WriteFile(name, "#!/bin/sh\n" + body));
    ASSERT_EQ(chmod(disk.Path(name).c_str(), 0755), 0);
  }
  void UseShell(const std::string& name) { EnvSet("SHELL", disk.Path(name)); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < FakeTerminal::ROWS; ++r) rows.push_back(term.Row(r));
    return rows;
  }

  std::optional<std::string> saved_shell_;
};

TEST_F(ShellTest, TheShellRunsAndTheProgramComesBackRepainted) {
  // The script writes the prompt text it finds in its environment and the number of its arguments,
  // so one file shows both: the text, a bar, and 0 for a shell started without arguments.
  Script("sh.sh", "printf '%s|%s' \"$QUAVERLY_SHELL\" \"$#\" > ran.txt\n");
  UseShell("sh.sh");
  SetString(&tracks[0].name, "Kept");
  ASSERT_EQ(InsertEvent(tracks[0].stream, 0, MakeEvent(0, 0x90, 60, 100, 10)), 1);
  ASSERT_TRUE(TakeUndoCopies(UNDO_SELECTED_TRACKS, "Quantize"));
  ShowMessage("Before the shell");
  // Paints everything before the rows are recorded, so that the comparison afterwards is between
  // two finished screens.
  RedrawScreen();
  const std::vector<std::string> before = Rows();
  term.ClearOutput();

  EXPECT_EQ(ShellCommand(), 1);
  EXPECT_FALSE(UndoAvailable()) << "nothing to undo after the shell";
  EXPECT_EQ(ReadAll(disk.Path("ran.txt")), "Enter 'exit' to return to Quaverly|0");
  EXPECT_EQ(term.TimesLeft(), 1);
  EXPECT_TRUE(term.OnScreen());
  EXPECT_NE(term.Output().find(std::string(50, '\n') + "Starting the shell " + disk.Path("sh.sh") +
                               "...\nEnter 'exit' at the shell prompt to return to Quaverly\n\n"),
            std::string::npos);
  EXPECT_EQ(Rows(), before);
  EXPECT_STREQ(tracks[0].name, "Kept");
  EXPECT_EQ(chkheap(), 1);
}

TEST_F(ShellTest, AShellThatCannotBeFoundOrStartedIsReported) {
  Script("broken.sh", "");
  // Script is called first for the execute permission, then the contents are replaced. Starting a
  // script whose interpreter does not exist gives "No such file or directory", although the script
  // itself is there.
  ASSERT_TRUE(disk.WriteFile("broken.sh", "#!/no/such/interpreter\n"));
  struct Case {
    std::string shell;
    const char* line1;
    const char* line2;
    int times_left;
  };
  // A shell that is not found is reported before the terminal is given up, so the screen is left 0
  // times. The broken script is found, and its failure shows only on the attempt to start it,
  // after the screen was left once.
  const Case cases[] = {
      {"/no/such/shell", "Cannot find /no/such/shell", "Unable to load command shell", 0},
      {disk.Path("broken.sh"), "Cannot open shell", "No such file or directory", 1},
  };
  for (const Case& c : cases) {
    EnvSet("SHELL", c.shell);
    seen.clear();
    const int left = term.TimesLeft();
    Answer(" ");
    EXPECT_EQ(ShellCommand(), 0) << c.shell;
    EXPECT_NE(seen.find(c.line1), std::string::npos) << c.shell;
    EXPECT_NE(seen.find(c.line2), std::string::npos) << c.shell;
    EXPECT_EQ(term.TimesLeft() - left, c.times_left) << c.shell;
    EXPECT_TRUE(term.OnScreen());
  }
}

TEST_F(ShellTest, TheUsersScriptIsOfferedAndGetsTheWorkFileWithoutExtension) {
  // This script appends to its file. A second run would add a second line, so the last check can
  // tell that the user's script ran instead of the plain shell and not in addition to it.
  Script("sh.sh", "echo shell >> ran.txt\n");
  Script("QUAVSHEL", "printf '%s|%s' \"$#\" \"$1\" > script.txt\n");
  UseShell("sh.sh");
  work_file_name = disk.Path("SONG.WRK");

  Answer("n");  // the plain shell
  EXPECT_EQ(ShellCommand(), 1);
  EXPECT_NE(seen.find("I found a QUAVSHEL file.  Run it?"), std::string::npos);
  EXPECT_EQ(ReadAll(disk.Path("ran.txt")), "shell\n");
  EXPECT_FALSE(DosExists(disk.Path("script.txt").c_str()));

  Answer("y");
  EXPECT_EQ(ShellCommand(), 1);
  EXPECT_EQ(ReadAll(disk.Path("script.txt")), "1|" + disk.Path("SONG"));
  EXPECT_EQ(ReadAll(disk.Path("ran.txt")), "shell\n");
}

TEST_F(ShellTest, AWorkFileSavedInTheShellBringsTheReloadQuestion) {
  MakeSong("SONG.WRK", "On disk");
  ASSERT_EQ(LoadCommand(disk.Path("SONG.WRK").c_str()), 1);
  SetString(&tracks[0].name, "In memory");
  // Sets the file's time 100 seconds ahead. The whole test takes less than a second, and with the
  // present time the file might look just as it did at the load.
  Script("touch.sh", "touch -d \"@$(( $(date +%s) + 100 ))\" SONG.WRK\n");
  Script("quiet.sh", "true\n");

  UseShell("quiet.sh");
  EXPECT_EQ(ShellCommand(), 1);
  EXPECT_EQ(seen.find("Your work file changed in the shell"), std::string::npos);

  UseShell("touch.sh");
  Answer("\r");  // No is the default
  EXPECT_EQ(ShellCommand(), 1);
  EXPECT_NE(seen.find("Your work file changed in the shell.  Re-load it?"), std::string::npos);
  EXPECT_STREQ(tracks[0].name, "In memory");
}

// The file is given the time loaded before the song is read from it, and the script then gives it
// loaded + 0.5 or loaded - 3600. By time alone, a comparison of whole seconds would miss the first
// change, and a test for "newer" would miss the second.
TEST_F(ShellTest, AWorkFileRewrittenWithTheSameSecondOrAnEarlierTimeBringsTheReloadQuestion) {
  // A script is quick: its new copy of the work file may carry the same
  // second as the one the song was loaded from. One that puts a backup back
  // keeps the backup's earlier time.
  const long loaded = static_cast<long>(time(nullptr)) + 100;
  const struct {
    const char* what;
    std::string time;
  } cases[] = {
      {"the same second", std::to_string(loaded) + ".5"},
      {"an earlier time", std::to_string(loaded - 3600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    MakeSong("SONG.WRK", "On disk");
    MakeSong("OTHER.WRK", "From the script");
    ASSERT_EQ(std::system(("touch -d @" + std::to_string(loaded) + " " + disk.Path("SONG.WRK")).c_str()), 0);
    ASSERT_EQ(LoadCommand(disk.Path("SONG.WRK").c_str()), 1);
    Script("copy.sh", "cp OTHER.WRK SONG.WRK && touch -d @" + c.time + " SONG.WRK\n");
    UseShell("copy.sh");
    Answer("\r");  // No is the default
    EXPECT_EQ(ShellCommand(), 1);
    EXPECT_NE(seen.find("Your work file changed in the shell.  Re-load it?"), std::string::npos);
    EXPECT_STREQ(tracks[0].name, "On disk");
  }
}

TEST_F(ShellTest, EscapeAtTheSaveQuestionCancelsTheShell) {
  Script("sh.sh", "echo shell > ran.txt\n");
  UseShell("sh.sh");
  work_changed = true;
  Answer("\x1b");
  EXPECT_EQ(ShellCommand(), 0);
  EXPECT_FALSE(DosExists(disk.Path("ran.txt").c_str()));
  // The cancel comes before the terminal is given up, so the screen was never left and the script
  // did not run.
  EXPECT_EQ(term.TimesLeft(), 0);
  EXPECT_TRUE(work_changed);
}

}  // namespace
}  // namespace quav
