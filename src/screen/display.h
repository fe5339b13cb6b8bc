// display: how composed cells reach the terminal, chosen from TERM.
//
// TERM is read as words (" ,/" separated, lower-cased): word 1 color/mono,
// word 2 big/small (cursor), word 3 the method dump/snow/bios/ansi; unknown
// words fall back to defaults. `ansi` sends the classic ANSI byte stream
// (each character byte translated from the PC set to UTF-8 unless
// QUAV_TERM_CP437 is set) and keeps a display shadow of 25 rows; the other
// three share the differential writer. Output is collected and handed to the
// terminal device by DisplayFlush, so each refresh is one write.
// Foreground only.
#pragma once

#include <cstdint>

#include "platform/term/termdev.h"
#include "screen/cell.h"

namespace quav {

enum DisplayMethod : uint8_t { METHOD_DUMP, METHOD_SNOW, METHOD_BIOS, METHOD_ANSI };

struct TermOptions {
  bool colour;
  bool big_cursor;
  DisplayMethod method;
  // Cursor shape from the words: start and end scan line.
  uint8_t cursor_start;
  uint8_t cursor_end;
};

// term: the TERM value or null when unset; machine_colour: what the machine
// says when the words do not.
TermOptions ParseTermOptions(const char* term, bool machine_colour);

uint8_t MakeColorAttribute(uint8_t fg, uint8_t bg);
uint8_t MakeMonoAttribute(uint8_t fg, uint8_t bg);
// The attribute function chosen at start-up (colour until then).
uint8_t MakeAttribute(uint8_t fg, uint8_t bg);

// Sets the method and attribute function, allocates the shadow (ansi) from
// the handle heap. raw_cp437: send character bytes untranslated. 1 / 0.
int DisplayInit(const TermOptions& opts, TermDevice* dev, bool raw_cp437);
void DisplayEnd();
const TermOptions& DisplayOptions();
// Fills the shadow with blanks in MakeAttribute(7, 0) and clears the terminal.
void DisplayStartupClear();

// The row writer: count cells at a screen position.
void DisplayWriteRow(const Cell* cells, int row, int col, int count);
// The cursor placer.
void DisplayPlaceCursor(int row, int col);
// Cursor shape (scan lines 0-13; a start of 0 is a block) and visibility.
void DisplayCursorShape(int start, int end);
void DisplayCursorVisible(bool visible);
// Hands everything collected so far to the terminal.
void DisplayFlush();
// The terminal lost its contents: clear it and send the whole screen again.
void DisplayRepaint();

}  // namespace quav
