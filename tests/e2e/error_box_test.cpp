// The real program in tmux shows an ERROR box (the QUAV_SHOW_ERROR
// diagnostic of start-up) and goes on when a key dismisses it.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace quav::e2e {
namespace {

TEST(ErrorBox, ShownAndDismissedWithAKey) {
  const std::string bin = std::string(QUAV_BIN_DIR) + "/quaverly";
  TmuxSession t("sh -c 'QUAV_SHOW_ERROR=\"Disk full|Cannot save file\" " + bin +
                " -M; echo EXITED=$?; sleep 30'");
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(t.WaitFor("Q  U  A  V  E  R  L  Y")) << t.Screen();
  t.SendKeys("x");  // past the first sign-on screen
  ASSERT_TRUE(t.WaitFor("< Press a key or mouse button to continue >")) << t.Screen();
  const std::string screen = t.Screen();
  EXPECT_NE(screen.find("ERROR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Disk full"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cannot save file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╔════"), std::string::npos) << screen;
  EXPECT_FALSE(t.WaitFor("EXITED=", 700)) << "start-up waits for the key\n" << t.Screen();
  t.SendKeys("Space");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
  EXPECT_EQ(t.Screen().find("Press a key or mouse button"), std::string::npos);
}

}  // namespace
}  // namespace quav::e2e
