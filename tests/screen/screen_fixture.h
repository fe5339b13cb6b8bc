// A screen on the fake terminal over a fresh handle heap, with fake ticks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/timer.h"
#include "platform/clock.h"
#include "platform/report.h"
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

// Windows made until no more can be, for the tests of running out of window
// memory; the test deletes them after the step it tests.
inline std::vector<Window*> UseUpWindowMemory() {
  std::vector<Window*> hog;
  for (int rows : {25, 5, 1}) {
    while (Window* w = NewWindow(rows, rows == 1 ? 1 : 80, 0, 0)) hog.push_back(w);
  }
  return hog;
}

// The last internal error reported since RecordInternalErrors installed its
// hook, as "module: message".
inline std::string recorded_internal_error;
inline void RecordInternalErrors() {
  recorded_internal_error.clear();
  SetInternalErrorHook([](const char* module, int, const char* message) {
    recorded_internal_error = std::string(module) + ": " + message;
  });
}

}  // namespace quav
