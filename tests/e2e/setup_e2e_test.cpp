// The real program in tmux: `quaverly -S` shows the setup screen; one
// area's background colour is changed and saved, the program starts with
// it, and File / Shell leaves to the user's shell and comes back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

TEST(SetupE2e, SetupScreenSavesAColourAndTheShellComesBack) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  TmuxSession t(ProgramCommand(dir.path(), "-S", "SHELL=/bin/sh"));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Quaverly Release 2 Configuration Setup")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("Press the number of your choice:")) << t.Screen();

  // The menu bar's background, from black up to blue.
  t.SendKeys("1");
  ASSERT_TRUE(t.WaitFor("<< SCREEN COLORS >>")) << t.Screen();
  t.SendKeys("Up");  // from the set's line round to the background's
  t.SendLiteral("+");
  ASSERT_TRUE(t.WaitFor("Background: Blue")) << t.Screen();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Press the number of your choice:")) << t.Screen();
  t.SendKeys("5");
  ASSERT_TRUE(t.WaitFor("Sure you want to save changes (y/n)?")) << t.Screen();
  t.SendKeys("y");
  t.SendKeys("6");
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();

  std::ifstream in(dir.path() + "/QUAVERLY.INI", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string ini = bytes.str();
  ASSERT_EQ(ini.size(), 97u);
  EXPECT_EQ(static_cast<int>(ini[69 + 2]), 1) << "the menus' background";

  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name", 15000)) << t.Screen();
  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("h");
  ASSERT_TRUE(t.WaitFor("Enter 'exit' at the shell prompt to return to Quaverly")) << t.Screen();
  t.SendLiteral("exit");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name", 15000)) << t.Screen();
  EXPECT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
