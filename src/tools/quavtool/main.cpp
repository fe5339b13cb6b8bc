// quavtool: the batch companion over the program's libraries.
#include <cstring>

#include "platform/console.h"
#include "tools/quavtool/verbs.h"

namespace {

using quav::ConsolePrintf;
using quav::ConsoleStream;

struct Verb {
  const char* name;
  // Gets the arguments after the verb, not the program or verb name, and returns the process exit
  // code.
  int (*run)(int argc, char** argv);
  const char* usage;
};

// Both the lookup in main and the usage text walk this table, so a verb added here is found and
// listed without further changes.
constexpr Verb kVerbs[] = {
    {"info", quav::tool::RunInfo, "info FILE              what a work file or MIDI file holds"},
    {"dump", quav::tool::RunDump, "dump FILE              every event (and a MIDI file's maps) as text"},
    {"convert", quav::tool::RunConvert,
     "convert [--as-played] IN OUT   work file or MIDI file in; MIDI file out for .mid/.midi, else work file"},
    {"render", quav::tool::RunRender,
     "render FILE [-o OUT.txt|OUT.mid] [--wav OUT.wav [--soundfont SF2] [--rate HZ]] [--from TIME] [--thru TIME] "
     "[--no-clock]   what MIDI Out carries"},
};

// Standard output that remembers a write that failed (a full disk, a
// closed pipe), so that a verb's output lost on the way is no success.
class CheckedConsole : public quav::Console {
 public:
  int Write(ConsoleStream stream, const char* data, size_t n) override {
    const int ok = quav::ProcessConsole().Write(stream, data, n);
    // The flag is never cleared, so one lost write marks the whole run even if later writes
    // succeed. Failures on standard error do not count.
    if (!ok && stream == ConsoleStream::Out) out_failed = true;
    return ok;
  }
  bool IsTerminal(ConsoleStream stream) override { return quav::ProcessConsole().IsTerminal(stream); }
  bool out_failed = false;
};

void Usage() {
  ConsolePrintf(ConsoleStream::Err, "usage: quavtool VERB ARGS\n");
  for (const Verb& v : kVerbs) ConsolePrintf(ConsoleStream::Err, "  quavtool %s\n", v.usage);
}

}  // namespace

// Exit code 2 means a missing or unknown verb, 1 a failed set-up or lost output; otherwise the
// verb's own code is passed on.
int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  for (const Verb& v : kVerbs) {
    if (std::strcmp(argv[1], v.name) == 0) {
      if (!quav::tool::InitSongData()) return 1;
      CheckedConsole console;
      quav::InstallConsole(&console);
      int code = v.run(argc - 2, argv + 2);
      // The console object is local to this block, so it must be uninstalled before the block
      // ends.
      quav::InstallConsole(nullptr);
      // Only a success is turned into a failure here; a verb that already failed keeps its own
      // code.
      if (console.out_failed && code == 0) {
        ConsolePrintf(ConsoleStream::Err, "quavtool: %s: cannot write the output\n", v.name);
        code = 1;
      }
      return code;
    }
  }
  ConsolePrintf(ConsoleStream::Err, "quavtool: unknown verb %s\n", argv[1]);
  Usage();
  return 2;
}
