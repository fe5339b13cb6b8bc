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

const fs::path kDir = fs::path(QUAV_BIN_DIR) / ".." / "quavtool-smf";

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
  const std::string in = Write("in.mid", Smf(0, 96, {Trk().Name("Tune").Tempo(0, 428000).On(0, 2, 60).Off(96, 2, 60)
                                                       .On(0, 9, 36).Off(48, 9, 36).End()}));
  const std::string out = (kDir / "out.mid").string();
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
  ASSERT_EQ(ParseSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &song), SMF_OK);
  // The type 0 file's channels 3 and 10 became song tracks 3 and 10, and read
  // back on those numbers.
  ASSERT_EQ(song.tracks.size(), 10u);
  EXPECT_EQ(song.tracks[2].name, "Tune");
  ASSERT_EQ(song.tracks[9].events.size(), 1u);
  EXPECT_EQ(song.tracks[9].events[0].status, 0x99);
  EXPECT_EQ(song.tracks[9].events[0].duration, 60);
  EXPECT_EQ(song.tempos[0].tempo, 140);

  r = Tool("info '" + in + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* want : {"MIDI file type 0", "96 ticks per quarter note", "track   3  Tune", "tempo changes: 1 (first 140)",
                           "1 x tempo rounded to whole beats per minute"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;

  r = Tool("dump '" + out + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Note   ch10  36 100 len 60"), std::string::npos) << r.out;

  const std::string text = Write("text.mid", {'h', 'e', 'l', 'l', 'o'});
  r = Tool("convert '" + text + "' '" + out + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not a MIDI file"), std::string::npos) << r.out;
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
  EXPECT_EQ(Tool("convert").code, 2);
  EXPECT_EQ(Tool("frobnicate").code, 2);
}

}  // namespace
}  // namespace quav::test
