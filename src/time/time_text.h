// Reading typed times: the numbers of a time such as "3.2.15" or
// "0:0:2:12". Shared by the musical-time and SMPTE parsers. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

// Reads up to max unsigned decimal numbers, each after optional blanks and
// separated from the next by exactly one character of any kind. Stops at the
// first place that holds no digit. Values saturate at 0xFFFFFFFF. Returns
// how many numbers were read; fields not read are left as they were.
int ReadTimeFields(const char* text, uint32_t* fields, int max);

}  // namespace quav
