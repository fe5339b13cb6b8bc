/*
 * Runs the sign-on screens against a fake terminal and a fake clock, so that the key wait and the
 * timed pause can be checked exactly. Each test writes its screen files in the encoded form, calls
 * the display code and reads characters and attributes back from the terminal's cells. Heap,
 * terminal and clock are shared by the whole process, so they are installed before the screen
 * opens and released after it has closed.
 */
#include "ui/signon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/term/cp437.h"
#include "platform/term/fake_terminal.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "song/heapmem.h"

namespace quav {
namespace {

class SignOnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeapInit(250, 0x4000, 0), 1);
    SetActiveTerminal(&term);
    InstallClock(&clock);
    ResetInput();
    ASSERT_NE(InitScreenWith(nullptr), nullptr);
  }
  void TearDown() override {
    ShutdownScreen();
    SetActiveTerminal(nullptr);
    InstallClock(nullptr);
    HeapShutdown();
    for (const std::string& p : files) std::remove(p.c_str());
  }
  // Writes lines as the encoder does: each byte complemented, newlines kept.
  std::string Encoded(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;  // one per test process
    std::string bytes;
    // The newline stays plain so that line ends can still be found in the encoded bytes: 'H' (72)
    // becomes 183, while '\n' remains 10.
    for (char c : text) bytes.push_back(c == '\n' ? '\n' : static_cast<char>(255 - static_cast<unsigned char>(c)));
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files.push_back(path);
    return path;
  }
  std::string Shown(int r, int c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      char u[4];
      s.append(u, static_cast<size_t>(Cp437ToUtf8(term.Char(r, c + i), u)));
    }
    return s;
  }
  FakeTerminal term;
  FakeClock clock;
  std::vector<std::string> files;
};

TEST_F(SignOnTest, BothScreensTheKeyAndThePause) {
  std::string first = Encoded("first.scd", "Hello\n\xC9\xCD\xBB box\n");
  std::string second = Encoded("second.sct", "Second screen\n");
  // The key is queued before the call because the first screen waits for one; with no input there
  // would be nothing to end that wait.
  term.Type("k");
  uint32_t before = BiosTickCount();
  ShowSignOnScreens(first.c_str(), second.c_str());
  EXPECT_FALSE(term.InputPending()) << "the first screen took the key";
  EXPECT_EQ(BiosTickCount() - before, SIGN_ON_PAUSE_TICKS);
  EXPECT_EQ(Shown(0, 0, 13), "Second screen");
  EXPECT_EQ(term.Attr(0, 0), 11);
  EXPECT_EQ(Shown(24, 60, 14), "Please wait...");
  EXPECT_EQ(term.Attr(24, 60), 135);
  EXPECT_EQ(Shown(1, 0, 7), "       ") << "the first screen was cleared";
}

TEST_F(SignOnTest, FirstScreenDecodesLines) {
  std::string first = Encoded("decode.scd", "Hello\n\xC9\xCD\xBB box\n");
  ASSERT_EQ(ShowSignOnFile(RootWindow(), first.c_str(), 15), 1);
  RefreshWindow(RootWindow());
  // Six cells are read for five letters, so a newline drawn as a glyph would show up here.
  EXPECT_EQ(Shown(0, 0, 6), "Hello ");
  EXPECT_EQ(Shown(1, 0, 7), "╔═╗ box");
  EXPECT_EQ(term.Attr(1, 0), 15);
}

TEST_F(SignOnTest, MissingFilesShowTheReleaseLine) {
  term.Type("k");
  ShowSignOnScreens(nullptr, "/nonexistent/QUAVERLY.SCT");
  EXPECT_EQ(Shown(0, 0, 18), "Quaverly Release 2");
}

}  // namespace
}  // namespace quav
