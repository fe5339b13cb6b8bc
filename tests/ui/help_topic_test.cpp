/*
 * Drives the topic stack through its whole range, from empty to full and back: the default topic
 * when empty, a name cut to 31 characters, and a refused push that reports through the hook and
 * changes nothing.
 */
#include "ui/help_topic.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/report.h"

namespace quav {
namespace {

std::string g_report;

TEST(HelpTopicStack, PushPopAndLimits) {
  EXPECT_STREQ(CurrentHelpTopic(), "HELP USING HELP!");
  EXPECT_EQ(PopHelpTopic(), 0) << "popping an empty stack";
  EXPECT_STREQ(CurrentHelpTopic(), "HELP USING HELP!");
  EXPECT_EQ(PushHelpTopic("TRACK VIEW"), 1);
  EXPECT_EQ(PushHelpTopic("A TOPIC NAME LONGER THAN THIRTY-ONE CHARACTERS"), 1);
  EXPECT_STREQ(CurrentHelpTopic(), "A TOPIC NAME LONGER THAN THIRTY");
  EXPECT_EQ(PopHelpTopic(), 1);
  EXPECT_STREQ(CurrentHelpTopic(), "TRACK VIEW");
  // Starts at 1 because TRACK VIEW already holds one place, so the loop fills the stack exactly.
  for (int i = 1; i < HELP_TOPIC_DEPTH; ++i) ASSERT_EQ(PushHelpTopic("DIALOG BOXES"), 1);
  SetInternalErrorHook([](const char* module, int, const char* message) {
    g_report = std::string(module) + ": " + message;
  });
  EXPECT_EQ(PushHelpTopic("ONE TOO MANY"), 0);
  SetInternalErrorHook(nullptr);
  EXPECT_EQ(g_report, "help: Topic stack full");
  EXPECT_STREQ(CurrentHelpTopic(), "DIALOG BOXES") << "nothing was pushed";
  while (PopHelpTopic()) {
  }
  EXPECT_EQ(HelpTopicDepth(), 0);
}

}  // namespace
}  // namespace quav
