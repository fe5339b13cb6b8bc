// The real program in a real terminal (tmux): sign-on screens, a key, the
// pause, and the terminal as it was before.
#include <gtest/gtest.h>
#include <unistd.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <cstdlib>

#include "tmux_session.h"

namespace quav::e2e {
namespace {

// Runs the program, then reports how it ended and the terminal mode.
std::string Command(const std::string& args = "") {
  std::string bin = std::string(QUAV_BIN_DIR) + "/quaverly";
  // The shell outlives the program, so it can print the exit status and then the terminal mode. tr
  // puts each stty word on a line of its own and grep -x matches whole lines, so "icanon" and
  // "-icanon" stay distinct. The final sleep keeps the pane open while a test reads it. args lands
  // inside single quotes, so it must not contain one.
  return "sh -c '" + bin + " " + args +
         "; echo EXITED=$?; stty -a | tr \" ;\" \"\\n\\n\" | grep -x -e icanon -e -icanon -e echo -e -echo; "
         "sleep 30'";
}

TEST(Terminal, SignOnScreensKeyPauseAndRestore) {
  TmuxSession t(Command("-M"));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  EXPECT_TRUE(t.WaitFor("╔════")) << "box characters arrive as UTF-8\n" << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  EXPECT_EQ(t.Format("#{cursor_flag}"), "0") << "the cursor is hidden";
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor("Quaverly Release 2")) << t.Screen();
  EXPECT_TRUE(t.WaitFor("Please wait...")) << t.Screen();
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
  // The newline on each side matters: "-icanon" would also contain the bare word. It is waited for
  // because stty runs after the EXITED line is printed.
  EXPECT_TRUE(t.WaitFor("\nicanon\n")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_NE(screen.find("\necho\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Quaverly Release 2"), std::string::npos) << "the normal screen is back";
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(t.Format("#{mouse_any_flag}"), "0");
}

TEST(Terminal, MouseReportsAreNotKeysAndMouseIsSwitchedOnAndOff) {
  TmuxSession t(Command());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  EXPECT_EQ(t.Format("#{mouse_sgr_flag}"), "1");
  // An SGR mouse report pair for button 0 at column 10, row 5: the final M is the press, the final
  // m the release.
  t.SendLiteral("\x1b[<0;10;5M\x1b[<0;10;5m");
  EXPECT_FALSE(t.WaitFor("Quaverly Release 2", 700)) << "a click is not the key the first screen waits for";
  t.SendKeys("Enter");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
  EXPECT_EQ(t.Format("#{mouse_any_flag}"), "0");
  EXPECT_EQ(t.Format("#{mouse_sgr_flag}"), "0");
}

// Polls a tmux format up to 100 times, 50 ms apart, so for about five seconds. Needed after a
// signal, since kill returns before the program has reacted.
bool WaitForFormat(TmuxSession& t, const std::string& format, const std::string& value) {
  for (int i = 0; i < 100; ++i) {
    if (t.Format(format) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Terminal, StopRestoresAndContinueRepaints) {
  TmuxSession t(Command("-M"));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  std::string shell = t.Format("#{pane_pid}");
  std::string child = RunCapture({"pgrep", "-P", shell});
  // atoi gives 0 when pgrep finds nothing. The assertion below must stop the test then, because
  // kill with pid 0 would signal the test's own process group.
  int pid = std::atoi(child.c_str());
  ASSERT_GT(pid, 0) << "no program under " << shell;
  // SIGTSTP can be caught, unlike SIGSTOP, which leaves the program a chance to restore the
  // terminal before it stops.
  kill(pid, SIGTSTP);
  EXPECT_TRUE(WaitForFormat(t, "#{alternate_on}", "0")) << "stopped: the normal screen is back";
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
  kill(pid, SIGCONT);
  EXPECT_TRUE(WaitForFormat(t, "#{alternate_on}", "1"));
  EXPECT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << "continued: the screen is sent again\n" << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

TEST(Terminal, CtrlCEndsTheProgramOnlyWithOptionC) {
  {
    // The inner block destroys this session before the second one starts.
    TmuxSession t(Command("-M"));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
    t.SendKeys("C-c");
    // An absence can't be waited for, so the program gets half a second in which it could have
    // ended.
    usleep(500000);
    EXPECT_EQ(t.Screen().find("EXITED="), std::string::npos) << "without C, Ctrl-C is a key\n" << t.Screen();
  }
  TmuxSession t(Command("-MC"));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("C-c");
  // 130 is 128 + 2, the shell's status for a process ended by SIGINT.
  ASSERT_TRUE(t.WaitFor("EXITED=130", 15000)) << "ended as by an interrupt\n" << t.Screen();
  EXPECT_TRUE(t.WaitFor("\nicanon\n")) << "the terminal is restored\n" << t.Screen();
}

TEST(Terminal, TooSmallTerminalGetsAMessageThenTheScreen) {
  TmuxSession t(Command("-M"), 60, 20);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("at least 80 x 25")) << t.Screen();
  EXPECT_NE(t.Screen().find("This one is 60 x 20"), std::string::npos) << t.Screen();
  t.SendKeys("x");  // typed blind: thrown away, so the sign-on still waits
  // Gives the key time to arrive while the terminal is still too small; resizing sooner could let
  // the sign-on receive it.
  usleep(300000);
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  // The wait above succeeds at the first sight of the sign-on, so this pause lets a key that
  // slipped through take effect before the second look.
  usleep(300000);
  EXPECT_NE(t.Screen().find("Q  U  A  V  E  R  L  Y"), std::string::npos) << "the key did not end the sign-on\n"
                                                                            << t.Screen();
  t.SendKeys("Escape");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
