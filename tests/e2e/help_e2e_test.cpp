// The real program in tmux: F1 help in the Track view with its pages and a
// related topic, and View / Comments typed, saved and read back.
#include <gtest/gtest.h>

#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

constexpr const char* TRACK_HEADER = " Num Name            Name2           Stat Loop Key+ Vel+ Offset Pt Ch Events";

bool StartToTrackView(TmuxSession& t) {
  return t.started() && PastSignOn(t) && t.WaitFor(TRACK_HEADER);
}

TEST(HelpE2e, F1InTheTrackViewPagesToARelatedTopic) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  TmuxSession t(ProgramCommand(dir.path()));
  ASSERT_TRUE(StartToTrackView(t)) << t.Screen();

  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitFor("The Track view (F6) lists the 256 tracks")) << t.Screen();
  EXPECT_NE(t.Screen().find("\u2550 TRACK VIEW \u2550"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find(" Press a key to continue, or <Escape> to quit help "), std::string::npos);
  t.SendKeys("PageDown");
  ASSERT_TRUE(t.WaitFor(" TRACK VIEW (Continued) ")) << t.Screen();
  ASSERT_TRUE(t.WaitFor(" Press a key to see related topics, or <Escape> to quit ")) << t.Screen();
  t.SendKeys("PageDown");
  ASSERT_TRUE(t.WaitFor("Pick a related topic:")) << t.Screen();
  EXPECT_NE(t.Screen().find("HELP USING HELP!"), std::string::npos) << t.Screen();
  t.SendKeys("Down");  // from TRACK to EVENT VIEW
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("The Event view (Ctrl-F6) lists")) << t.Screen();
  EXPECT_NE(t.Screen().find("\u2550 EVENT VIEW \u2550"), std::string::npos) << t.Screen();

  // Escape leaves help: the Track view is back as it was.
  t.SendKeys("Escape");
  ASSERT_TRUE(t.WaitFor("  1 ---------------")) << t.Screen();
  EXPECT_EQ(t.Screen().find("Event view"), std::string::npos) << t.Screen();
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

TEST(HelpE2e, CommentsAreTypedSavedAndKeptInTheWorkFile) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  const std::string song = dir.path() + "/SONG.WRK";
  ASSERT_TRUE(WriteTwoNoteSong(dir.path() + "/two.mid", song));
  TmuxSession t(SongCommand(dir.path()));
  ASSERT_TRUE(StartToTrackView(t)) << t.Screen();

  bool menu = false;
  for (int i = 0; i < 10 && !menu; ++i) {
    t.SendKeys("M-v");
    menu = t.WaitFor("Comments...", 1000);
  }
  ASSERT_TRUE(menu) << t.Screen();
  t.SendKeys("c");
  ASSERT_TRUE(t.WaitFor("NOTEPAD: Comments")) << t.Screen();
  // The type-ahead holds 16 keys: type in short bursts.
  t.SendLiteral("Bass on ");
  ASSERT_TRUE(t.WaitFor("Bass on")) << t.Screen();
  t.SendLiteral("channel 2");
  ASSERT_TRUE(t.WaitFor("Bass on channel 2")) << t.Screen();
  t.SendKeys("Enter");
  t.SendLiteral("Drums on 10");
  t.SendKeys("F10");
  ASSERT_TRUE(t.WaitFor(TRACK_HEADER)) << t.Screen();

  // File / Save, then Quit: no save question, so the save went through.
  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("s");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();

  const std::string info = Quavtool({"info", song});
  EXPECT_NE(info.find("Comments: 31 bytes\n  Bass on channel 2\n  Drums on 10\n"), std::string::npos) << info;
}

}  // namespace
}  // namespace quav::e2e
