// quavtool convert IN OUT: reads a work file and writes the song back out.
#include "tool_song.h"
#include "verbs.h"

namespace quav::tool {

int ConvertVerb(int argc, char** argv) {
  if (argc != 2) {
    ToolError("usage: quavtool convert IN.WRK OUT.WRK");
    return 1;
  }
  if (!LoadSong(argv[0]) || !SaveSong(argv[1])) return 1;
  return 0;
}

}  // namespace quav::tool
