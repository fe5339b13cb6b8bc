// The real program in tmux: a work file of the first releases, with its
// comments file, loaded through File / Load and the file selector, saved
// with Save As as a current work file, which quavtool then reads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "files/release1_maker.h"
#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

TEST(Release1E2e, LoadAnOldFileAndSaveItAsACurrentOne) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  test::Release1File old;
  old.tempo = 96;
  old.tracks[0].name = "Old piano";
  old.tracks[1].name = "Old bass";
  old.events = {{0, 0, 0x90, 60, 100, 120}, {0, 1, 0x91, 36, 90, 480}, {480, 0, 0x90, 64, 100, 120}};
  ASSERT_EQ(dir.WriteFile("OLD.WRK", old.Build()), 1);
  ASSERT_EQ(dir.WriteFile("OLD.NOT", "From the first release\r\n"), 1);

  TmuxSession t(ProgramCommand(dir.path()));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOn(t)) << t.Screen();

  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("l");
  ASSERT_TRUE(t.WaitFor("OLD.WRK")) << t.Screen();
  t.SendLiteral("o");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Release 1.1 file loaded OK.")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("Old piano")) << t.Screen();
  EXPECT_NE(t.Screen().find("Old bass"), std::string::npos) << t.Screen();

  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("a");
  ASSERT_TRUE(t.WaitFor("File Name")) << t.Screen();
  t.SendKeys("C-u");
  t.SendLiteral("NEW");
  t.SendKeys("Enter");
  // The dialog closes and the status line names the new file.
  bool saved = false;
  for (int waited = 0; waited < 10000 && !saved; waited += 100) {
    const std::string screen = t.Screen();
    saved = screen.find("File Name") == std::string::npos && screen.find("NEW") != std::string::npos;
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(saved) << t.Screen();
  EXPECT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();

  const std::string info = Quavtool({"info", dir.path() + "/NEW.WRK"});
  EXPECT_NE(info.find("(work file)"), std::string::npos) << info;
  EXPECT_NE(info.find("Old piano"), std::string::npos) << info;
  EXPECT_NE(info.find("2 tracks in use, 3 events"), std::string::npos) << info;
  EXPECT_NE(info.find("tempo  96"), std::string::npos) << info;
  EXPECT_NE(info.find("Comments: 25 bytes"), std::string::npos) << info;
}

}  // namespace
}  // namespace quav::e2e
