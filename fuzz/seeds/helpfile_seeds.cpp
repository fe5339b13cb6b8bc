// Writes the seed corpus of the help-file fuzz target: small help files as
// the program's own writer makes them, with pages, highlights and related
// lists.
//   helpfile_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "ui/helpfile.h"

#include "seed_files.h"

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "helpfile_seeds")) return 1;
  const std::vector<std::vector<quav::HelpTopicSource>> files = {
      {{{"HELP USING HELP!"}, "Help."}},
      {{{"TRACK VIEW", "TRACKS"}, "Page |one|\nrow two\fPage two~EVENT VIEW\r\n~help using help!\r\n"},
       {{"EVENT VIEW"}, "Events~TRACK VIEW\r\n"},
       {{"HELP USING HELP!"}, "How to use help.\n\nKeys."}},
      {{{"A"}, "~"}, {{"B"}, ""}, {{"C"}, "~X\r\n~Y\r\n~Z"}},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<uint8_t> bytes = quav::BuildHelpFile(files[i]);
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
    if (!quav::seeds::WriteSeed(path, bytes)) return 1;
  }
  return 0;
}
