#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "platform/progstate.h"
#include "song/heapmem.h"

namespace quav {
namespace {

std::vector<int> ran;

template <int N>
void Record(StartupContext&) {
  ran.push_back(N);
}

// Steps 1, 3 and 5 (path, options, heap) run as built; every other step is
// replaced by a recorder, so the test never takes over the terminal.
template <int... N>
void InstallRecorders(std::integer_sequence<int, N...>) {
  ((N + 1 == 1 || N + 1 == 3 || N + 1 == 5 ? 0 : SetStartupStep(N + 1, Record<N + 1>)), ...);
}

class StartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetStartupSteps();
    ResetProgramState();
    HeapShutdown();
    ran.clear();
  }
};

TEST_F(StartupTest, TableHoldsEveryStepInOrder) {
  const StartupStep* steps = StartupSteps();
  for (int i = 0; i < STARTUP_STEP_COUNT; ++i) {
    EXPECT_EQ(steps[i].number, i + 1);
    ASSERT_NE(steps[i].name, nullptr);
    EXPECT_GT(std::string(steps[i].name).size(), 5u);
  }
  EXPECT_NE(steps[0].run, nullptr);
  EXPECT_NE(steps[2].run, nullptr);
  EXPECT_NE(steps[4].run, nullptr);
  EXPECT_FALSE(SetStartupStep(0, Record<0>));
  EXPECT_FALSE(SetStartupStep(STARTUP_STEP_COUNT + 1, Record<0>));
}

TEST_F(StartupTest, RunsBuiltInStepsAndHooksInOrder) {
  std::vector<int> hooks;
  for (int n = 1; n <= STARTUP_STEP_COUNT; ++n) {
    if (n != 1 && n != 3 && n != 5) hooks.push_back(n);
  }
  InstallRecorders(std::make_integer_sequence<int, STARTUP_STEP_COUNT>());
  // Hook 4 sees the parsed options and the state set by step 3; hook 6 sees
  // the heap of step 5.
  SetStartupStep(4, [](StartupContext& ctx) {
    EXPECT_TRUE(ctx.options.no_macro_file);
    EXPECT_TRUE(option_r);
    EXPECT_EQ(heap_reserve, 20);
    ran.push_back(4);
  });
  SetStartupStep(6, [](StartupContext&) {
    EXPECT_NE(AllocHandle(100), NULL_HANDLE);
    ran.push_back(6);
  });
  const char* argv[] = {"/opt/quav/quaverly", "-RXH20", "song.wrk"};
  StartupContext ctx;
  ctx.argc = 3;
  ctx.argv = argv;
  RunStartup(ctx);

  EXPECT_EQ(ran, hooks);
  EXPECT_EQ(program_path, "/opt/quav/quaverly");
  EXPECT_EQ(ctx.options.work_file, "song.wrk");
  EXPECT_TRUE(option_r);
  EXPECT_FALSE(option_o);
}

}  // namespace
}  // namespace quav
