// The real program in tmux: Edit / Interpolate on a track's velocities, the
// result saved and read back with quavtool, then Edit / Undo and a second
// save that holds the old velocities again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

// Polls quavtool's dump of the work file until it holds text.
bool WaitDump(const std::string& wrk, const std::string& text, std::string* last) {
  for (int waited = 0; waited < 10000; waited += 100) {
    *last = RunCapture({std::string(QUAV_BIN_DIR) + "/quavtool", "dump", wrk});
    if (last->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void Save(TmuxSession& t) {
  t.SendKeys("M-f");
  ASSERT_TRUE(t.WaitFor("Save As...")) << t.Screen();
  t.SendKeys("s");
}

TEST(InterpolateE2e, VelocitiesChangedSavedAndUndone) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  const std::string wrk = dir.path() + "/SONG.WRK";
  ASSERT_TRUE(WriteTwoNoteSong(dir.path() + "/IN.MID", wrk));
  const std::string bin = QUAV_BIN_DIR;

  TmuxSession t("sh -c 'cd " + dir.path() + " && " + bin + "/quaverly SONG.WRK; echo EXITED=$?; sleep 30'");
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name", 15000)) << t.Screen();

  // The region: the whole song.
  t.SendKeys("M-m");
  ASSERT_TRUE(t.WaitFor("Region memory")) << t.Screen();
  t.SendKeys("s");
  t.SendKeys("M-m");
  ASSERT_TRUE(t.WaitFor("Region memory")) << t.Screen();
  t.SendKeys("e");

  // Edit / Interpolate: every event, velocities onto 50-50.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Interpolate")) << t.Screen();
  t.SendKeys("i");
  ASSERT_TRUE(t.WaitFor("Enter search criteria...then hit <Return> for replacement box.")) << t.Screen();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Use range fields only for replacements...<Esc> returns to search box.")) << t.Screen();
  for (int i = 0; i < 5; ++i) t.SendKeys("Tab");
  t.SendLiteral("50");
  t.SendKeys("Tab");
  t.SendLiteral("50");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  Save(t);
  std::string dump;
  EXPECT_TRUE(WaitDump(wrk, "key  62 vel  50", &dump)) << dump;
  EXPECT_NE(dump.find("key  60 vel  50"), std::string::npos) << dump;

  // Edit / Undo names the operation, and brings the old velocities back.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Undo 'Interpolate'")) << t.Screen();
  t.SendKeys("u");
  Save(t);
  EXPECT_TRUE(WaitDump(wrk, "key  62 vel 100", &dump)) << dump;
  EXPECT_NE(dump.find("key  60 vel 100"), std::string::npos) << dump;

  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
