#include "app/cmdline.h"

namespace quav {

uint16_t ParseReserve(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (value > UINT16_MAX) value = UINT16_MAX + 1;  // saturate; keeps scanning digits
  }
  if (negative) return 0;
  return value > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(value);
}

namespace {

// "-" always starts options. "/" does too, as on DOS, unless the argument is
// an absolute path: on Linux "/home/me/SONG.WRK" and "/SONG.WRK" are work
// files, so a "/" argument holding a further "/" or a "." is a path.
bool IsOptionArgument(const char* arg) {
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
  for (const char* p = arg + 1; *p; ++p) {
    if (*p == '/' || *p == '.') return false;
  }
  return true;
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, CommandLineOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!IsOptionArgument(arg)) {
      options->has_work_file = true;
      options->work_file = arg;
      return 1;
    }
    for (const char* p = arg + 1; *p; ++p) {
      const char letter = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
      switch (letter) {
        case 'B': options->space_selects = true; break;
        case 'C': options->keep_break_keys = true; break;
        case 'D': options->option_d = true; break;
        case 'M': options->no_mouse = true; break;
        case 'O': options->option_o = true; break;
        case 'R': options->option_r = true; break;
        case 'S': options->setup_screen = true; break;
        case 'X': options->no_macro_file = true; break;
        case 'H': {
          const uint16_t reserve = ParseReserve(p + 1);
          if (reserve != 0) options->heap_reserve = reserve;
          // The number and anything after it belong to H.
          while (p[1]) ++p;
          break;
        }
        default:
          options->bad_option = *p;
          return 0;
      }
    }
  }
  return 1;
}

}  // namespace quav
