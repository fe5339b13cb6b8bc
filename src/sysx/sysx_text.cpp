/*
 * Turns a slot's bytes into editable hex text and parses such text back. SlotToText limits the
 * characters it builds, while TextToSlot cuts its input at whitespace, passes each token to
 * ParseToken and limits the bytes stored. Both clear the output first and again on failure, so a
 * caller gets a whole result or an empty one.
 */
#include "sysx/sysx_text.h"

#include <cctype>
#include <cstdio>

namespace quav {

bool SlotToText(const uint8_t* bytes, uint32_t n, std::string* text, uint32_t limit) {
  text->clear();
  if (n == 0) {
    *text = "f0 f7\n";
  } else {
    int on_line = 0;
    for (uint32_t i = 0; i < n; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
      *text += hex;
      if (++on_line == 16) {
        *text += '\n';
        on_line = 0;
      }
      // When 0xF7 is the 16th byte of a line, on_line is already 0, so only the newline for the
      // blank line is added.
      if (bytes[i] == 0xF7) {
        if (on_line) *text += '\n';
        *text += '\n';
        on_line = 0;
      }
      // Stops a large slot early; the test after the loop decides, because the closing newline can
      // still push the text over the limit.
      if (text->size() > limit) break;
    }
    if (on_line) *text += '\n';
  }
  if (text->size() > limit) {
    text->clear();
    return false;
  }
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One token: [+-][0x]hexdigits; false when it is not a number.
bool ParseToken(const char* p, const char* end, uint8_t* value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The prefix is skipped only with a hex digit behind it, so a bare "0x" fails at the x.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  if (p == end) return false;
  unsigned v = 0;
  for (; p < end; ++p) {
    const int d = HexDigit(*p);
    if (d < 0) return false;
    // Masking at each step keeps v from overflowing: "1f0" gives 0x1f, then 0xf0. A minus sign
    // then negates modulo 256, so "-10" becomes 0xf0.
    v = (v * 16 + static_cast<unsigned>(d)) & 0xFF;  // only the low 8 bits are kept
  }
  *value = static_cast<uint8_t>(negative ? (0x100 - v) & 0xFF : v);
  return true;
}

}  // namespace

HexResult TextToSlot(const char* text, size_t length, std::vector<uint8_t>* bytes, uint32_t limit) {
  bytes->clear();
  const char* p = text;
  const char* end = text + length;
  HexResult result = HexResult::Ok;
  while (result == HexResult::Ok) {
    while (p < end && Space(*p)) ++p;
    if (p == end || *p == 0) break;
    const char* start = p;
    while (p < end && *p && !Space(*p)) ++p;
    uint8_t value;
    if (!ParseToken(start, p, &value)) {
      result = HexResult::BadNumber;
    } else if (bytes->size() == limit) {
      result = HexResult::TooBig;
    } else {
      bytes->push_back(value);
    }
  }
  // Empty input counts as BadStart, which also keeps back() below from being called on an empty
  // vector.
  if (result == HexResult::Ok && (bytes->empty() || bytes->front() != 0xF0)) result = HexResult::BadStart;
  if (result == HexResult::Ok && bytes->back() != 0xF7) result = HexResult::BadEnd;
  if (result != HexResult::Ok) bytes->clear();
  return result;
}

}  // namespace quav
