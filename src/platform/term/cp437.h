// cp437: the PC character set as Unicode, for terminals that speak UTF-8.
//
// Screen cells hold 8-bit PC character codes; the terminal shows Unicode.
// Code 0 shows as a blank. Pure tables, callable from anywhere.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quav {

// The Unicode code point that shows PC character code c.
uint32_t Cp437ToUnicode(uint8_t c);

// Writes the UTF-8 form of PC character c into out (room for 3 bytes);
// returns the number of bytes written (1 to 3).
int Cp437ToUtf8(uint8_t c, char* out);

// The byte sent for PC character c to a terminal that shows PC codes itself:
// c, except that code 0, the controls 1-31 and 127 become a blank (sent as
// they are, a byte of a name or text would act on the terminal).
uint8_t Cp437RawByte(uint8_t c);

// The PC code that shows code point u, or -1 if the set has none. With
// printable_only, the pictures of codes 1-31 and 127 are not accepted
// (typed text never means them).
int UnicodeToCp437(uint32_t u, bool printable_only);

}  // namespace quav
