// The real program in tmux: a tempo change through the Tempo Map window, a
// meter change through the Meter Map window and a region stored in Region
// memory, then File / Save; quavtool's info on the saved work file shows all
// three.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"
#include "two_note_song.h"

namespace quav::e2e {
namespace {

using MapWindowsE2e = TwoNoteSongE2e;

TEST_F(MapWindowsE2e, TempoMeterAndRegionSurviveASave) {
  TmuxSession& t = session();

  // View / Tempo Map, Add: tempo 130 from beat 2 of measure 1, between the
  // song's two notes.
  bool open = false;
  for (int i = 0; i < 10 && !open; ++i) {
    t.SendKeys("M-v");
    open = t.WaitFor("Tempo Map", 1000);
  }
  ASSERT_TRUE(open) << t.Screen();
  t.SendKeys("p");
  ASSERT_TRUE(t.WaitFor("Time            Tempo")) << t.Screen();
  t.SendKeys("a");
  ASSERT_TRUE(t.WaitFor("Add new change")) << t.Screen();
  t.SendLiteral("1.2");
  t.SendKeys("Tab");
  t.SendLiteral("130");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("    1:02:000    130")) << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  // View / Meter Map, Add: 3/4 from measure 5.
  t.SendKeys("M-v");
  ASSERT_TRUE(t.WaitFor("Meter Map")) << t.Screen();
  t.SendKeys("r");
  ASSERT_TRUE(t.WaitFor("Meas. Meter")) << t.Screen();
  t.SendKeys("a");
  ASSERT_TRUE(t.WaitFor("Add meter change")) << t.Screen();
  t.SendLiteral("5");
  t.SendKeys("Tab");
  t.SendLiteral("3");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("    5  3/4")) << t.Screen();
  t.SendKeys("x");  // Now is left at measure 5, tick 1920
  ASSERT_TRUE(t.WaitFor("5:01:000\u25c4Now")) << t.Screen();

  // Thru at Now (F10), track 1 selected, then Region memory: entry 0
  // memorised and named.
  t.SendKeys("F10");
  ASSERT_TRUE(t.WaitFor("5:01:000\u25c4Thru")) << t.Screen();
  t.SendLiteral(",");
  t.SendKeys("S-F5");
  ASSERT_TRUE(t.WaitFor("Num From         Thru")) << t.Screen();
  t.SendKeys("m");
  t.SendKeys("n");
  t.SendLiteral("Intro");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Intro")) << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  // File / Save, File / Quit.
  ASSERT_TRUE(SaveThenQuit(t, " SONG ")) << t.Screen();

  const std::string info = Quavtool({"info", dir.path() + "/SONG.WRK"});
  EXPECT_NE(info.find("Tempo map: 2 entries\n"
                      "  tick        0      1:01:000  tempo 120\n"
                      "  tick      120      1:02:000  tempo 130\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Meter map: 2 entries\n"
                      "  measure     1  tick        0  4/4\n"
                      "  measure     5  tick     1920  3/4\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("  0 Intro"), std::string::npos) << info;
  EXPECT_NE(info.find("from 0 thru 1920, 1 tracks"), std::string::npos) << info;

  // Played: the second note starts at 120 ticks of tempo 120 (500000 us) and
  // ends 120 ticks of tempo 130 later (461538 us).
  const std::string played = Quavtool({"render", dir.path() + "/SONG.WRK", "--no-clock"});
  EXPECT_NE(played.find("\n120 500000 90 3E 64\n"), std::string::npos) << played;
  EXPECT_NE(played.find("\n240 961538 "), std::string::npos) << played;
}

}  // namespace
}  // namespace quav::e2e
