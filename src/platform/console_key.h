// console_key: one key from standard input before the screen exists (the
// start-up reports that say "Press a key...").
//
// On a terminal the key is taken without waiting for Enter and without
// echo, and the terminal is left as it was; from a pipe or file one byte is
// read. Returns at end of input too. Foreground only.
#pragma once

namespace quav {

void ConsoleWaitKey();

}  // namespace quav
