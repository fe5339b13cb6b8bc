/*
 * Builds a listing line by moving a write pointer through the caller's buffer: the small writers
 * take the pointer by reference and leave it just past what they wrote. None of them checks for
 * room or adds a NUL, so the buffer must hold a whole line and the returned length alone marks its
 * end. The high four bits of the status byte choose the label and the data fields; for a channel
 * kind the low four bits are the channel.
 */
#include "tools/quavtool/event_text.h"

#include <cstring>

#include "song/values.h"

namespace quav::tool {

namespace {

// Appends text as it is.
void Put(char*& p, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  p += n;
}

// v in decimal, right-aligned in width columns filled with pad (' ' or '0'),
// never cut: as printf's %*u and %0*u.
void PutNumber(char*& p, uint32_t v, int width, char pad = ' ') {
  // Ten digits are enough for the largest 32-bit value, 4294967295.
  char digits[10];
  int n = 0;
  // Digits come out lowest first, so 305 is held as 5, 0, 3 and copied out backwards below.
  // Testing after the first pass gives zero its one digit.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = n; i < width; ++i) *p++ = pad;
  while (n) *p++ = digits[--n];
}

// The label, then v as PutNumber writes it.
void PutField(char*& p, const char* label, uint32_t v, int width) {
  Put(p, label);
  PutNumber(p, v, width);
}

// As printf's %-*s.
void PutLeft(char*& p, const char* text, int width) {
  const char* start = p;
  Put(p, text);
  while (p - start < width) *p++ = ' ';
}

void PutHex2(char*& p, uint8_t v) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  *p++ = HEX[v >> 4];
  *p++ = HEX[v & 0x0F];
}

}  // namespace

const char EVENT_LINE_HEADS[] = "track    ticks  meas:bt:tck kind   chan data\n";

const char* KindLabel(uint8_t status) {
  switch (status >> 4) {
    case 0x9: return "Note";
    case 0xA: return "KeyAft";
    case 0xB: return "Contrl";
    case 0xC: return "Patch";
    case 0xD: return "ChnAft";
    case 0xE: return "Wheel";
    case 0xF: return status == 0xF0 ? "SysEx" : "Status";
    default: return "Status";
  }
}

bool HasChannel(uint8_t status) { return status >= 0x90 && status < 0xF0; }

size_t FormatEventLine(char* out, int track, const Event& e, const MusicalTime& m) {
  char* p = out;
  PutNumber(p, static_cast<uint32_t>(track + 1), 3);
  *p++ = ' ';
  PutNumber(p, e.time(), 8);
  *p++ = ' ';
  PutNumber(p, m.measure, 5);
  *p++ = ':';
  PutNumber(p, m.beat, 2, '0');
  *p++ = ':';
  PutNumber(p, m.tick, 3, '0');
  *p++ = ' ';
  PutLeft(p, KindLabel(e.status), 6);
  if (HasChannel(e.status)) {
    Put(p, " ch ");
    const char* start = p;
    // Channels are stored from 0 and shown from 1: status 0x93 prints 4. The blanks go after the
    // number here, so PutNumber gets no width.
    PutNumber(p, (e.status & 0x0Fu) + 1, 0);
    while (p - start < 2) *p++ = ' ';
    *p++ = ' ';
  } else {
    Put(p, " ch -  ");
  }
  switch (e.status >> 4) {
    case 0x9:
      PutField(p, "key ", e.data1, 3);
      PutField(p, " vel ", e.data2, 3);
      PutField(p, " dur ", e.duration, 0);
      break;
    case 0xA:
      PutField(p, "key ", e.data1, 3);
      PutField(p, " pressure ", e.data2, 3);
      break;
    case 0xB:
      PutField(p, "controller ", e.data1, 3);
      PutField(p, " value ", e.data2, 3);
      break;
    case 0xC: PutField(p, "patch ", e.data1, 3); break;
    case 0xD: PutField(p, "pressure ", e.data1, 3); break;
    case 0xE: {
      Put(p, "value ");
      // Taking off 8192 puts the wheel's centre at 0, so a packed 8191 prints as -1. The sign is
      // written separately because PutNumber takes unsigned values.
      const int v = Pack14(e.data1, e.data2) - 8192;
      if (v < 0) *p++ = '-';
      PutNumber(p, static_cast<uint32_t>(v < 0 ? -v : v), 0);
      break;
    }
    default:
      if (e.status == 0xF0) {
        PutField(p, "slot ", e.data1, 0);
      } else {
        Put(p, "status 0x");
        PutHex2(p, e.status);
        PutField(p, " data ", e.data1, 0);
        PutField(p, " ", e.data2, 0);
        PutField(p, " dur ", e.duration, 0);
      }
  }
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}

}  // namespace quav::tool
