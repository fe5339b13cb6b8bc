// quavtool render on a song file written by the program: the text it prints
// is what MIDI Out carried, and the MIDI file it writes is the in-process
// render of the same song.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/smf_import.h"
#include "files/smf_write.h"
#include "files/workfile.h"
#include "midi/render.h"
#include "platform/temp_dir.h"
#include "playback_fixture.h"

namespace quav::test {
namespace {

// Checks the quavtool binary from outside: each test runs its render command as a child process
// and compares the exit status and output with expected text or with a render made in the test's
// own process. The fixture builds a short song in memory and saves it twice, as a MIDI file and as
// a work file, and the tests hand those paths to the child. The child sees only what is on disk,
// so a test that changes the song has to save it again before it runs the tool.
struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Quavtool(const std::string& args) {
  std::string cmd = std::string(QUAV_BIN_DIR) + "/quavtool " + args + " 2>&1";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reads to end of file before pclose, which waits for the child; closing the pipe earlier could
  // stop a child that still has text to write.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int st = pclose(p);
  // A child ended by a signal has no exit code and reports -1, as a failed popen does, so it can't
  // pass for status 0.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class QuavtoolRender : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    std::ifstream tool(std::string(QUAV_BIN_DIR) + "/quavtool");
    // The skip returns from SetUp and the test body doesn't run, so a build without the tool
    // reports skipped tests instead of failures.
    if (!tool) GTEST_SKIP() << "no quavtool";
    ASSERT_TRUE(dir_.ok());
    Add(0, Note(0, 60, 60));
    Add(1, MakeEvent(30, 0xB1, 7, 90));
    ASSERT_TRUE(InsertTempoChange(240, 200, false));
    ComputeSongEnd();
    path_ = dir_.Path("song.mid");
    std::string error;
    ASSERT_EQ(ExportMidiFile(path_.c_str(), SmfExportOptions{}, &error), 1) << error;
    work_path_ = dir_.Path("song.wrk");
    ASSERT_TRUE(SaveWorkFile(work_path_.c_str()).ok());
  }

  TempDir dir_;
  std::string path_;
  std::string work_path_;
};

TEST_F(QuavtoolRender, TextIsWhatMidiOutCarriedForWorkAndMidiFiles) {
  // One expected text serves both formats, so a difference in how either file is loaded shows up
  // here. Ticks last 5000 microseconds at the opening tempo: tick 30 is at 150000.
  for (const std::string& file : {work_path_, path_}) {
    ToolRun r = Quavtool("render " + file + " --no-clock");
    ASSERT_EQ(r.status, 0) << r.out;
    // The song position first, as F4 sends it; the tempo change at 240
    // keeps the conductor going until then.
    EXPECT_EQ(r.out,
              "# tick usec bytes\n"
              "0 0 F2 00 00\n"
              "0 0 FA\n"
              "0 0 90 3C 64\n"
              "30 150000 B1 07 5A\n"
              "60 300000 90 3C 00\n"
              "240 1200000 FC\n")
        << file;
  }
}

TEST_F(QuavtoolRender, MidiFileFromALaterStartIsTheRenderInProcess) {
  std::string mid = dir_.Path("out.mid");
  ToolRun r = Quavtool("render " + path_ + " --from 1:1:20 --thru 200t -o " + mid);
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream f(mid, std::ios::binary);
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  SmfSummary summary;
  std::string error;
  // Loads the same MIDI file the child was given, so both renders start from what the export kept,
  // not from the song SetUp built.
  ASSERT_EQ(ImportMidiFile(path_.c_str(), &summary, &error), 1) << error;
  RenderOptions options;
  // Tick 20 is 1:1:20 worked out by hand, since measure 1 beat 1 starts at tick 0.
  options.from = 20;
  options.thru = 200;
  RenderResult local;
  ASSERT_TRUE(RenderSong(options, &local));
  EXPECT_EQ(local.end_tick, 200u);
  EXPECT_EQ(written, RenderSmf(local));
}

TEST_F(QuavtoolRender, BadArgumentsEndWithAMessage) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Several cases sit right at a limit. Beats have 120 ticks, so 1:1:120 is one past the last;
  // 2:1:0 is tick 480 and 1:4:119 is tick 479, a range backwards by a single tick.
  const Case cases[] = {
      {"--from x", "bad --from time \"x\": write measure:beat:tick (as 2:01:000) or ticks (as 480t)"},
      {"--from 9:99:999", "bad --from time \"9:99:999\": measure 9 has beats 1-4"},
      {"--from 1:1:120", "bad --from time \"1:1:120\": a beat of measure 1 has ticks 0-119"},
      {"--thru 0:1:0", "bad --thru time \"0:1:0\": measures count from 1 to 65535"},
      {"--thru 1:0", "bad --thru time \"1:0\": measure 1 has beats 1-4"},
      {"--from 2:01:000x", "bad --from time \"2:01:000x\": write measure:beat:tick"},
      {"--from 2::1", "bad --from time \"2::1\": write measure:beat:tick"},
      {"--from 99999999999t", "bad --from time \"99999999999t\": the number is too large"},
      {"--from 2:1:0 --thru 1:4:119", "--thru 1:4:119 is before --from 2:1:0"},
  };
  for (const Case& c : cases) {
    ToolRun r = Quavtool("render " + path_ + " " + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
  }
  ToolRun no_file = Quavtool("render --no-clock");
  EXPECT_EQ(no_file.status, 2);
  EXPECT_NE(no_file.out.find("usage: quavtool render"), std::string::npos) << no_file.out;
}

TEST_F(QuavtoolRender, TimesNameThePlaceInTheSongsMeter) {
  // An eighth is 60 ticks, so measure 2 runs from 480 to 660 and its third beat starts at 480 + 2
  // * 60 = 600.
  ASSERT_TRUE(InsertMeterChange(2, 3, 3));  // 3/8 from measure 2 (tick 480)
  Add(0, Note(600, 64, 90));                // 2:3:0, sounding through 3:1:0
  ComputeSongEnd();
  ASSERT_TRUE(SaveWorkFile(work_path_.c_str()).ok());
  // Times count from the start point, not from the top of the song. The 60 ticks from 600 to 660
  // take 150000 microseconds, 2500 each, because the tempo change at 240 is already in force.
  ToolRun r = Quavtool("render " + work_path_ + " --no-clock --from 2:3:0 --thru 3");
  ASSERT_EQ(r.status, 0) << r.out;
  // 2:3:0 is tick 600 (song position 20), 3 alone is 3:1:0, tick 660; the
  // note still sounding there ends after the stop, as F4 ends it.
  EXPECT_EQ(r.out,
            "# tick usec bytes\n"
            "600 0 F2 14 00\n"
            "600 0 FB\n"
            "600 0 90 40 64\n"
            "660 150000 FC\n"
            "660 150000 90 40 00\n");
  // Beat 4 would be valid in the 4/4 of measure 1; it is refused because the check uses the meter
  // of the measure named.
  ToolRun beyond = Quavtool("render " + work_path_ + " --from 2:4:0");
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.out.find("measure 2 has beats 1-3"), std::string::npos) << beyond.out;
}

}  // namespace
}  // namespace quav::test
