// quavtool: the batch companion over the program's libraries.
#include <cstring>

#include "platform/console.h"
#include "tools/quavtool/verbs.h"

namespace {

using quav::ConsolePrintf;
using quav::ConsoleStream;

struct Verb {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

constexpr Verb kVerbs[] = {
    {"info", quav::tool::RunInfo, "info FILE              what a work file or MIDI file holds"},
    {"dump", quav::tool::RunDump, "dump FILE              every event (and a MIDI file's maps) as text"},
    {"convert", quav::tool::RunConvert,
     "convert [--as-played] IN OUT   work file or MIDI file in; MIDI file out for .mid/.midi, else work file"},
    {"render", quav::tool::RunRender,
     "render FILE [-o OUT.txt|OUT.mid] [--wav OUT.wav [--soundfont SF2] [--rate HZ]] [--from TIME] [--thru TIME] "
     "[--no-clock]   what MIDI Out carries"},
};

void Usage() {
  ConsolePrintf(ConsoleStream::Err, "usage: quavtool VERB ARGS\n");
  for (const Verb& v : kVerbs) ConsolePrintf(ConsoleStream::Err, "  quavtool %s\n", v.usage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  for (const Verb& v : kVerbs) {
    if (std::strcmp(argv[1], v.name) == 0) {
      if (!quav::tool::InitSongData()) return 1;
      return v.run(argc - 2, argv + 2);
    }
  }
  ConsolePrintf(ConsoleStream::Err, "quavtool: unknown verb %s\n", argv[1]);
  Usage();
  return 2;
}
