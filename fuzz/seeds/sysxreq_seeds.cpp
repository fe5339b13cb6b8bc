// Writes the seed corpus of the macro-file fuzz target: a few files with
// lines of every form, good and bad.
//   sysxreq_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "seed_files.h"

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "sysxreq_seeds")) return 1;
  std::vector<std::string> seeds = {
      "; comment\n\"Voice\" F0 43 20 FE F7\n",
      "\"All\" /0 63/ F0 43 FC 20 FD FF F7\r\n\"Id\" F0 7E 7F 06 01 F7\r\n",
      "\"Bad F0 F7\n\"V\" 43 F7\n\"V\" /3 1/ F0 F7\n",
      "\"GS\" F0 41 FD 42 11 40 00 00 00 00 7F 41 F7\n\"XG\" /0 15/ F0 43 FC 20 FD 4C 08 FF 00 F7\n",
  };
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
    if (!quav::seeds::WriteSeed(path, seeds[i])) return 1;
  }
  return 0;
}
