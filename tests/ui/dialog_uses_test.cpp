// The dialogs other commands ask through: the Punch-In settings and the
// "File Name" question of Save As.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/dosfs.h"
#include "platform/progstate.h"
#include "platform/temp_dir.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/dialog.h"
#include "ui/filename_dialog.h"
#include "ui/markcmd.h"
#include "ui/punch_dialog.h"

namespace quav {
namespace {

// Tests commands that ask their questions through dialogs: keys are queued, the command is called,
// and its globals or path are compared. The marker and punch commands reach their dialogs through
// the functions set by SetMarkerDialogs, so SetUp installs these first and TearDown takes them
// back. The punch settings are globals that outlast a test and are reset each time.
class DialogUseTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    SetTimeFormat(TIME_MBT);
    SetMarkerDialogs({PromptTime, RunPunchDialog});
    punch_enabled = false;
    punch_in_time = 0;
    punch_out_time = 0;
    work_changed = false;
  }
  void TearDown() override {
    SetMarkerDialogs({nullptr, nullptr});
    FreeMeterMap();
    UiTest::TearDown();
  }
};

// Escape comes after all three items were filled in, yet no checked setting changes: the dialog's
// values reach the globals on Okay alone. Measures 2 and 3 start at ticks 480 and 960.
TEST_F(DialogUseTest, PunchInSettingsStoredOnOkayOnly) {
  term.Type(" \t2.1.0\t3.1.0");
  term.Type(keys::ESC, 300);
  PunchInSettings();
  EXPECT_FALSE(punch_enabled);
  EXPECT_EQ(punch_in_time, 0u);
  EXPECT_FALSE(work_changed);

  term.Type(" \t2.1.0\t3.1.0\r");
  PunchInSettings();
  EXPECT_TRUE(punch_enabled);
  EXPECT_EQ(punch_in_time, 480u);
  EXPECT_EQ(punch_out_time, 960u);
  EXPECT_TRUE(work_changed);
}

TEST_F(DialogUseTest, MarkCommandsAskInTheTimePrompt) {
  TypeLater("2.1.0\r");
  MarkFromValue();
  EXPECT_EQ(from_time, 480u);
  bool prompt = false;
  for (const auto& s : snapshots) prompt = prompt || s.rows[8].find("Enter value for From marker:") != std::string::npos;
  EXPECT_TRUE(prompt);
  // The From marker is global, so it is put back for later tests.
  ResetFromThru();
}

// The same path runs through all three questions: each starts from the previous answer, and Escape
// leaves the string untouched.
TEST_F(DialogUseTest, FileNameJoinsDirectoryNameAndExtension) {
  std::string path = "/tmp/songs/OLD.WRK";
  term.Type("\x15NEW\r");
  EXPECT_EQ(AskSaveFileName(&path), 1);
  EXPECT_EQ(path, "/tmp/songs/NEW.WRK");

  term.Type("\t\x15/var/x\r");  // the path field, without its trailing '/'
  EXPECT_EQ(AskSaveFileName(&path), 1);
  EXPECT_EQ(path, "/var/x/NEW.WRK");

  term.Type("X");
  term.Type(keys::ESC, 300);
  EXPECT_EQ(AskSaveFileName(&path), 0);
  EXPECT_EQ(path, "/var/x/NEW.WRK");
}

TEST_F(DialogUseTest, FileNameKeepsADirectoryOrNameLongerThanItsField) {
  // Enter alone saves where the song came from, however long its path.
  const std::string dir = "/tmp/" + std::string(40, 'd') + "/" + std::string(30, 'e') + "/";
  const std::string name = std::string(70, 'n');
  // The first path has a directory of 77 characters, the second a name of 70; neither may be cut
  // to what its field holds.
  for (const std::string& old : {dir + "OLD.WRK", "/tmp/" + name + ".WRK"}) {
    std::string path = old;
    term.Type("\r");
    EXPECT_EQ(AskSaveFileName(&path), 1);
    EXPECT_EQ(path, old);
  }
  // A new name in the long directory.
  std::string path = dir + "OLD.WRK";
  term.Type("\x15NEW\r");
  EXPECT_EQ(AskSaveFileName(&path), 1);
  EXPECT_EQ(path, dir + "NEW.WRK");

  // No song name yet: the current directory, also when it is long.
  TempDir temp(true);
  ASSERT_TRUE(temp.MakeDir(std::string(70, 'c')));
  ASSERT_EQ(chdir(temp.Path(std::string(70, 'c')).c_str()), 0);
  path.clear();
  term.Type("SONG\r");
  EXPECT_EQ(AskSaveFileName(&path), 1);
  std::string cwd;
  ASSERT_TRUE(DosGetCurrentDir(&cwd));
  // With an empty path the question supplies both the directory and the .WRK extension.
  EXPECT_EQ(path, cwd + "/SONG.WRK");
}

TEST_F(DialogUseTest, FileNameWithSpacesIsAskedAgain) {
  std::string path = "/tmp/OLD.WRK";
  // Split because A is a hex digit and would extend the \x15 escape.
  term.Type("\x15" "A B\r");
  term.Type(" ", 1000);  // dismisses the ERROR box
  term.Type("\x15" "AB\r", 300);
  EXPECT_EQ(AskSaveFileName(&path), 1);
  EXPECT_EQ(path, "/tmp/AB.WRK");
  bool box = false;
  for (const auto& s : snapshots) {
    for (const auto& row : s.rows) box = box || row.find("You can't put spaces in DOS filenames.") != std::string::npos;
  }
  EXPECT_TRUE(box);
}

}  // namespace
}  // namespace quav
