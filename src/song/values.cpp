/*
 * Packs and unpacks 14-bit values and tidies or checks typed text, without any shared state.
 */
#include "song/values.h"

#include <cstring>

namespace quav {
namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

uint16_t Pack14(uint8_t lsb, uint8_t msb) {
  // For example, lsb 0 and msb 0x40 give 0x2000, or 8192.
  return static_cast<uint16_t>(((msb & 0x7F) << 7) | (lsb & 0x7F));
}

Bytes14 Unpack14(unsigned value) {
  return Bytes14{static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F)};
}

void TrimSpaces(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  // In a text of blanks only, start already stands on the terminator, so end equals start and the
  // result is empty.
  size_t end = std::strlen(text + start) + start;
  while (end > start && text[end - 1] == ' ') --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
}

bool IsSignedInteger(const char* text) {
  if (!IsDigit(text[0]) && text[0] != '-' && text[0] != '+') return false;
  for (const char* p = text + 1; *p; ++p) {
    if (!IsDigit(*p)) return false;
  }
  return true;
}

}  // namespace quav
