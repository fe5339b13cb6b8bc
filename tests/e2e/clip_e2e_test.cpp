// The real program in tmux: two measures cut out of a two-track song with
// the hole deleted, pasted back later in the song, saved and read back with
// quavtool.
#include <gtest/gtest.h>

#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

// Type 1, 120 ticks per quarter (480 to the 4/4 measure): a quarter note on
// the first beat of each of four measures in each of two tracks.
bool WriteTwoTrackSong(const std::string& midi_path, const std::string& wrk_path) {
  static const unsigned char song[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 120,
      'M', 'T', 'r', 'k', 0, 0, 0, 0x27,
      0x00, 0x90, 60, 0x64, 0x3C, 0x80, 60, 0x00, 0x83, 0x24, 0x90, 62, 0x64, 0x3C, 0x80, 62, 0x00,
      0x83, 0x24, 0x90, 64, 0x64, 0x3C, 0x80, 64, 0x00, 0x83, 0x24, 0x90, 65, 0x64, 0x3C, 0x80, 65, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
      'M', 'T', 'r', 'k', 0, 0, 0, 0x27,
      0x00, 0x90, 48, 0x64, 0x3C, 0x80, 48, 0x00, 0x83, 0x24, 0x90, 50, 0x64, 0x3C, 0x80, 50, 0x00,
      0x83, 0x24, 0x90, 52, 0x64, 0x3C, 0x80, 52, 0x00, 0x83, 0x24, 0x90, 53, 0x64, 0x3C, 0x80, 53, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
  };
  return WriteSong(song, midi_path, wrk_path) &&
         Quavtool({"dump", wrk_path}).find("4:01:000 Note   ch 1  key  53") !=
         std::string::npos;
}

TEST(ClipE2e, TwoMeasuresCutWithTheHoleDeletedAndPastedLater) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  const std::string wrk = dir.path() + "/SONG.WRK";
  ASSERT_TRUE(WriteTwoTrackSong(dir.path() + "/IN.MID", wrk));
  TmuxSession t(SongCommand(dir.path()));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOnWithSong(t)) << t.Screen();
  t.SendKeys("C-a");  // both tracks selected

  // Edit / Cut of measures 2 and 3, the hole deleted.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Paste to One track")) << t.Screen();
  t.SendKeys("c");
  ASSERT_TRUE(t.WaitFor("Leave hole")) << t.Screen();
  t.SendKeys("Tab");
  t.SendLiteral("d");
  t.SendKeys("Tab");
  t.SendLiteral("2:1:0");
  t.SendKeys("Tab");
  t.SendLiteral("3:4:119");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  // Edit / Paste at 3:01:000.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Paste to One track")) << t.Screen();
  t.SendKeys("p");
  ASSERT_TRUE(t.WaitFor("Starting at time:")) << t.Screen();
  for (int i = 0; i < 3; ++i) t.SendKeys("Tab");
  t.SendLiteral("3:1:0");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  t.SendKeys("M-f");
  ASSERT_TRUE(t.WaitFor("Save As...")) << t.Screen();
  t.SendKeys("s");
  std::string dump;
  ASSERT_TRUE(WaitDump(wrk, "  2     1440     4:01:000 Note   ch 1  key  52", &dump)) << dump;
  // The hole is Thru - From = 959 ticks: the fourth measure's notes move to 481.
  EXPECT_EQ(dump,
            "track    ticks  meas:bt:tck kind   chan data\n"
            "  1        0     1:01:000 Note   ch 1  key  60 vel 100 dur 60\n"
            "  1      481     2:01:001 Note   ch 1  key  65 vel 100 dur 60\n"
            "  1      960     3:01:000 Note   ch 1  key  62 vel 100 dur 60\n"
            "  1     1440     4:01:000 Note   ch 1  key  64 vel 100 dur 60\n"
            "  2        0     1:01:000 Note   ch 1  key  48 vel 100 dur 60\n"
            "  2      481     2:01:001 Note   ch 1  key  53 vel 100 dur 60\n"
            "  2      960     3:01:000 Note   ch 1  key  50 vel 100 dur 60\n"
            "  2     1440     4:01:000 Note   ch 1  key  52 vel 100 dur 60\n");

  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
