/*
 * Blocks for one byte of standard input, with a terminal's line mode and echo switched off for
 * that read and its saved settings put back afterwards.
 */
#include "platform/console_key.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quav {

void ConsoleWaitKey() {
  termios saved{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char ch;
  while (read(STDIN_FILENO, &ch, 1) < 0 && errno == EINTR) {
  }
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace quav
