#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/support_file.h"
#include "platform/environment.h"
#include "platform/progstate.h"
#include "platform/temp_dir.h"

namespace quav {
namespace {

// A disk with four candidate directories: the current one (the TempDir),
// one on QUAV, one on PATH and the program's own.
class SupportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(disk.ok());
    for (const char* d : {"quav1", "quav2", "bin", "prog"}) ASSERT_TRUE(disk.MakeDir(d));
    env = FakeEnvironment({{"QUAV", disk.Path("quav1") + ";" + disk.Path("quav2")},
                           {"PATH", disk.Path("bin")}});
    InstallEnvironment(&env);
    program_path = disk.Path("prog") + "/quaverly";
    ClearSupportFileCache();
  }
  void TearDown() override {
    InstallEnvironment(nullptr);
    ResetProgramState();
    ClearSupportFileCache();
  }
  std::string Find(const char* name) {
    std::string path;
    return FindSupportFile(name, &path) ? path : "(none)";
  }

  TempDir disk;
  FakeEnvironment env;
};

TEST_F(SupportFileTest, SearchOrderIsCurrentQuavPathThenProgramDirectory) {
  // Each place holds the file until it is removed, so every step of the
  // order shows once.
  struct Place {
    const char* file;
    std::string expect;
  };
  const Place places[] = {
      {"X.HLP", disk.Path("X.HLP")},
      {"quav1/X.HLP", disk.Path("quav1/X.HLP")},
      {"quav2/X.HLP", disk.Path("quav2/X.HLP")},
      {"bin/X.HLP", disk.Path("bin/X.HLP")},
      {"prog/X.HLP", disk.Path("prog/X.HLP")},
  };
  for (const Place& p : places) ASSERT_TRUE(disk.WriteFile(p.file, "x"));
  for (const Place& p : places) {
    ClearSupportFileCache();
    EXPECT_EQ(Find("X.HLP"), p.expect) << p.file;
    ASSERT_EQ(std::remove(disk.Path(p.file).c_str()), 0);
  }
  EXPECT_EQ(Find("X.HLP"), "(none)");
}

TEST_F(SupportFileTest, NamesMatchWhateverTheCaseOnDisk) {
  ASSERT_TRUE(disk.WriteFile("bin/quaverly.sxt", "x"));
  EXPECT_EQ(Find("QUAVERLY.SXT"), disk.Path("bin/quaverly.sxt"));
}

TEST_F(SupportFileTest, DirectoriesOfTheSameNameAreNotFiles) {
  ASSERT_TRUE(disk.MakeDir("QUAVERLY.INI"));
  ASSERT_TRUE(disk.WriteFile("bin/QUAVERLY.INI", "x"));
  EXPECT_EQ(Find("QUAVERLY.INI"), disk.Path("bin/QUAVERLY.INI"));
}

TEST_F(SupportFileTest, CachedPathIsGivenAgainWithoutSearchingWhileItExists) {
  ASSERT_TRUE(disk.WriteFile("quav2/A.SCT", "x"));
  EXPECT_EQ(Find("A.SCT"), disk.Path("quav2/A.SCT"));
  // An earlier place now holds it too; the cache still answers.
  ASSERT_TRUE(disk.WriteFile("A.SCT", "x"));
  EXPECT_EQ(Find("A.SCT"), disk.Path("quav2/A.SCT"));
  // Once the cached file is gone the search runs again.
  ASSERT_EQ(std::remove(disk.Path("quav2/A.SCT").c_str()), 0);
  EXPECT_EQ(Find("A.SCT"), disk.Path("A.SCT"));
}

TEST_F(SupportFileTest, AFailedSearchForgetsTheCache) {
  ASSERT_TRUE(disk.WriteFile("prog/B.HLP", "x"));
  EXPECT_EQ(Find("B.HLP"), disk.Path("prog/B.HLP"));
  EXPECT_EQ(Find("MISSING.HLP"), "(none)");
  ASSERT_EQ(std::remove(disk.Path("prog/B.HLP").c_str()), 0);
  EXPECT_EQ(Find("B.HLP"), "(none)");
}

TEST_F(SupportFileTest, UnsetVariablesAndABareProgramNameAreSkipped) {
  FakeEnvironment empty;
  InstallEnvironment(&empty);
  program_path = "quaverly";
  ASSERT_TRUE(disk.WriteFile("prog/C.HLP", "x"));
  EXPECT_EQ(Find("C.HLP"), "(none)");
  ASSERT_TRUE(disk.WriteFile("C.HLP", "x"));
  EXPECT_EQ(Find("C.HLP"), disk.Path("C.HLP"));
}

}  // namespace
}  // namespace quav
