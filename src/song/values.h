// values: small helpers for values shown and entered across the program:
// 14-bit Wheel values split over two 7-bit data bytes, space trimming and
// signed-number checks of typed text. Pure functions; any caller.
#pragma once

#include <cstdint>

namespace quav {

// The 14-bit value of a Wheel event: data1 holds the low 7 bits, data2 the
// high 7 bits. Bits above the low 7 of either byte are ignored.
uint16_t Pack14(uint8_t lsb, uint8_t msb);

struct Bytes14 {
  uint8_t lsb;  // low 7 bits
  uint8_t msb;  // high 7 bits
};
Bytes14 Unpack14(unsigned value);

// Removes leading and trailing blanks (0x20 only) in place.
void TrimSpaces(char* text);
// True if the first character is a digit, '-' or '+' and every further
// character is a digit. A lone sign counts; an empty text does not.
bool IsSignedInteger(const char* text);

}  // namespace quav
