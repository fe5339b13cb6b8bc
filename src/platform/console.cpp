/*
 * Text for standard output or error goes through ConsoleWrite to the console in current_console,
 * by default one that writes to the file descriptors. The string and printf-style calls only work
 * out a length first, so the null check and the result, 1 or 0, come from one place. An installed
 * console is not owned and must outlive its use.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quav {
namespace {

class FdConsole final : public Console {
 public:
  int Write(ConsoleStream stream, const char* data, size_t n) override {
    const int fd = stream == ConsoleStream::Out ? STDOUT_FILENO : STDERR_FILENO;
    // Anything stdio still holds goes first, so output keeps its order.
    std::fflush(stream == ConsoleStream::Out ? stdout : stderr);
    // write may take only part of the data, so the loop moves on by what was accepted; a signal
    // before any byte went out just retries. With n at 0 the result is 1.
    while (n > 0) {
      const ssize_t w = write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return 0;
      data += w;
      n -= static_cast<size_t>(w);
    }
    return 1;
  }
  bool IsTerminal(ConsoleStream stream) override {
    return isatty(stream == ConsoleStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
  }
};

FdConsole fd_console;
Console* current_console = &fd_console;

}  // namespace

Console& ProcessConsole() { return fd_console; }
void InstallConsole(Console* console) { current_console = console ? console : &fd_console; }

int ConsoleWrite(ConsoleStream stream, const char* data, size_t n) {
  return data ? current_console->Write(stream, data, n) : 0;
}
bool ConsoleIsTerminal(ConsoleStream stream) { return current_console->IsTerminal(stream); }
int ConsoleOut(const char* text) { return ConsoleWrite(ConsoleStream::Out, text, text ? std::strlen(text) : 0); }
int ConsoleErr(const char* text) { return ConsoleWrite(ConsoleStream::Err, text, text ? std::strlen(text) : 0); }

int ConsolePrintf(ConsoleStream stream, const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return 0;
  // vsnprintf returns the length the full text needed, not what fit: for 5000 characters, 4095 are
  // written, the last byte of buf being the terminator.
  const size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  return ConsoleWrite(stream, buf, len);
}

}  // namespace quav
