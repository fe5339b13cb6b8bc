// quavtool's MIDI verbs, run as a program: convert writes a file that reads
// back, info tells what the import changed, bad input fails with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "files/smf_read.h"
#include "smf_fixture.h"

namespace quav::test {
namespace {

namespace fs = std::filesystem;

// Runs the built quavtool through the shell on small MIDI files composed in memory, then checks
// its exit code, its printed text and the files it wrote. Write puts the input into this directory
// and returns its path, and Tool runs a command line and collects both output streams. The
// directory is shared by the tests and is not emptied, so results of an earlier run can still lie
// in it.
const fs::path kDir = fs::path(QUAV_BIN_DIR) / ".." / "quavtool-smf";

// A code of -1 means the program could not be started or did not end by a normal exit.
struct Ran {
  int code;
  std::string out;
};

Ran Tool(const std::string& args) {
  const std::string cmd = std::string(QUAV_BIN_DIR) + "/quavtool " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  Ran r{-1, {}};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The pipe is read to its end first; a child with more output than the pipe holds would
  // otherwise block while being waited for. The status is in wait form and must be unpacked.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(kDir);
  const std::string path = (kDir / name).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST(QuavtoolSmf, ConvertInfoAndRefusals) {
  // 428000 microseconds per quarter note are 140.19 beats per minute, so the import has to round
  // to 140. Channels 2 and 9 count from zero and are shown as 3 and 10.
  const std::string in = Write("in.mid", Smf(0, 96, {Trk().Name("Tune").Tempo(0, 428000).On(0, 2, 60).Off(96, 2, 60)
                                                       .On(0, 9, 36).Off(48, 9, 36).End()}));
  const std::string out = (kDir / "out.mid").string();
  // An output left by an earlier run would let the checks below pass without a conversion.
  fs::remove(out);

  Ran r = Tool("convert '" + in + "' '" + out + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("tempo rounded"), std::string::npos) << r.out;
  std::string bytes;
  SmfSong song;
  {
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  // The output is read back with the parser itself, so these checks do not depend on what quavtool
  // prints.
  ASSERT_EQ(ParseSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &song), SMF_OK);
  // The type 0 file's channels 3 and 10 became song tracks 3 and 10, and read
  // back on those numbers.
  ASSERT_EQ(song.tracks.size(), 10u);
  EXPECT_EQ(song.tracks[2].name, "Tune");
  ASSERT_EQ(song.tracks[9].events.size(), 1u);
  EXPECT_EQ(song.tracks[9].events[0].status, 0x99);
  // The note lasts 48 ticks at 96 per quarter, which is 60 at the song's 120. By the same scaling
  // its start moves from 96 to 120.
  EXPECT_EQ(song.tracks[9].events[0].duration, 60);
  EXPECT_EQ(song.tempos[0].tempo, 140);

  r = Tool("info '" + in + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* want : {"MIDI file type 0", "96 ticks per quarter note", "track   3  Tune", "tempo changes: 1 (first 140)",
                           "1 x tempo rounded to whole beats per minute"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;

  r = Tool("dump '" + out + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find(" 10      120     1:02:000 Note   ch 10 key  36 vel 100 dur 60\n"), std::string::npos) << r.out;

  const std::string text = Write("text.mid", {'h', 'e', 'l', 'l', 'o'});
  r = Tool("convert '" + text + "' '" + out + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not a MIDI file"), std::string::npos) << r.out;
  // A complete header with a time division of zero: recognised as MIDI, then refused.
  const std::string damaged = Write("damaged.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0});
  r = Tool("convert '" + damaged + "' '" + out + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("no usable time division"), std::string::npos) << r.out;
  // A track chunk cut short: what was read is shown, and the exit code says damaged.
  const std::string cut = Write("cut.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0x60,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 0x10, 0, 0x90});
  r = Tool("info '" + cut + "'");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("chunk cut short"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the MIDI file is damaged"), std::string::npos) << r.out;
  // Wrong usage exits with 2, a file that cannot be used with 1.
  EXPECT_EQ(Tool("convert").code, 2);
  EXPECT_EQ(Tool("frobnicate").code, 2);
}

// A MIDI file's events are listed as a work file's are: the maps first, then
// the same listing the work file converted from it gives.
TEST(QuavtoolSmf, DumpListsMidiAndWorkFilesAlike) {
  // At 120 ticks per quarter the times need no scaling, and 500000 microseconds are exactly 120
  // beats per minute, so nothing is rounded. The first track holds only the tempo and gets no
  // number: "Lead" is listed as track 1.
  const std::string in =
      Write("kinds.mid", Smf(1, 120, {Trk().Tempo(0, 500000).End(),
                                      Trk().Name("Lead").On(0, 0, 60, 90).Msg(10, {0xA0, 60, 33}).Off(50, 0, 60)
                                          .Msg(0, {0xB0, 7, 101}).Msg(480, {0xC0, 5}).Msg(120, {0xD0, 44})
                                          .Msg(0, {0xE0, 0x00, 0x20}).Msg(5, {0xE5, 0x7F, 0x7F}).End()}));
  Ran midi = Tool("dump '" + in + "'");
  ASSERT_EQ(midi.code, 0) << midi.out;
  // Times are running sums of the deltas: 10 + 50 = 60, then 540, 660 and 665. Wheel values are
  // centred on 8192: bytes 0x00 0x20 make 32 * 128 = 4096, shown as -4096, and 0x7F 0x7F make
  // 16383, shown as 8191.
  const std::string listing =
      "track    ticks  meas:bt:tck kind   chan data\n"
      "  1        0     1:01:000 Note   ch 1  key  60 vel  90 dur 60\n"
      "  1       10     1:01:010 KeyAft ch 1  key  60 pressure  33\n"
      "  1       60     1:01:060 Contrl ch 1  controller   7 value 101\n"
      "  1      540     2:01:060 Patch  ch 1  patch   5\n"
      "  1      660     2:02:060 ChnAft ch 1  pressure  44\n"
      "  1      660     2:02:060 Wheel  ch 1  value -4096\n"
      "  1      665     2:02:065 Wheel  ch 6  value 8191\n";
  // Only the MIDI dump starts with the key, meter and tempo lines, so the shared listing is kept
  // apart from them.
  EXPECT_EQ(midi.out, "key C\nmeter 1 4/4 at 0\ntempo 120 at 0\n" + listing);
  const std::string work = (kDir / "kinds.wrk").string();
  ASSERT_EQ(Tool("convert '" + in + "' '" + work + "'").code, 0);
  Ran from_work = Tool("dump '" + work + "'");
  ASSERT_EQ(from_work.code, 0) << from_work.out;
  EXPECT_EQ(from_work.out, listing);
}

}  // namespace
}  // namespace quav::test
