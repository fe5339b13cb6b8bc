// progstate: the process-wide start-up state, set once while the program
// starts and read by every layer (so it lives at the bottom one).
//
//   program_path   the program's own path (first command-line word); the
//                  support-file search looks next to it
//   space_selects  option B: Space selects tracks instead of playing
//   option_d       option D: the system-exclusive sender pauses (0 ticks)
//                  after each byte
//   option_o       option O: note-offs go out as 0x8n messages
//   option_r       option R: running status is never used
//   heap_reserve   paragraphs (16 bytes) of the configured memory left
//                  unused when the heap is created; option H sets it
//   mpu_present    the MIDI interface answered at start-up or at its last
//                  set-up; without it play and record are disabled
//   work_changed   the song differs from what was last loaded, saved or
//                  cleared; every editing command sets it
//   break_keys_end_program
//                  option C: Ctrl-C typed at the keyboard ends the program
//                  (without it Ctrl-C is an ordinary key that ends nothing)
// Foreground only.
#pragma once

#include <cstdint>
#include <string>

namespace quav {

extern std::string program_path;
extern bool space_selects;
extern bool option_d;
extern bool option_o;
extern bool option_r;
extern uint16_t heap_reserve;
extern bool mpu_present;
extern bool work_changed;
extern bool break_keys_end_program;

// Back to the values before start-up (tests).
void ResetProgramState();

}  // namespace quav
