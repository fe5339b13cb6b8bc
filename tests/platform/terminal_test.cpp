/*
 * Checks how the Escape timeout is chosen and what the too-small message says.
 */
#include "platform/term/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace quav {
namespace {

TEST(Terminal, EscapeTimeoutSetting) {
  // A usable setting wins over ssh. Rejected ones ("abc", "5000", empty) fall back to 250, and an
  // empty ssh value counts as no ssh.
  struct {
    const char* setting;
    const char* ssh;
    uint32_t ms;
  } cases[] = {{nullptr, nullptr, 250}, {nullptr, "10.0.0.1 22 10.0.0.2 22", 500}, {"25", nullptr, 25},
               {"25", "x", 25}, {"abc", nullptr, 250}, {"5000", nullptr, 250}, {"", "", 250}};
  for (auto& c : cases) EXPECT_EQ(EscapeTimeoutFromEnv(c.setting, c.ssh), c.ms) << (c.setting ? c.setting : "-");
}

TEST(Terminal, TooSmallMessageNamesBothSizes) {
  char msg[200];
  TooSmallMessage(60, 20, msg, sizeof msg);
  std::string s = msg;
  EXPECT_NE(s.find("at least 80 x 25"), std::string::npos) << s;
  EXPECT_NE(s.find("60 x 20"), std::string::npos) << s;
}

}  // namespace
}  // namespace quav
