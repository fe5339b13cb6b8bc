// quavtool on work files the program wrote: info and dump describe them,
// convert writes them back unchanged or as a MIDI file, and bad files end
// with a message and exit 1.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "files/workfile.h"
#include "files_fixture.h"
#include "song/track.h"

namespace quav::test {
namespace {

struct ToolRun {
  int status;
  std::string out;
};

// Runs quavtool with the arguments; standard error goes to the output too.
ToolRun Quavtool(const std::string& args) {
  const std::string cmd = std::string(QUAV_BIN_DIR) + "/quavtool " + args + " 2>&1";
  ToolRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class QuavtoolTest : public FilesTest {
 protected:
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
  EXPECT_NE(r.out.find("4 tracks in use, 150 events"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tempo map: 3 entries"), std::string::npos);
  EXPECT_NE(r.out.find("tick      480      2:01:000  tempo 140"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("measure     3  tick      960  7/8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("key Gb  clock FSK"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("33 Reverb bank                   7 bytes auto"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 Verse"), std::string::npos);
  EXPECT_NE(r.out.find("Comments: 20 bytes"), std::string::npos) << r.out;
}

TEST_F(QuavtoolTest, DumpPrintsOneLinePerEvent) {
  ToolRun r = Quavtool("dump " + Path("song.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 150);
  // Track 1's first events: a note on channel 1 and key after-touch on channel 2.
  EXPECT_NE(r.out.find("  1        0     1:01:000 Note   ch 1  key   0 vel 127 dur 0\n"), std::string::npos)
      << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("  1       37     1:01:037 KeyAft ch 2  key   1 pressure 126\n"), std::string::npos);
  EXPECT_NE(r.out.find("SysEx  ch -  slot 33\n"), std::string::npos);
  EXPECT_NE(r.out.find("256"), std::string::npos);
}

TEST_F(QuavtoolTest, ConvertWritesTheSameFileOrAMidiFile) {
  ToolRun r = Quavtool("convert " + Path("song.wrk") + " " + Path("copy.wrk"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(Path("copy.wrk")), ReadFileBytes(Path("song.wrk")));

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

TEST_F(QuavtoolTest, BadFilesExitWithOneAndBadUsageWithTwo) {
  Write("cut.wrk", ReadFileBytes(Path("song.wrk")).substr(0, 100));
  Write("text.wrk", "just some text");
  ASSERT_EQ(mkfifo(Path("pipe.wrk").c_str(), 0600), 0);  // nobody ever writes to it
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
  EXPECT_FALSE(DosExists(Path("out.wrk").c_str()));
}

}  // namespace
}  // namespace quav::test
