// Writes the seed corpus of the sign-on text fuzz target: screens as the
// encoder writes them (each byte complemented, newlines kept), with box
// characters, a line longer than the screen, more lines than it has, DOS
// line ends and a last line without its newline.
//   signon_seeds DIR
#include <cstdio>
#include <string>

#include "seed_files.h"

using quav::seeds::WriteSeed;

namespace {

std::string Encoded(const std::string& text) {
  std::string out;
  for (char c : text) out.push_back(c == '\n' ? '\n' : static_cast<char>(255 - static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "signon_seeds")) return 1;
  const std::string dir = argv[1];
  std::string many;
  for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\n";
  bool ok = WriteSeed(dir + "/box", Encoded("\xC9\xCD\xCD\xBB\n\xBA  \xBA Quaverly\n\xC8\xCD\xCD\xBC\n"));
  ok = WriteSeed(dir + "/long-line", Encoded(std::string(200, 'x') + "\nshort\n")) && ok;
  ok = WriteSeed(dir + "/many-lines", Encoded(many)) && ok;
  ok = WriteSeed(dir + "/dos-line-ends", Encoded("first\r") + "\n" + Encoded("second\r") + "\n") && ok;
  ok = WriteSeed(dir + "/no-last-newline", Encoded("first\nlast")) && ok;
  ok = WriteSeed(dir + "/control-bytes", Encoded(std::string("\t\a\b\x1b[2J\0end\n", 12))) && ok;
  return ok ? 0 : 1;
}
