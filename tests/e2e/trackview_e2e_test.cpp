// The real program in tmux: the Track view after start-up, the File menu by
// key and by mouse, moving, naming and selecting a track, and File / Quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

// The row of the pane that holds text, or "".
std::string RowWith(TmuxSession& t, const std::string& text) {
  for (const std::string& row : t.Capture())
    if (row.find(text) != std::string::npos) return row;
  return "";
}

TEST(TrackViewE2e, StartMoveNameSelectAndQuit) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  TmuxSession t(ProgramCommand(dir.path()));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name            Name2           Stat Loop Key+ Vel+ Offset Pt Ch Events", 15000))
      << t.Screen();

  // The header on row 1 and tracks 1 to 16 on rows 2 to 17.
  std::vector<std::string> rows = t.Capture();
  ASSERT_GE(rows.size(), 18u);
  EXPECT_NE(rows[0].find("File  Realtime  Mark  Goto  Edit  Track  View  Settings"), std::string::npos);
  for (int i = 0; i < 16; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "%3d ---", i + 1);
    EXPECT_NE(rows[static_cast<size_t>(2 + i)].find(num), std::string::npos) << "row " << 2 + i << ": " << rows[2 + i];
  }
  EXPECT_NE(rows[2].find("\u2192  1"), std::string::npos) << rows[2];

  // File by Alt-F and by a click on its title.
  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("Escape");
  ASSERT_TRUE(t.WaitFor("  1 ---------------")) << t.Screen();
  EXPECT_EQ(RowWith(t, "Save As..."), "");
  t.SendLiteral("\x1b[<0;4;1M");  // left press on "File"
  ASSERT_TRUE(t.WaitFor("Save As...")) << t.Screen();
  t.SendLiteral("\x1b[<0;4;1m");  // released on the title: nothing chosen
  ASSERT_TRUE(t.WaitFor("  1 ---------------")) << t.Screen();

  // Down twice, right to Name, Enter, type, Enter: track 3 is named.
  t.SendKeys("Down");
  t.SendKeys("Down");
  t.SendKeys("Right");
  t.SendKeys("Enter");
  t.SendLiteral("Bass");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("  3 Bass            ---------------")) << t.Screen();
  EXPECT_NE(RowWith(t, "  3 Bass").find("\u2192"), std::string::npos);

  // "," selects it: the selection marks replace the cursor arrows.
  t.SendLiteral(",");
  ASSERT_TRUE(t.WaitFor("\u25ba  3 Bass")) << t.Screen();
  EXPECT_NE(RowWith(t, "  3 Bass").find("\u25c4"), std::string::npos);

  // File / Quit: the work changed, so the save question comes; No ends it.
  ASSERT_TRUE(QuitDiscardingChanges(t)) << t.Screen();
}

TEST(TrackViewE2e, AWorkFileNamedOnTheCommandLineIsLoadedAtTheEnd) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  TmuxSession t(ProgramCommand(dir.path(), "SONG"));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("x");
  // There is no SONG.WRK: the load reports it over the opened Track view.
  ASSERT_TRUE(t.WaitFor("Cannot open file", 15000)) << t.Screen();
  EXPECT_NE(t.Screen().find("SONG.WRK"), std::string::npos) << t.Screen();
  t.SendKeys("Enter");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
