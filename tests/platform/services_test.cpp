#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/environment.h"

namespace quav {
namespace {

TEST(Environment, AbsentSetClearAndDosStyleAssignments) {
  FakeEnvironment fake({{"QUAV", "/opt/q"}, {"EMPTY", ""}});
  InstallEnvironment(&fake);
  EXPECT_EQ(EnvGet("QUAV"), "/opt/q");
  EXPECT_EQ(EnvGet("EMPTY"), "");  // set but empty is not absent
  EXPECT_EQ(EnvGet("PROMPT"), std::nullopt);
  EXPECT_TRUE(EnvPut("PROMPT=Enter 'EXIT' to return$_$n$g"));
  EXPECT_EQ(EnvGet("PROMPT"), "Enter 'EXIT' to return$_$n$g");
  // Nothing after the equals sign removes the variable, whereas the fake's own EMPTY entry stays
  // present.
  EXPECT_TRUE(EnvPut("PROMPT="));
  EXPECT_EQ(EnvGet("PROMPT"), std::nullopt);
  // Refused here: an empty name, an assignment without an equals sign, and a name containing one.
  EXPECT_FALSE(EnvPut("=x"));
  EXPECT_FALSE(EnvPut("NOEQUALS"));
  EXPECT_FALSE(EnvSet("A=B", "c"));
  EXPECT_TRUE(EnvClear("QUAV"));
  EXPECT_EQ(EnvGet("QUAV"), std::nullopt);
  InstallEnvironment(nullptr);
}

TEST(Environment, ProcessEnvironmentRoundTrip) {
  const std::string name = "QUAV_TEST_VAR_" + std::to_string(getpid());
  EXPECT_EQ(EnvGet(name), std::nullopt);
  EXPECT_TRUE(EnvSet(name, "a=b c"));
  EXPECT_EQ(EnvGet(name), "a=b c");
  EXPECT_TRUE(EnvClear(name));
  EXPECT_EQ(EnvGet(name), std::nullopt);
}

TEST(Console, StreamsStaySeparate) {
  CaptureConsole capture;
  InstallConsole(&capture);
  ConsoleOut("Not enough memory\n");
  ConsolePrintf(ConsoleStream::Err, "Unknown option: %c\a\n", 'q');
  ConsoleWrite(ConsoleStream::Out, "ab\0c", 4);
  InstallConsole(nullptr);
  // The length is explicit because of the embedded NUL: 18 bytes of message plus 4 make 22.
  EXPECT_EQ(capture.out, std::string("Not enough memory\nab\0c", 22));
  EXPECT_EQ(capture.err, "Unknown option: q\a\n");
}

}  // namespace
}  // namespace quav
