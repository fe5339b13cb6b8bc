// The program's interface as the environment makes it: absent, or the
// real-time software MPU-401 with its MIDI Out in a capture file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "midi/mpu.h"
#include "platform/mpu401/system_mpu.h"

namespace quav {
namespace {

TEST(SystemMpu, AbsentAnswersNothing) {
  setenv("QUAV_MPU", "absent", 1);
  SetMpuPorts(&SystemMpu());
  MpuInstall(2, 0x330);
  EXPECT_FALSE(MpuDetect());
  EXPECT_FALSE(MpuCommand(0xD0, {0x90, 60, 100}));
  MpuRemove();
  SetMpuPorts(nullptr);
  unsetenv("QUAV_MPU");
}

TEST(SystemMpu, RealTimeInterfaceSendsToTheChosenEndpoint) {
  std::string path = "/tmp/quav-system-mpu-" + std::to_string(getpid()) + ".txt";
  setenv("QUAV_MIDI_OUT", ("file:" + path).c_str(), 1);
  setenv("QUAV_MIDI_IN", "none", 1);
  SetMpuPorts(&SystemMpu());
  MpuInstall(2, 0x330);
  ASSERT_TRUE(MpuDetect());
  EXPECT_TRUE(MpuCommand(0xD0, {0x90, 60, 100}));
  EXPECT_TRUE(MpuCommand(0xD0, {62, 90}));  // running status
  MpuRemove();
  SetMpuPorts(nullptr);
  CloseSystemMpu();
  unsetenv("QUAV_MIDI_OUT");
  unsetenv("QUAV_MIDI_IN");
  std::ifstream f(path);
  std::string a, b;
  std::getline(f, a);
  std::getline(f, b);
  std::remove(path.c_str());
  EXPECT_EQ(a.substr(a.find(' ')), " P1 90 3C 64");
  EXPECT_EQ(b.substr(b.find(' ')), " P1 90 3E 5A");
}

}  // namespace
}  // namespace quav
