// The toolkit on the fake terminal: the screen fixture plus the error window
// and message line, periodic jobs running (so a test can look at the screen
// while a box waits for input), and help topics popped back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "platform/report.h"
#include "screen/screen_fixture.h"
#include "screen/term_keys.h"
#include "ui/errbox_fixture.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/message.h"

namespace quav {

class UiTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    watched = &term;
    ASSERT_EQ(OpenErrorWindows(), 1);
    snapshots.clear();
    SetPeriodicHook(JOB_NOW_DISPLAY, TakeSnapshot);
    EnablePeriodicJobs(true);
    topics_before_ = HelpTopicDepth();
  }

  void TearDown() override {
    EXPECT_EQ(HelpTopicDepth(), topics_before_) << "a help topic was left pushed";
    EnablePeriodicJobs(false);
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    CloseErrorWindows();
    ScreenTest::TearDown();
  }

  // Input that arrives once the program waits: the first idle pass of the
  // wait sees the screen as drawn before the input came.
  void TypeLater(const std::string& bytes) { term.Type(bytes, 200); }

  // The terminal's rows at the first idle pass of each wait (one snapshot
  // per distinct screen).
  struct Snapshot {
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attrs;
  };
  static inline std::vector<Snapshot> snapshots;
  static inline FakeTerminal* watched = nullptr;
  static void TakeSnapshot() {
    Snapshot s;
    for (int r = 0; r < FakeTerminal::ROWS; ++r) {
      s.rows.push_back(watched->Row(r));
      std::vector<uint8_t> a;
      for (int c = 0; c < FakeTerminal::COLS; ++c) a.push_back(watched->Attr(r, c));
      s.attrs.push_back(a);
    }
    if (snapshots.empty() || snapshots.back().rows != s.rows) snapshots.push_back(s);
  }

  // Whether any snapshot shows text on one row.
  static bool AnyShown(const std::string& text) {
    for (const auto& s : snapshots) {
      for (const auto& row : s.rows) {
        if (row.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }

  // n cells of a snapshot row from column c (UTF-8 text).
  static std::string Cut(const std::string& row, int c, int n) {
    // Rows are UTF-8; walk code points.
    std::string out;
    int col = 0;
    for (size_t i = 0; i < row.size();) {
      size_t len = 1;
      const auto b = static_cast<unsigned char>(row[i]);
      if (b >= 0xF0) len = 4;
      else if (b >= 0xE0) len = 3;
      else if (b >= 0xC0) len = 2;
      if (col >= c && col < c + n) out += row.substr(i, len);
      ++col;
      i += len;
    }
    return out;
  }

  // A mouse report (SGR) that arrives gap_ms after the previous input was
  // read: button 0 left, 2 right; col and row 0-based; motion with a button
  // held when drag is set.
  void MouseAt(int button, int col, int row, bool press, uint32_t gap_ms = 100, bool drag = false) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%d%c", button + (drag ? 32 : 0), col + 1, row + 1, press ? 'M' : 'm');
    term.Type(s, gap_ms);
  }

  int topics_before_ = 0;
};

}  // namespace quav
