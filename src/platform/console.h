// console: standard output and standard error before the screen exists
// (start-up messages, the unknown-option report, the memory map).
//
// Writes go straight to the file descriptors, unbuffered, so they keep their
// order with the terminal layer's own writes. An installable Console lets
// tests capture them. Foreground only.
#pragma once

#include <cstddef>
#include <string>

namespace quav {

enum class ConsoleStream { Out, Err };

class Console {
 public:
  virtual ~Console() = default;
  // Returns 1 when everything was written.
  virtual int Write(ConsoleStream stream, const char* data, size_t n) = 0;
  // True when the stream is a terminal (progress bars go only there).
  virtual bool IsTerminal(ConsoleStream) { return false; }
};

Console& ProcessConsole();
// nullptr goes back to ProcessConsole().
void InstallConsole(Console* console);

int ConsoleWrite(ConsoleStream stream, const char* data, size_t n);
bool ConsoleIsTerminal(ConsoleStream stream);
int ConsoleOut(const char* text);
int ConsoleErr(const char* text);
// printf-style; output longer than 4 KiB is cut.
int ConsolePrintf(ConsoleStream stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Test console: keeps what each stream was given.
class CaptureConsole : public Console {
 public:
  int Write(ConsoleStream stream, const char* data, size_t n) override {
    (stream == ConsoleStream::Out ? out : err).append(data, n);
    return 1;
  }
  std::string out;
  std::string err;
};

}  // namespace quav
