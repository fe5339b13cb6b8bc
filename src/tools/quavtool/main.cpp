// quavtool: the batch companion of the sequencer. One verb per run:
//   quavtool info FILE        what a work file holds
//   quavtool dump FILE        every event as one text line
//   quavtool convert IN OUT   read a work file and write it back
#include <cstdio>
#include <cstring>

#include "verbs.h"

namespace {

struct Verb {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

constexpr Verb VERBS[] = {
    {"info", "info FILE.WRK", quav::tool::InfoVerb},
    {"dump", "dump FILE.WRK", quav::tool::DumpVerb},
    {"convert", "convert IN.WRK OUT.WRK", quav::tool::ConvertVerb},
};

int Usage() {
  std::fputs("usage:\n", stderr);
  for (const Verb& v : VERBS) std::fprintf(stderr, "  quavtool %s\n", v.usage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const Verb& v : VERBS) {
    if (std::strcmp(argv[1], v.name) == 0) return v.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "quavtool: unknown verb \"%s\"\n", argv[1]);
  return Usage();
}
