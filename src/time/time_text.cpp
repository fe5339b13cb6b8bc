/*
 * Scans the text once from left to right, turning each run of digits into a number and stepping
 * over one character after it.
 */
#include "time/time_text.h"

#include <cctype>

namespace quav {

int ReadTimeFields(const char* text, uint32_t* fields, int max) {
  if (!text) return 0;
  const char* p = text;
  int n = 0;
  while (n < max) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    uint64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      v = v * 10 + static_cast<uint64_t>(*p - '0');
      // Clamping at every digit keeps v * 10 within 64 bits however long the run is.
      if (v > UINT32_MAX) v = UINT32_MAX;
      ++p;
    }
    fields[n++] = static_cast<uint32_t>(v);
    if (*p == '\0') break;
    ++p;  // the separator, whatever it is
  }
  return n;
}

}  // namespace quav
