// Encodes a sign-on text for the program: UTF-8 in, PC character codes out,
// every byte of a line complemented (b becomes 255 - b), newlines kept.
//   quav_encode_signon INPUT.txt OUTPUT
// Fails (exit 1) on a character the PC set lacks, on a line longer than 79
// characters (the screen would wrap it), and on characters whose complement
// would read as a line end or a string end (0xF5, 0xFF).
#include <cstdio>
#include <string>

#include "platform/term/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
    return 1;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::string out;
  std::string line;
  int line_no = 1;
  bool ok = true;
  auto end_line = [&] {
    if (line.size() > 79) {
      std::fprintf(stderr, "%s:%d: line longer than 79 characters\n", argv[1], line_no);
      ok = false;
    }
    for (char c : line) out.push_back(static_cast<char>(255 - static_cast<unsigned char>(c)));
    out.push_back('\n');
    line.clear();
    ++line_no;
  };
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\r') continue;
    if (c == '\n') {
      end_line();
      continue;
    }
    uint32_t u = static_cast<uint32_t>(c);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) u = static_cast<uint32_t>(c) & (0x3F >> more);
    for (int i = 0; i < more; ++i) u = (u << 6) | (static_cast<uint32_t>(std::fgetc(in)) & 0x3F);
    int pc = quav::UnicodeToCp437(u, false);
    if (pc <= 0 || pc == 0xF5 || pc == 0xFF) {
      std::fprintf(stderr, "%s:%d: U+%04X cannot be stored\n", argv[1], line_no, u);
      ok = false;
      continue;
    }
    line.push_back(static_cast<char>(pc));
  }
  if (!line.empty()) end_line();
  std::fclose(in);
  if (!ok) return 1;
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
