/*
 * Holds one stream per track; both functions treat all tracks alike.
 */
#include "song/clipboard.h"

namespace quav {

std::array<Stream, TRACK_COUNT> clipboard;

void InitClipboard() { clipboard.fill(Stream{}); }

void FreeClipboard() {
  for (Stream& s : clipboard) FreeStream(s);
}

}  // namespace quav
