// Terminal input decoder: any byte stream, any timing. After arbitrary input
// and a pause longer than the Escape timeout, a typed key must come out
// unchanged: garbage never swallows what follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/term/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quav::KeyDecoder d(50);
  uint64_t t = 0;
  quav::TermEvent ev;
  for (size_t i = 0; i < size; ++i) {
    // Bytes with the top bits 0xF8 set also stand for pauses between reads.
    if ((data[i] & 0xF8) == 0xF8 && i + 1 < size) {
      t += data[i] & 7 ? 10u * (data[i] & 7) : 1000u;
      d.Poll(t);
    }
    d.Feed(data[i], t++);
    while (d.Next(ev)) {
      if (ev.kind == quav::TermEvent::MOUSE && (ev.col < 0 || ev.row < 0)) abort();
    }
  }
  t += 1000;
  d.Poll(t);
  while (d.Next(ev)) {
  }
  if (d.Pending()) abort();
  d.Feed('q', t + 1);
  if (!d.Next(ev) || ev.kind != quav::TermEvent::KEY || ev.key != 'q') abort();
  return 0;
}
