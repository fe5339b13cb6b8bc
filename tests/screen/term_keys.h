// Keys as a terminal sends them, for typing into the fake terminal.
#pragma once

namespace quav::keys {

inline const char* const F4 = "\x1bOS";
inline const char* const F5 = "\x1b[15~";
inline const char* const F9 = "\x1b[20~";
inline const char* const F10 = "\x1b[21~";
inline const char* const UP = "\x1b[A";
inline const char* const DOWN = "\x1b[B";
inline const char* const RIGHT = "\x1b[C";
inline const char* const LEFT = "\x1b[D";
inline const char* const HOME = "\x1b[H";
inline const char* const END = "\x1b[F";
inline const char* const PGUP = "\x1b[5~";
inline const char* const PGDN = "\x1b[6~";
inline const char* const INS = "\x1b[2~";
inline const char* const DEL = "\x1b[3~";
inline const char* const ESC = "\x1b";

}  // namespace quav::keys
