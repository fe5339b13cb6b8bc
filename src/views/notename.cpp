/*
 * Converts between key numbers and short pitch names by splitting a key into a pitch class and an
 * octave digit. Both directions count octaves from key 0, so 60 is written "C 5" and read back as
 * 60.
 */
#include "views/notename.h"

#include <cctype>

#include "song/keysig.h"

namespace quav {
namespace {

constexpr const char* SHARP_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
constexpr const char* FLAT_NAMES[12] = {"C ", "Db", "D ", "Eb", "E ", "F ", "Gb", "G ", "Ab", "A ", "Bb", "B "};

// Pitch class of each note letter, A to G.
constexpr int LETTER_CLASS[7] = {9, 11, 0, 2, 4, 5, 7};

}  // namespace

const char* NoteName(int key) {
  static char name[4];
  key &= 0xFF;
  // The any-octave flag is masked off first, so 0x81 gives class 1 and prints as "C#?" or "Db?".
  const int pitch_class = (key & 0x7F) % 12;
  const char* two = (use_flats ? FLAT_NAMES : SHARP_NAMES)[pitch_class];
  name[0] = two[0];
  name[1] = two[1];
  // Keys 120-127 get the character after '9', ':'.
  name[2] = (key & KEY_ANY_OCTAVE) ? '?' : static_cast<char>('0' + key / 12);
  name[3] = '\0';
  return name;
}

int ParseNoteName(const char* text, bool any_octave) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ') ++p;
  const int letter = std::toupper(static_cast<unsigned char>(*p));
  if (letter < 'A' || letter > 'G') return -1;
  int pitch_class = LETTER_CLASS[letter - 'A'];
  int octave_adjust = 0;
  ++p;
  if (!*p) return -1;
  if (*p == 'b' || *p == 'B') {
    // An accidental can cross the octave boundary: "Cb5" becomes class 11 one octave down, (5 - 1)
    // * 12 + 11 = 59, and "B#4" gives 60. With "?" the octave shift is dropped.
    if (--pitch_class < 0) {
      pitch_class = 11;
      octave_adjust = -1;
    }
    ++p;
  } else if (*p == '#') {
    if (++pitch_class > 11) {
      pitch_class = 0;
      octave_adjust = 1;
    }
    ++p;
  } else if (*p == ' ') {
    ++p;
  }
  if (*p == '?') return any_octave ? (pitch_class | KEY_ANY_OCTAVE) : -1;
  if (*p < '0' || *p > '9') return -1;
  const int key = (*p - '0' + octave_adjust) * 12 + pitch_class;
  return key < 0 ? -1 : key;  // C flat 0 lies below the lowest key
}

}  // namespace quav
