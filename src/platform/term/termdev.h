// termdev: the terminal the screen manager draws on and reads keys from.
//
// One device is active at a time: the real terminal (terminal.h) in the
// program, the fake one (fake_terminal.h) in tests. Output bytes reach the
// screen in the order written. Input is raw bytes; the key decoder turns them
// into keys. Times are milliseconds from any fixed origin. Foreground only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quav {

class TermDevice {
 public:
  virtual ~TermDevice() = default;
  virtual void Write(const char* bytes, size_t n) = 0;
  // Waits up to wait_ms (0: not at all) for input and gives what arrived
  // (at most max bytes); 0 when nothing did.
  virtual int Read(uint8_t* buf, int max, int wait_ms) = 0;
  virtual uint64_t NowMs() = 0;
  // How long a lone Escape waits for the rest of a sequence.
  virtual uint32_t EscapeTimeoutMs() = 0;
  // Mouse reports on or off; MouseAvailable says whether the terminal can.
  virtual bool MouseAvailable() = 0;
  virtual void EnableMouse(bool on) = 0;
  // True once each time everything on the screen was lost (the program was
  // stopped and continued, or the terminal grew back to full size): the whole
  // screen must be sent again.
  virtual bool TakeRepaintRequest() = 0;
  // The shift-state byte as the keyboard holds it now (SHIFT_* bits), where
  // the terminal can tell (a Linux virtual console); -1 elsewhere.
  virtual int LiveShiftState() { return -1; }
  // Hands the terminal back to ordinary line mode on its normal screen, for
  // a child program that uses it (the shell), and takes it again afterwards;
  // taking it back asks for a repaint.
  virtual void LeaveScreen() {}
  virtual void ReturnToScreen() {}
};

// The device in use; null before the screen is started.
TermDevice* ActiveTerminal();
void SetActiveTerminal(TermDevice* dev);

}  // namespace quav
