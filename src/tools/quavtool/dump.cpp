// quavtool dump: every event of every track of the song in memory, one line
// each (see event_text.h), after a column-heads line. The same listing for
// a work file and an imported MIDI file; the MIDI side prints the maps
// before it (smf_verbs.cpp).
#include <vector>

#include "platform/console.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/meter.h"
#include "tools/quavtool/event_text.h"
#include "tools/quavtool/tool_song.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

constexpr size_t DUMP_BUFFER_BYTES = 1 << 16;

// Standard output in large writes; remembers a failed write.
class ListingOut {
 public:
  ListingOut() : buffer_(DUMP_BUFFER_BYTES) {}
  // Room for one more line.
  char* Line() {
    if (used_ + EVENT_LINE_MAX > buffer_.size()) Flush();
    return buffer_.data() + used_;
  }
  void Wrote(size_t n) { used_ += n; }
  bool Flush() {
    if (used_ && ConsoleWrite(ConsoleStream::Out, buffer_.data(), used_) != 1) ok_ = false;
    used_ = 0;
    return ok_;
  }

 private:
  std::vector<char> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace

int PrintSongEvents() {
  ListingOut out;
  const bool heads = ConsoleOut(EVENT_LINE_HEADS) == 1;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const Stream& s = tracks[static_cast<size_t>(t)].stream;
    // Printing makes no heap calls, so the address holds for the whole track.
    const Event* ev = StreamEvents(s);
    for (uint16_t i = 0; i < s.count; ++i) {
      out.Wrote(FormatEventLine(out.Line(), t, ev[i], TickToMusical(ev[i].time())));
    }
  }
  if (!out.Flush() || !heads) {
    ToolError("dump: cannot write the listing");
    return 1;
  }
  return 0;
}

int WorkFileDump(const char* path) {
  if (!LoadSong(path)) return 1;
  return PrintSongEvents();
}

}  // namespace quav::tool
