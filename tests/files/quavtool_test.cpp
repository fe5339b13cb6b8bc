// quavtool on work files the program wrote: info and dump describe them,
// convert writes them back unchanged or as a MIDI file, and bad files end
// with a message and exit 1.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "files/release1_maker.h"
#include "files/workfile.h"
#include "files_fixture.h"
#include "song/comments.h"
#include "song/ownstring.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/region.h"

namespace quav::test {
namespace {

// Runs quavtool as a separate process on files the test program saved, and checks exit status,
// printed text and written files. The fixture builds the rich song and saves it as song.wrk before
// each test; the tests then pass paths in their private directory to Quavtool, which returns this
// struct. The expected numbers come from BuildRichSong, so a change there has to be followed here.
// A status of -1 means the tool did not start or did not exit normally.
struct ToolRun {
  int status;
  std::string out;
};

// Runs quavtool with the arguments; standard error goes to the output too.
ToolRun Quavtool(const std::string& args) {
  // The arguments reach the shell as they stand, so a test can put redirections into them. Paths
  // are not quoted here and must not contain spaces.
  const std::string cmd = std::string(QUAV_BIN_DIR) + "/quavtool " + args + " 2>&1";
  ToolRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Waiting comes after reading to the end, because a child blocked on a full pipe would never
  // finish.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class QuavtoolTest : public FilesTest {
 protected:
  // The base SetUp runs first, since BuildRichSong needs the session and heap it opens. Skipping
  // here skips the test body, while TearDown still runs and closes the session.
  void SetUp() override {
    FilesTest::SetUp();
    if (!DosExists((std::string(QUAV_BIN_DIR) + "/quavtool").c_str())) GTEST_SKIP() << "no quavtool";
    BuildRichSong();
    ASSERT_TRUE(SaveWorkFile(Path("song.wrk").c_str()).ok());
  }
};

TEST_F(QuavtoolTest, InfoShowsTracksMapsSettingsSlotsRegionsAndComments) {
  ToolRun r = Quavtool("info " + Path("song.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Piano           left hand"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("only name2"), std::string::npos);
  // Three tracks with 50 events each make the 150; the fourth track in use has no events.
  EXPECT_NE(r.out.find("4 tracks in use, 150 events"), std::string::npos) << r.out;
  // Two inserted changes and the entry at the start of the song.
  EXPECT_NE(r.out.find("Tempo map: 3 entries"), std::string::npos);
  EXPECT_NE(r.out.find("tick      480      2:01:000  tempo 140"), std::string::npos) << r.out;
  // Two measures of 4/4 come before it: 2 * 4 * 120 = 960 ticks.
  EXPECT_NE(r.out.find("measure     3  tick      960  7/8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("key Gb  clock FSK"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("33 Reverb bank                   7 bytes auto"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 Verse"), std::string::npos);
  EXPECT_NE(r.out.find("Comments: 20 bytes"), std::string::npos) << r.out;
}

TEST_F(QuavtoolTest, DumpPrintsOneLinePerEvent) {
  ToolRun r = Quavtool("dump " + Path("song.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  // One heading line, then one line for each event.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 150);
  // Track 1's first events: a note on channel 1 and key after-touch on channel 2.
  EXPECT_NE(r.out.find("  1        0     1:01:000 Note   ch 1  key   0 vel 127 dur 0\n"), std::string::npos)
      << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("  1       37     1:01:037 KeyAft ch 2  key   1 pressure 126\n"), std::string::npos);
  // A SysEx event belongs to no channel; the slot number is its first data byte.
  EXPECT_NE(r.out.find("SysEx  ch -  slot 33\n"), std::string::npos);
  // Tracks are printed counting from 1, so index 255 appears as 256.
  EXPECT_NE(r.out.find("256"), std::string::npos);
}

TEST_F(QuavtoolTest, ConvertWritesTheSameFileOrAMidiFile) {
  ToolRun r = Quavtool("convert " + Path("song.wrk") + " " + Path("copy.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Byte equality shows that loading and saving lose nothing and add nothing.
  EXPECT_EQ(ReadFileBytes(Path("copy.wrk")), ReadFileBytes(Path("song.wrk")));

  // The input and the verb are the same as above; the name of the output alone selects the MIDI
  // format.
  r = Quavtool("convert " + Path("song.wrk") + " " + Path("song.mid"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(Path("song.mid")).substr(0, 4), "MThd");
  r = Quavtool("info " + Path("song.mid"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("MIDI file type 1"), std::string::npos) << r.out;

  // Back to a work file: the key signature and the dumps come along.
  r = Quavtool("convert " + Path("song.mid") + " " + Path("back.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  r = Quavtool("info " + Path("back.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("key Gb"), std::string::npos) << r.out;
  // Slot 33's two messages come back as one slot each.
  EXPECT_NE(r.out.find("   0                               4 bytes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   1                               3 bytes\n"), std::string::npos) << r.out;
}

TEST_F(QuavtoolTest, OutputThatCannotBeWrittenIsAFailure) {
  if (!DosExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The fixture saves only song.wrk, so the MIDI input of the loop is made here.
  ASSERT_EQ(Quavtool("convert " + Path("song.wrk") + " " + Path("song.mid")).status, 0);
  // The redirections first keep the pipe as descriptor 3, then send standard output to the full
  // device and errors to the pipe. The closing # turns the 2>&1 that Quavtool appends into a shell
  // comment; without it errors would follow standard output to the full device.
  for (const char* verb : {"info", "dump"}) {
    for (const char* file : {"song.wrk", "song.mid"}) {
      // Standard error to the pipe, standard output to a full disk.
      ToolRun r = Quavtool(std::string(verb) + " " + Path(file) + " 3>&1 1>/dev/full 2>&3 #");
      // Writes to the device fail for lack of space, perhaps only when buffers are flushed, and
      // the tool must still notice and exit with 1.
      EXPECT_EQ(r.status, 1) << verb << " " << file << ": " << r.out;
      EXPECT_NE(r.out.find("quavtool: "), std::string::npos) << verb << " " << file << ": " << r.out;
    }
  }
}

TEST_F(QuavtoolTest, InfoNeverSendsControlBytesFromTheFile) {
  // Names and comments hold any byte in a file; printed raw, an escape in
  // them would act on the user's terminal.
  SetString(&tracks[3].name, "a\x1b]0;x\x07" "b");
  SetString(&sysx_slots[5].name, "\x1b[2Jslot");
  // 0x9B is the one-byte form of escape and bracket, so replacing 0x1B alone would not be enough.
  SetString(&regions[2].name, "\x9b" "31mred");
  const char text[] = "line \x1b[31m one\n\r";
  ASSERT_TRUE(SetCommentsText(text, sizeof text));
  ASSERT_TRUE(SaveWorkFile(Path("odd.wrk").c_str()).ok());
  ToolRun r = Quavtool("info " + Path("odd.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Bytes from 0x80 up fail this test whether char is signed or not: as negative values they are
  // below 0x20, as positive ones not below 0x7F.
  for (const char c : r.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c) << "\n" << r.out;
  // Each control byte becomes one question mark. Track index 3 is printed as 4, while slots and
  // regions keep their zero-based numbers.
  EXPECT_NE(r.out.find("  4 a?]0;x?b "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   5 ?[2Jslot "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2 ?31mred "), std::string::npos) << r.out;
  // The line feed still breaks the line, the carriage return becomes a question mark, and the
  // terminating zero is not shown.
  EXPECT_NE(r.out.find("  line ?[31m one\n  ?\n"), std::string::npos) << r.out;
}

TEST_F(QuavtoolTest, BadFilesExitWithOneAndBadUsageWithTwo) {
  // The first 100 bytes keep the header, so the file is recognised and then ends too early.
  Write("cut.wrk", ReadFileBytes(Path("song.wrk")).substr(0, 100));
  Write("text.wrk", "just some text");
  // Opening a FIFO for reading normally blocks until a writer comes, so a tool that did not refuse
  // it would hang this test.
  ASSERT_EQ(mkfifo(Path("pipe.wrk").c_str(), 0600), 0);  // nobody ever writes to it
  // The length 21 is given because the literal contains zero bytes. The RIFF size of 13 matches
  // the rest of the file, but no MIDI data is inside, so it is reported as a bad work file.
  Write("riff.mid", std::string("RIFF\x0d\0\0\0RMIDLIST\x01\0\0\0a", 21));
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"info " + Path("missing.wrk"), 1, "Cannot open file: No such file or directory"},
      {"dump " + Path("text.wrk"), 1, "Not a Quaverly 2.0 file"},
      {"info " + Path("cut.wrk"), 1, "Cannot load: Unexpected end-of-file"},
      {"convert " + Path("cut.wrk") + " " + Path("out.wrk"), 1, "Unexpected end-of-file"},
      {"info " + Path("pipe.wrk"), 1, "Cannot open file: Invalid argument"},
      {"convert " + Path("pipe.wrk") + " " + Path("out.wrk"), 1, "Cannot open file: Invalid argument"},
      {"info " + Path("riff.mid"), 1, "Not a Quaverly 2.0 file"},
      {"frobnicate", 2, "unknown verb"},
      {"info", 2, "usage"},
  };
  for (const Case& c : cases) {
    ToolRun r = Quavtool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
  }
  // The two failed conversions named this output; neither may leave a file behind.
  EXPECT_FALSE(DosExists(Path("out.wrk").c_str()));
}

TEST_F(QuavtoolTest, ReadsWorkFilesOfTheFirstReleases) {
  Release1File old;
  old.tempo = 90;
  old.tracks[0].name = "Piano";
  old.tracks[1].active = 0;
  // The event with status 0x10 is a tempo change to 140. It goes to the tempo map, which leaves
  // two events and gives the map two entries with the header's 90.
  old.events = {{0, 0, 0x90, 60, 100, 120}, {480, 0, 0x10, 140, 0, 0}, {120, 1, 0xB0, 7, 99, 0}};
  Write("OLD.WRK", old.Build());
  // These 6 bytes become the 8 of the comments: a line feed and a terminating zero are added.
  Write("OLD.NOT", "Notes\n");
  ToolRun r = Quavtool("info " + Path("OLD.WRK"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("(Release 1.1 work file)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    1 Piano                                1  0    0    0  1      0 PLAY\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 tracks in use, 2 events"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tempo map: 2 entries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Comments: 8 bytes"), std::string::npos) << r.out;

  r = Quavtool("dump " + Path("OLD.WRK"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  2      120     1:02:000 Contrl ch 1  controller   7 value  99\n"), std::string::npos) << r.out;

  // Converted, it is a current work file holding the same song.
  r = Quavtool("convert " + Path("OLD.WRK") + " " + Path("NEW.WRK"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(Path("NEW.WRK")).substr(0, WORK_FILE_HEADER_BYTES), Header());
  const ToolRun again = Quavtool("info " + Path("NEW.WRK"));
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("(work file)"), std::string::npos) << again.out;
  const std::string from_old = Quavtool("info " + Path("OLD.WRK")).out;
  // The first line names the kind of file and differs, so the comparison starts at the first line
  // feed.
  EXPECT_EQ(again.out.substr(again.out.find('\n')), from_old.substr(from_old.find('\n')));

  old.count = 4;  // one event more than the file holds
  Write("CUT.WRK", old.Build());
  r = Quavtool("info " + Path("CUT.WRK"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Cannot load: Unexpected end-of-file"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quav::test
