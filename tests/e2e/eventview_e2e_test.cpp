// The real program in tmux: a small song loaded, View / Events by Ctrl-F6,
// walking the list, a note's key typed as a name, an event deleted and put
// back with ".", the song saved and read back with quavtool dump.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"
#include "two_note_song.h"

namespace quav::e2e {
namespace {

using EventViewE2e = TwoNoteSongE2e;

TEST_F(EventViewE2e, EditANoteDeleteAndReinsertThenSave) {
  TmuxSession& t = session();

  t.SendKeys("C-F6");
  ASSERT_TRUE(t.WaitFor("TRK  CH  TIME")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("  1   1      1:01:000  Note    C 5 100   120")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("  1   1      1:02:000  Note    D 5 100   120")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("             1:02:000  EndAll")) << t.Screen();  // the last event's time

  // Walk: down, page down onto EndAll, Home back to the first note.
  t.SendKeys("Down");
  t.SendKeys("PageDown");
  t.SendKeys("Home");
  // The first note's key, typed as a name.
  for (int i = 0; i < 4; ++i) t.SendKeys("Right");
  t.SendKeys("Enter");
  t.SendLiteral("F#5");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("  1   1      1:01:000  Note    F#5 100   120")) << t.Screen();

  // The second note deleted (the list closes up) and put back at Now.
  t.SendKeys("Down");
  t.SendKeys("DC");
  ASSERT_TRUE(t.WaitFor("             1:01:000  EndAll")) << t.Screen();
  EXPECT_EQ(t.Screen().find("D 5"), std::string::npos) << t.Screen();
  t.SendLiteral(".");
  ASSERT_TRUE(t.WaitFor("  1   1      1:02:000  Note    D 5 100   120")) << t.Screen();

  // File / Save, then File / Quit (nothing left to save).
  ASSERT_TRUE(SaveThenQuit(t, "TRK  CH  TIME")) << t.Screen();

  const std::string dump = Quavtool({"dump", dir.path() + "/SONG.WRK"});
  EXPECT_NE(dump.find("       0     1:01:000 Note   ch 1  key  66 vel 100 dur 120"), std::string::npos) << dump;
  EXPECT_NE(dump.find("     120     1:02:000 Note   ch 1  key  62 vel 100 dur 120"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("key  60"), std::string::npos) << dump;
}

}  // namespace
}  // namespace quav::e2e
