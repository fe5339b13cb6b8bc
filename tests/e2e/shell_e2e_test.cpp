// The real program in tmux: File / Shell leaves to a real shell on the
// terminal's normal screen, and `exit` brings the program back.
#include <gtest/gtest.h>

#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

TEST(ShellE2e, FileShellLeavesToTheShellAndExitComesBack) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  TmuxSession t(ProgramCommand(dir.path(), "", "SHELL=/bin/sh"));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOn(t)) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");

  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("h");
  ASSERT_TRUE(t.WaitFor("Enter 'exit' at the shell prompt to return to Quaverly")) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  t.SendLiteral("echo \"hint: $QUAVERLY_SHELL\"");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("hint: Enter 'exit' to return to Quaverly")) << t.Screen();
  t.SendLiteral("exit");
  t.SendKeys("Enter");

  ASSERT_TRUE(t.WaitFor(" Num Name", 15000)) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  EXPECT_EQ(t.Screen().find("hint:"), std::string::npos) << t.Screen();
  EXPECT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
