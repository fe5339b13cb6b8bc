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

// A Standard MIDI File with two notes on one track.
const unsigned char TWO_NOTES[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x78,
    'M', 'T', 'r', 'k', 0, 0, 0, 0x14,
    0x00, 0x90, 0x3C, 0x64, 0x78, 0x80, 0x3C, 0x00,
    0x00, 0x90, 0x3E, 0x64, 0x78, 0x80, 0x3E, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
};

TEST(LoadE2e, LoadAWorkFileThroughTheSelector) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(dir.MakeDir("songs"), 1);
  const std::string mid = dir.path() + "/IN.MID";
  FILE* f = std::fopen(mid.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(TWO_NOTES, 1, sizeof TWO_NOTES, f), sizeof TWO_NOTES);
  std::fclose(f);
  const std::string bin = QUAV_BIN_DIR;
  ASSERT_EQ(std::system((bin + "/quavtool convert " + mid + " " + dir.path() + "/songs/TUNE.WRK").c_str()), 0);

  TmuxSession t("sh -c 'cd " + dir.path() + " && " + bin + "/quaverly; echo EXITED=$?; sleep 30'");
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("x");
  ASSERT_TRUE(t.WaitFor(" Num Name", 15000)) << t.Screen();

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
