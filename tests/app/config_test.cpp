/*
 * Exercises the configuration from built-in defaults through encoding, file writing and reading to
 * the screen colours and switch box. Each test works on the global config, with a temporary
 * directory, a fake environment and a captured console around it. Most set config to Sample, write
 * or damage its encoded image, and check what a read brings back over the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/config.h"
#include "app/support_file.h"
#include "app/switchbox_config.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/environment.h"
#include "platform/switchbox.h"
#include "platform/temp_dir.h"

namespace quav {
namespace {

// The config, the support file cache and the installed fakes are global, so they are reset on both
// sides of each test to keep one test from affecting the next.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(disk.ok());
    InstallEnvironment(&env);
    InstallConsole(&console);
    ClearSupportFileCache();
    config = DefaultConfig();
  }
  void TearDown() override {
    // The fakes are members of the fixture, so they are uninstalled here, while they still exist.
    InstallEnvironment(nullptr);
    InstallConsole(nullptr);
    ClearSupportFileCache();
    config = DefaultConfig();
  }
  // Differs from the defaults in every kind of field, so a value that was not read shows up. The
  // selectors, for example, run 3, 2, 1, 0 instead of 0, 1, 2, 3.
  static Config Sample() {
    Config c = DefaultConfig();
    c.mpu_port = 0x300;
    c.mpu_irq = 5;
    std::strcpy(c.default_dir, "/home/music/songs");
    c.screen_colors[COLORS_VIEW] = {14, 3, 1};
    c.screen_colors[COLORS_HELP] = {0, 15, 7};
    for (int i = 0; i < CONFIG_SWITCH_SELECTORS; ++i) c.switch_selectors[i] = static_cast<uint8_t>(3 - i);
    return c;
  }
  static std::string Image(const Config& c) {
    uint8_t bytes[CONFIG_FILE_BYTES];
    EncodeConfig(c, bytes);
    // The explicit length keeps zero bytes, which would otherwise end the string early.
    return std::string(reinterpret_cast<char*>(bytes), CONFIG_FILE_BYTES);
  }
  // Comparing encoded images covers all the fields the file holds in one check.
  static void ExpectSame(const Config& a, const Config& b) {
    EXPECT_EQ(Image(a), Image(b));
  }

  TempDir disk;
  FakeEnvironment env;
  CaptureConsole console;
};

TEST_F(ConfigTest, DefaultsAreTheBuiltInInstallation) {
  Config c = DefaultConfig();
  EXPECT_EQ(c.mpu_port, 0x330);
  EXPECT_EQ(c.mpu_irq, 2);
  EXPECT_STREQ(c.default_dir, "");
  const ColorSet expect[CONFIG_COLOR_SETS] = {{9, 7, 0}, {9, 7, 0}, {15, 7, 0}, {0, 0, 7},
                                                  {0, 0, 3}, {9, 7, 0}, {0, 0, 4}, {9, 7, 0}};
  for (int i = 0; i < CONFIG_COLOR_SETS; ++i) {
    EXPECT_EQ(c.screen_colors[i].hot, expect[i].hot) << i;
    EXPECT_EQ(c.screen_colors[i].fg, expect[i].fg) << i;
    EXPECT_EQ(c.screen_colors[i].bg, expect[i].bg) << i;
  }
  for (int i = 0; i < CONFIG_SWITCH_SELECTORS; ++i) EXPECT_EQ(c.switch_selectors[i], i);
  EXPECT_STREQ(ConfigColorSetName(COLORS_VIEW), "Track/Event Views");
}

// Setting config alone does not change the colours in use; ApplyConfigColors copies them, and must
// be called again after config goes back to the defaults.
TEST_F(ConfigTest, ColoursReadReachTheWindowsTable) {
  config = Sample();
  ApplyConfigColors();
  EXPECT_EQ(screen_colors[COLORS_VIEW].hot, 14);
  EXPECT_EQ(screen_colors[COLORS_VIEW].bg, 1);
  config = DefaultConfig();
  ApplyConfigColors();
  EXPECT_EQ(screen_colors[COLORS_VIEW].hot, 15);
}

TEST_F(ConfigTest, FileLayoutIsLittleEndianInFieldOrder) {
  std::string img = Image(Sample());
  // Two bytes of port, one of IRQ, 66 of directory, eight colour sets of three bytes and four
  // selectors: 2 + 1 + 66 + 24 + 4 = 97.
  ASSERT_EQ(img.size(), 97u);
  EXPECT_EQ(img.substr(0, 3), std::string("\x00\x03\x05", 3));
  EXPECT_EQ(img.substr(3, 18), std::string("/home/music/songs\0", 18));
  EXPECT_EQ(img[68], '\0');
  // Colour sets start at byte 69, so offset 6 is the third set, the one for the views, stored as
  // hot, fg, bg.
  EXPECT_EQ(img.substr(69 + 6, 3), std::string("\x0e\x03\x01", 3));
  EXPECT_EQ(img.substr(93), std::string("\x03\x02\x01\x00", 4));
}

TEST_F(ConfigTest, WriteThenReadGivesTheSameSettings) {
  config = Sample();
  ASSERT_EQ(WriteConfig(), 1);
  // Back to the defaults, so that the sample values can only come from the file.
  config = DefaultConfig();
  ClearSupportFileCache();
  ASSERT_EQ(ReadConfig(), CONFIG_READ);
  ExpectSame(config, Sample());
  EXPECT_EQ(console.out, "");
}

// The file lies in the directory QUAV names, not in the current one. Writing must replace it
// there, keep its lower-case name and create no second file in the current directory.
TEST_F(ConfigTest, WriteReplacesTheFileTheSearchFinds) {
  ASSERT_TRUE(disk.MakeDir("etc"));
  ASSERT_TRUE(disk.MakeDir("work"));
  ASSERT_TRUE(disk.WriteFile("etc/quaverly.ini", Image(DefaultConfig())));
  env.Set("QUAV", disk.Path("etc"));
  ASSERT_EQ(DosChangeDir(disk.Path("work").c_str()), 1);
  config = Sample();
  ASSERT_EQ(WriteConfig(), 1);
  EXPECT_FALSE(DosExists(disk.Path("work/QUAVERLY.INI").c_str()));
  EXPECT_EQ(DosResolveCase(disk.Path("etc/QUAVERLY.INI").c_str()), disk.Path("etc/quaverly.ini"));
  config = DefaultConfig();
  ASSERT_EQ(ReadConfig(), CONFIG_READ);
  ExpectSame(config, Sample());
}

TEST_F(ConfigTest, MissingFileKeepsDefaultsSilently) {
  EXPECT_EQ(ReadConfig(), CONFIG_MISSING);
  ExpectSame(config, DefaultConfig());
  EXPECT_EQ(console.out, "");
}

TEST_F(ConfigTest, ShortFileKeepsWholeFieldsReadAndReports) {
  // Cuts inside each field: the fields before the cut come from the file.
  const std::string full = Image(Sample());
  struct Cut {
    size_t bytes;
    bool port, irq, dir, colors;
  };
  // A field cut part way counts as missing: one byte is half a port, 40 ends inside the directory,
  // 70 is one byte into the colours, and 95 has just two of the four selectors.
  const Cut cuts[] = {
      {0, false, false, false, false}, {1, false, false, false, false}, {2, true, false, false, false},
      {40, true, true, false, false},  {70, true, true, true, false},   {95, true, true, true, true},
  };
  int waits = 0;
  // The callback is a lambda without captures, so it reaches the local counter through a static
  // pointer.
  static int* wait_count;
  wait_count = &waits;
  for (const Cut& cut : cuts) {
    ASSERT_TRUE(disk.WriteFile("QUAVERLY.INI", full.substr(0, cut.bytes)));
    config = DefaultConfig();
    console.out.clear();
    EXPECT_EQ(ReadConfig([] { ++*wait_count; }), CONFIG_SHORT) << cut.bytes;
    EXPECT_EQ(console.out, "Error reading QUAVERLY.INI.  Press a key...\a");
    EXPECT_EQ(config.mpu_port, cut.port ? 0x300 : 0x330) << cut.bytes;
    EXPECT_EQ(config.mpu_irq, cut.irq ? 5 : 2) << cut.bytes;
    EXPECT_STREQ(config.default_dir, cut.dir ? "/home/music/songs" : "") << cut.bytes;
    EXPECT_EQ(config.screen_colors[COLORS_VIEW].hot, cut.colors ? 14 : 15) << cut.bytes;
    // The file's first selector is 3, yet even the 95-byte cut leaves the default 0, since the
    // selectors are incomplete.
    EXPECT_EQ(config.switch_selectors[0], 0) << cut.bytes;
  }
  // One wait for each of the six cuts.
  EXPECT_EQ(waits, 6);
}

// Each bad value is replaced on its own and decoding still succeeds: selector 0 falls back to 0
// while selector 1 keeps the file's 2. The directory, 66 letters without an end, is cut to 65 to
// make room for its NUL.
TEST_F(ConfigTest, DamagedValuesFallBackToTheirDefaults) {
  std::string img = Image(Sample());
  img[0] = 0;
  img[1] = 0;                   // port 0
  img[2] = 9;                   // IRQ above 7
  for (int i = 3; i < 69; ++i) img[i] = 'A';  // directory without its NUL
  img[69] = 16;                 // highlighted foreground above 15
  img[71] = 8;                  // background above 7
  img[93] = 4;                  // selector above 3
  Config c = DefaultConfig();
  ASSERT_EQ(DecodeConfig(reinterpret_cast<const uint8_t*>(img.data()), img.size(), &c), 1);
  EXPECT_EQ(c.mpu_port, 0x330);
  EXPECT_EQ(c.mpu_irq, 2);
  EXPECT_EQ(std::strlen(c.default_dir), 65u);
  EXPECT_EQ(c.screen_colors[0].hot, 9);
  EXPECT_EQ(c.screen_colors[0].fg, 7);
  EXPECT_EQ(c.screen_colors[0].bg, 0);
  EXPECT_EQ(c.switch_selectors[0], 0);
  EXPECT_EQ(c.switch_selectors[1], 2);
}

// The new contents go to a ".new" file first. When that cannot be made, WriteConfig returns 0
// without calling the callback.
TEST_F(ConfigTest, WriteThatCannotCreateIsSilentAndLeavesNoFile) {
  ASSERT_TRUE(disk.MakeDir("QUAVERLY.INI.new"));  // the file beside cannot be made
  config = Sample();
  bool reported = false;
  static bool* flag;
  flag = &reported;
  EXPECT_EQ(WriteConfig([] { *flag = true; }), 0);
  EXPECT_FALSE(reported);
  EXPECT_FALSE(DosExists(disk.Path("QUAVERLY.INI").c_str()));
}

// Here the ".new" file can be made but not renamed over a directory. The callback runs once and
// the ".new" file is removed.
TEST_F(ConfigTest, WriteThatCannotCompleteIsReportedAndLeavesNothingBeside) {
  // A directory in the way of the final rename.
  ASSERT_TRUE(disk.MakeDir("QUAVERLY.INI"));
  static int reports;
  // A static keeps its value if the test is run again in the same process, so it is cleared here.
  reports = 0;
  EXPECT_EQ(WriteConfig([] { ++reports; }), 0);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(DosExists(disk.Path("QUAVERLY.INI.new").c_str()));
}

TEST_F(ConfigTest, SwitchBoxSelectorsSavedToTheFileAreSentAtTheNextStart) {
  // Selectors count from zero, so outputs 2, 1, 4, 3 are stored as 1, 0, 3, 2.
  const uint8_t shown_2143[SWITCH_PORTS] = {1, 0, 3, 2};
  ASSERT_TRUE(SaveSwitchSelectors(shown_2143));
  config = DefaultConfig();
  ClearSupportFileCache();
  ASSERT_EQ(ReadConfig(), CONFIG_READ);
  ResetSwitchBox();
  StartSwitchBox();
  EXPECT_EQ(std::string(switch_selectors, switch_selectors + SWITCH_PORTS), std::string("\1\0\3\2", 4));
  // 0xB1 is 10 11 00 01 in binary: selectors 2, 3, 0, 1, two bits each, with the first port in the
  // lowest bits.
  EXPECT_EQ(SwitchBoxLastByte(), 0xB1);
  // TearDown does not touch switch_selectors, so the test puts the straight-through order back
  // itself.
  for (int i = 0; i < SWITCH_PORTS; ++i) switch_selectors[i] = static_cast<uint8_t>(i);
  ResetSwitchBox();
}

}  // namespace
}  // namespace quav
