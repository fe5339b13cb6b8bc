// quavtool dump WORKFILE: every event of every track, one line each:
//   track (1-256), time in ticks, time as measure:beat:tick, kind, channel
//   (1-16, "-" for none), data, duration (notes).
#include <cstdio>

#include "platform/console.h"
#include "tools/quavtool/event_text.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/values.h"
#include "time/meter.h"
#include "tools/quavtool/tool_song.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

void PrintEvent(int track, const Event& e) {
  const MusicalTime m = TickToMusical(e.time());
  ConsolePrintf(ConsoleStream::Out, "%3d %8u %5u:%02u:%03u %-6s ", track + 1, e.time(), m.measure, m.beat, m.tick,
              KindLabel(e.status));
  if (HasChannel(e.status)) {
    ConsolePrintf(ConsoleStream::Out, "ch %-2d ", (e.status & 0x0F) + 1);
  } else {
    ConsolePrintf(ConsoleStream::Out, "ch -  ");
  }
  switch (e.status >> 4) {
    case 0x9: ConsolePrintf(ConsoleStream::Out, "key %3u vel %3u dur %u\n", e.data1, e.data2, e.duration); break;
    case 0xA: ConsolePrintf(ConsoleStream::Out, "key %3u pressure %3u\n", e.data1, e.data2); break;
    case 0xB: ConsolePrintf(ConsoleStream::Out, "controller %3u value %3u\n", e.data1, e.data2); break;
    case 0xC: ConsolePrintf(ConsoleStream::Out, "patch %3u\n", e.data1); break;
    case 0xD: ConsolePrintf(ConsoleStream::Out, "pressure %3u\n", e.data1); break;
    case 0xE: ConsolePrintf(ConsoleStream::Out, "value %d\n", Pack14(e.data1, e.data2) - 8192); break;
    default:
      if (e.status == 0xF0) {
        ConsolePrintf(ConsoleStream::Out, "slot %u\n", e.data1);
      } else {
        ConsolePrintf(ConsoleStream::Out, "status 0x%02X data %u %u dur %u\n", e.status, e.data1, e.data2, e.duration);
      }
  }
}

}  // namespace

int WorkFileDump(const char* path) {
  if (!LoadSong(path)) return 1;
  ConsolePrintf(ConsoleStream::Out, "track    ticks  meas:bt:tck kind   chan data\n");
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const Stream& s = tracks[static_cast<size_t>(t)].stream;
    // Printing makes no heap calls, so the address holds for the whole track.
    const Event* ev = StreamEvents(s);
    for (uint16_t i = 0; i < s.count; ++i) PrintEvent(t, ev[i]);
  }
  return 0;
}

}  // namespace quav::tool
