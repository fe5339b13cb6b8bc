// sysx_text: a slot's bytes as hexadecimal notepad text and back.
//
// The text shows each byte as two lower-case hex digits and a blank, 16 to
// a line, with a blank line after each message (after each 0xF7). Reading
// takes whitespace-separated hex numbers (an optional sign and "0x"), each
// kept as its low 8 bits. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quav {

// The most bytes a slot, the receive buffer or the slot's text may take.
constexpr uint32_t SYSX_BUFFER_MAX = 61440;

// The text of n bytes ("f0 f7" and a newline for none); false when it would
// be longer than limit bytes (text is then left empty).
bool SlotToText(const uint8_t* bytes, uint32_t n, std::string* text, uint32_t limit = SYSX_BUFFER_MAX);

enum class HexResult { Ok, BadNumber, TooBig, BadStart, BadEnd };

// Reads text[0..length) into *bytes, at most limit of them. Ok only when
// every token is a hex number, they fit, the first is 0xF0 and the last
// 0xF7; otherwise *bytes is left empty.
HexResult TextToSlot(const char* text, size_t length, std::vector<uint8_t>* bytes,
                     uint32_t limit = SYSX_BUFFER_MAX);

}  // namespace quav
