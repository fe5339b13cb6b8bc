// A screen on the fake terminal over a fresh handle heap, with fake ticks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/timer.h"
#include "platform/clock.h"
#include "platform/term/cp437.h"
#include "platform/term/fake_terminal.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/heapmem.h"

namespace quav {

// The platform clock follows the fake terminal's time, and sleeping moves
// that time on.
class TermClock : public Clock {
 public:
  explicit TermClock(FakeTerminal* t) : t_(t) {}
  uint64_t MonotonicNs() override { return t_->NowMs() * 1000000; }
  int64_t RealtimeSeconds() override { return static_cast<int64_t>(t_->NowMs() / 1000); }
  void SleepUntilNs(uint64_t deadline) override {
    const uint64_t at = MonotonicNs();
    if (deadline > at) t_->AdvanceMs((deadline - at + 999999) / 1000000);
  }

 private:
  FakeTerminal* t_;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(nullptr); }

  void Start(const char* term_value, bool mouse = true) {
    ASSERT_EQ(HeapInit(250, 0x4000, 0), 1);
    SetActiveTerminal(&term);
    InstallClock(&clock);
    SetMouseEnabled(mouse);
    ResetInput();
    root = InitScreenWith(term_value);
    ASSERT_NE(root, nullptr);
  }

  void Restart(const char* term_value, bool mouse = true) {
    TearDown();
    term.ClearOutput();
    Start(term_value, mouse);
  }

  void TearDown() override {
    ShutdownScreen();
    SetActiveTerminal(nullptr);
    InstallClock(nullptr);
    SetMouseEnabled(true);
    HeapShutdown();
  }

  // The UTF-8 text of n cells of the fake terminal's row r from column c.
  std::string Shown(int r, int c, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) {
      char u[4];
      s.append(u, static_cast<size_t>(Cp437ToUtf8(term.Char(r, c + i), u)));
    }
    return s;
  }

  // The text of a Window's row (PC codes as UTF-8).
  static std::string WinRow(const Window* w, int r) {
    std::string s;
    for (int c = 0; c <= w->last_col; ++c) {
      char u[4];
      s.append(u, static_cast<size_t>(Cp437ToUtf8(w->row_cells[r][c].ch, u)));
    }
    return s;
  }

  FakeTerminal term;
  TermClock clock{&term};
  Window* root = nullptr;
};

}  // namespace quav
