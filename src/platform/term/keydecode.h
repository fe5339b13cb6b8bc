// keydecode: terminal input bytes to key codes and mouse reports.
//
// A pure state machine: Feed() takes one byte at a time with the time it
// arrived (milliseconds, any monotonic origin); Poll() settles a sequence that
// has waited longer than the Escape timeout (a lone Escape, or ESC [ / ESC O
// typed as Alt keys). Decoded input is queued inside and taken with Next().
// Understands xterm, VTE, konsole, kitty, alacritty, tmux, rxvt and Linux
// console key sequences with their Shift/Ctrl/Alt forms, ESC-prefixed Alt
// keys, UTF-8 text (mapped to PC characters) and SGR / X10 mouse reports.
// Unknown or broken sequences are dropped without swallowing what follows.
// Foreground only; no allocation, no system calls.
#pragma once

#include <cstdint>

#include "platform/term/keycodes.h"

namespace quav {

struct TermEvent {
  enum Kind : uint8_t { KEY, MOUSE } kind = KEY;
  KeyCode key = 0;       // KEY: the key code
  uint8_t shift = 0;     // shift-state bits (SHIFT_*) held with the key or mouse event
  // MOUSE:
  uint8_t button = 0;    // 0 left, 1 middle, 2 right, 3 none (motion only), 4/5 wheel
  bool press = false;    // a button went down (or wheel step)
  bool release = false;  // a button went up
  bool motion = false;   // the pointer moved
  int16_t col = 0;       // 0-based cell column
  int16_t row = 0;       // 0-based cell row
};

class KeyDecoder {
 public:
  explicit KeyDecoder(uint32_t escape_timeout_ms = 100) : timeout_ms_(escape_timeout_ms) {}

  void SetEscapeTimeout(uint32_t ms) { timeout_ms_ = ms; }
  uint32_t EscapeTimeout() const { return timeout_ms_; }

  void Feed(uint8_t byte, uint64_t now_ms);
  // Settles a pending sequence once the timeout has passed since its last byte.
  void Poll(uint64_t now_ms);
  // True while bytes of an unfinished sequence are held.
  bool Pending() const { return state_ != GROUND; }
  // The time at which Poll() will settle the pending sequence.
  uint64_t Deadline() const { return last_ms_ + timeout_ms_; }

  bool Next(TermEvent& out);

 private:
  enum State : uint8_t { GROUND, ESC, CSI, SS3, CSI_LINUX, X10_MOUSE, UTF8 };
  static constexpr int kMaxParams = 4;
  static constexpr int kQueue = 16;

  void Reset();
  void Push(const TermEvent& ev);
  void PushKey(KeyCode k, uint8_t shift);
  void Ground(uint8_t b);
  void EscByte(uint8_t b);
  void CsiByte(uint8_t b);
  void Ss3Byte(uint8_t b);
  void FinishCsi(uint8_t final_byte);
  void FinishSgrMouse(bool release);
  void SpecialKey(int key_index, int modifier_param);
  void Settle();

  uint32_t timeout_ms_;
  uint64_t last_ms_ = 0;
  State state_ = GROUND;
  bool alt_ = false;        // an ESC came before this sequence
  bool esc_twice_ = false;  // ESC ESC seen; the first may be a plain Escape
  uint8_t prefix_ = 0;      // private marker of a CSI sequence ('<', '?', '>', '=')
  uint8_t intermediate_ = 0;
  bool overflow_ = false;
  int nparams_ = 0;
  int params_[kMaxParams] = {};
  bool have_digit_ = false;
  uint8_t x10_[3] = {};
  int x10_count_ = 0;
  uint32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  TermEvent queue_[kQueue];
  int q_head_ = 0;
  int q_count_ = 0;
};

}  // namespace quav
