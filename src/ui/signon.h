// signon: the two sign-on screens shown at start-up.
//
// The texts are files of lines whose bytes are complemented (each byte b is
// stored as 255 - b; newlines are kept as they are). The first screen
// (bright white) waits for a key; the second (bright cyan) shows
// "Please wait..." and stays for 36 ticks. Foreground, start-up only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

constexpr uint32_t SIGN_ON_PAUSE_TICKS = 36;

// Clears w in attr and prints the decoded lines of the file at path; 0 when
// the file cannot be opened (w is cleared all the same).
int ShowSignOnFile(Window* w, const char* path, uint8_t attr);

// Either path may be null (file not found).
void ShowSignOnScreens(const char* first_path, const char* second_path);

}  // namespace quav
