// Writes the seed corpus of the fuzz target for work files of the first
// releases, in that target's expanded input form (see fuzz/release1.cpp):
// a rich Release 1.1 song, a Release 1.0 song with comments, a file that
// counts more events than it holds, and a raw short file.
//   release1_seeds DIR
#include <cstdint>
#include <cstdio>
#include <string>

#include "seed_files.h"

using quav::seeds::WriteSeed;

namespace {

struct Input {
  std::string s;
  Input& u8(unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); return *this; }
  Input& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Input& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Input& text(const std::string& t) { s += t; return *this; }
  Input& event(uint32_t time, unsigned track, unsigned status, unsigned d1, unsigned d2, unsigned duration) {
    return u32(time).u8(track).u8(status).u8(d1).u8(d2).u16(duration);
  }
};

// Header bytes 1-85: Now, From, Thru, song end, tempo, meter, key and the
// Release 1.1 transport settings.
Input Settings(unsigned mode) {
  Input in;
  in.u8(mode).u8(0).u32(480).u32(120).u32(1920).u32(4000).u8(132).u8(3).u8(8);
  in.u32(0).u8(9).u32(3840).u32(240).u16(0x00FF).u16(18).u8(1).u8(1).u8(0).u8(1);
  in.s.resize(86, '\0');
  return in;
}

Input& Track(Input& in, int channel, int key, int vel, unsigned active, unsigned selected, const std::string& name) {
  in.u8(static_cast<unsigned>(channel)).u8(static_cast<unsigned>(key)).u8(static_cast<unsigned>(vel));
  in.u8(active).u8(selected).text(std::string(5, '\0'));
  std::string n = name;
  n.resize(16, '\0');
  return in.text(n);
}

bool Save(const std::string& dir, const char* name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  const bool ok = WriteSeed(path, bytes);
  if (!ok) std::fprintf(stderr, "release1_seeds: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "release1_seeds")) return 1;
  const std::string dir = argv[1];

  Input rich = Settings(0x01);
  rich.u8(3);
  Track(rich, 0, 12, -5, 1, 1, "Piano");
  Track(rich, -1, 0, 0, 0, 0, std::string(15, '-'));
  Track(rich, 9, 0, 0, 1, 0, std::string(15, ' '));
  rich.u16(9);
  rich.event(0, 0, 0x90, 60, 100, 120).event(10, 0, 0xB0, 7, 90, 0).event(20, 0, 0xC0, 5, 0, 0);
  rich.event(30, 0, 0xE0, 0, 64, 0).event(40, 0, 0xF0, 2, 0, 0).event(50, 1, 0xA0, 61, 20, 0);
  rich.event(480, 0, 0x10, 140, 0, 0).event(960, 1, 0x10, 60, 0, 0).event(100, 2, 0x20, 0, 0, 0);

  Input old = Settings(0x40);
  old.u8(1);
  Track(old, 1, 0, 0, 1, 0, "Strings");
  old.u16(2);
  old.event(0, 0, 0x91, 48, 80, 960).text("Comments\r\nin 1.0\r\n");

  Input cut = Settings(0x01);
  cut.u8(0).u16(40).event(0, 5, 0x92, 50, 70, 10);

  const std::string raw("\x80\x11\x00\x00", 4);

  bool ok = Save(dir, "rich", rich.s);
  ok = Save(dir, "old-with-comments", old.s) && ok;
  ok = Save(dir, "cut", cut.s) && ok;
  ok = Save(dir, "raw-short", raw) && ok;
  return ok ? 0 : 1;
}
