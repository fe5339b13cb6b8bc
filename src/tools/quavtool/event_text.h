// Event text for quavtool's listings: the kind labels of the event view and
// the one line `dump` prints for an event, the same for work files and
// imported MIDI files. Formatting is by hand into the caller's buffer, as a
// large file's dump prints a million lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "song/stream.h"
#include "time/meter.h"

namespace quav::tool {

// "Note", "KeyAft", "Contrl", "Patch", "ChnAft", "Wheel", "SysEx"; "Status"
// for a status byte no recorded event has.
const char* KindLabel(uint8_t status);
// Every kind but SysEx carries a channel.
bool HasChannel(uint8_t status);

// The longest line FormatEventLine writes, newline included.
constexpr size_t EVENT_LINE_MAX = 128;
// The column heads of the listing, newline included.
extern const char EVENT_LINE_HEADS[];
// One line: track (1-256), time in ticks, the time m as measure:beat:tick,
// kind, channel (1-16, "-" for none), the data by kind, the duration of a
// note; newline-ended, not NUL-ended. Returns the bytes written (at most
// EVENT_LINE_MAX).
size_t FormatEventLine(char* out, int track, const Event& e, const MusicalTime& m);

}  // namespace quav::tool
