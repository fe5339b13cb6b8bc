// The real program in tmux: a work file loaded through File / Load and the
// file selector, walking into the directory that holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

TEST(LoadE2e, LoadAWorkFileThroughTheSelector) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(dir.MakeDir("songs"), 1);
  ASSERT_TRUE(WriteTwoNoteSong(dir.path() + "/IN.MID", dir.path() + "/songs/TUNE.WRK"));

  TmuxSession t(ProgramCommand(dir.path()));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOn(t)) << t.Screen();

  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("l");
  ASSERT_TRUE(t.WaitFor(dir.path() + "/*.WRK;*.MID;*.MIDI")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("IN.MID")) << t.Screen();
  t.SendLiteral("s");
  t.SendKeys("Enter");  // into songs
  ASSERT_TRUE(t.WaitFor(dir.path() + "/songs/*.WRK")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("TUNE.WRK")) << t.Screen();
  t.SendLiteral("t");
  t.SendKeys("Enter");
  // The selector closes and the status line names the loaded file.
  bool loaded = false;
  for (int waited = 0; waited < 10000 && !loaded; waited += 100) {
    const std::string screen = t.Screen();
    loaded = screen.find("Cancel") == std::string::npos && screen.find("<NoName>") == std::string::npos &&
             screen.find("TUNE") != std::string::npos;
    if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(loaded) << t.Screen();
  EXPECT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
