// The real program in tmux: a small song loaded, View / Notes by Alt-F6,
// two notes inserted from the template and one moved, the song saved and
// read back with quavtool dump.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"
#include "two_note_song.h"

namespace quav::e2e {
namespace {

void Repeat(TmuxSession& t, const std::string& key, int n) {
  for (int i = 0; i < n; ++i) t.SendKeys(key);
}

using NoteViewE2e = TwoNoteSongE2e;

TEST_F(NoteViewE2e, InsertTwoNotesMoveOneAndSave) {
  TmuxSession& t = session();

  t.SendKeys("M-F6");
  ASSERT_TRUE(t.WaitFor(" X=15    Track 1")) << t.Screen();
  // C 5 and D 5, a quarter note each: eight cells from columns 0 and 8.
  ASSERT_TRUE(t.WaitFor("C 5   \u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u256a")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("D 5   \u2551       \u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584")) << t.Screen();

  // A note on C 6 at 1:01:000, another on B 5 two beats later.
  t.SendKeys("IC");
  Repeat(t, "Right", 16);
  t.SendKeys("Down");
  t.SendKeys("IC");
  // C 5 picked up, moved up a half step and four columns right, dropped.
  Repeat(t, "Left", 16);
  Repeat(t, "Down", 11);
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Pitch=C 5 Duration=120")) << t.Screen();
  t.SendKeys("Up");
  Repeat(t, "Right", 4);
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" X=15    Track 1")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("C#5   \u2551   \u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584")) << t.Screen();

  // File / Save, then File / Quit (nothing left to save).
  ASSERT_TRUE(SaveThenQuit(t, " X=15    Track 1")) << t.Screen();

  const std::string dump = Quavtool({"dump", dir.path() + "/SONG.WRK"});
  EXPECT_NE(dump.find("1:01:000 Note   ch 1  key  72 vel  64 dur 119"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1:01:060 Note   ch 1  key  61 vel 100 dur 120"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1:02:000 Note   ch 1  key  62 vel 100 dur 120"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1:03:000 Note   ch 1  key  71 vel  64 dur 119"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("key  60"), std::string::npos) << dump;
}

}  // namespace
}  // namespace quav::e2e
