// The real program in tmux: the Settings menu's Metronome, Key signature
// and Meter dialogs change a song, which is saved and read back with
// quavtool info.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tmux_session.h"
#include "two_note_song.h"

namespace quav::e2e {
namespace {

constexpr const char* DIALOG_NOTE = "DIALOG BOX: Press <Return> only when done with entire dialog box.";

// Settings menu, then the entry with that hot letter; waits for its dialog.
bool OpenSetting(TmuxSession& t, const std::string& letter, const std::string& title) {
  t.SendKeys("M-s");
  if (!t.WaitFor("Switch box")) return false;
  t.SendKeys(letter);
  return t.WaitFor(title) && t.WaitFor(DIALOG_NOTE);
}

// Waits until the dialog has closed (its note left the message line).
bool DialogClosed(TmuxSession& t) {
  for (int i = 0; i < 100; ++i) {
    if (t.Screen().find(DIALOG_NOTE) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

using SettingsE2e = TwoNoteSongE2e;

TEST_F(SettingsE2e, MetronomeKeyAndMeterAreSavedWithTheSong) {
  TmuxSession& t = session();

  // Settings / Metronome: a count-in of 2.
  ASSERT_TRUE(OpenSetting(t, "m", "Accent primary beats")) << t.Screen();
  t.SendKeys("M-c");
  t.SendLiteral("2");
  t.SendKeys("Enter");
  ASSERT_TRUE(DialogClosed(t)) << t.Screen();

  // Settings / Key signature: Eb (the first tonic starting with E).
  ASSERT_TRUE(OpenSetting(t, "k", "Tonic")) << t.Screen();
  t.SendLiteral("e");
  t.SendKeys("Enter");
  ASSERT_TRUE(DialogClosed(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("Key\u25baEb")) << "the status line's key field\n" << t.Screen();

  // Settings / Meter: 3/4 at Now.
  ASSERT_TRUE(OpenSetting(t, "e", "Numerator (BPM):")) << t.Screen();
  t.SendLiteral("3");
  t.SendKeys("Tab");
  t.SendLiteral("c");
  t.SendKeys("Enter");
  ASSERT_TRUE(DialogClosed(t)) << t.Screen();

  // File / Save, then Quit with nothing left to save.
  ASSERT_TRUE(SaveThenQuit(t, " Num Name ")) << t.Screen();

  const std::string info = Quavtool({"info", dir.path() + "/SONG.WRK"});
  EXPECT_NE(info.find("count-in 2"), std::string::npos) << info;
  EXPECT_NE(info.find("key Eb"), std::string::npos) << info;
  EXPECT_NE(info.find("measure     1  tick        0  3/4"), std::string::npos) << info;
}

}  // namespace
}  // namespace quav::e2e
