// The real program in tmux: Edit / Interpolate on a track's velocities and
// Edit / Quantize of a loose track, each saved and read back with quavtool,
// then Edit / Undo and a second save that holds the old events again.
#include <gtest/gtest.h>

#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

void Save(TmuxSession& t) {
  t.SendKeys("M-f");
  ASSERT_TRUE(t.WaitFor("Save As...")) << t.Screen();
  t.SendKeys("s");
}

// The song in wrk loaded, past the sign-on, From and Thru round the whole song.
void StartWithWholeSongMarked(TmuxSession& t) {
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOn(t)) << t.Screen();
  t.SendKeys("M-m");
  ASSERT_TRUE(t.WaitFor("Region memory")) << t.Screen();
  t.SendKeys("s");
  t.SendKeys("M-m");
  ASSERT_TRUE(t.WaitFor("Region memory")) << t.Screen();
  t.SendKeys("e");
}

TEST(InterpolateE2e, VelocitiesChangedSavedAndUndone) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  const std::string wrk = dir.path() + "/SONG.WRK";
  ASSERT_TRUE(WriteTwoNoteSong(dir.path() + "/IN.MID", wrk));
  TmuxSession t(SongCommand(dir.path()));
  StartWithWholeSongMarked(t);
  if (HasFatalFailure()) return;

  // Edit / Interpolate: every event, velocities onto 50-50.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Interpolate")) << t.Screen();
  t.SendKeys("i");
  ASSERT_TRUE(t.WaitFor("Enter search criteria...then hit <Return> for replacement box.")) << t.Screen();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Use range fields only for replacements...<Esc> returns to search box.")) << t.Screen();
  for (int i = 0; i < 5; ++i) t.SendKeys("Tab");
  t.SendLiteral("50");
  t.SendKeys("Tab");
  t.SendLiteral("50");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  Save(t);
  std::string dump;
  EXPECT_TRUE(WaitDump(wrk, "key  62 vel  50", &dump)) << dump;
  EXPECT_NE(dump.find("key  60 vel  50"), std::string::npos) << dump;

  // Edit / Undo names the operation, and brings the old velocities back.
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Undo 'Interpolate'")) << t.Screen();
  t.SendKeys("u");
  Save(t);
  EXPECT_TRUE(WaitDump(wrk, "key  62 vel 100", &dump)) << dump;
  EXPECT_NE(dump.find("key  60 vel 100"), std::string::npos) << dump;

  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

// A loose take at 120 ticks per quarter: notes at 7, 118 and 245, ten ticks long.
bool WriteLooseTake(const std::string& midi_path, const std::string& wrk_path) {
  static const unsigned char take[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120,
      'M', 'T', 'r', 'k', 0, 0, 0, 28,
      0x07, 0x90, 0x3C, 0x64, 0x0A, 0x80, 0x3C, 0x00,
      0x65, 0x90, 0x3E, 0x64, 0x0A, 0x80, 0x3E, 0x00,
      0x75, 0x90, 0x40, 0x64, 0x0A, 0x80, 0x40, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
  };
  return WriteSong(take, midi_path, wrk_path) &&
         Quavtool({"dump", wrk_path}).find("1:03:005") != std::string::npos;
}

TEST(QuantizeE2e, ALooseTakeOntoQuartersSavedAndUndone) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  const std::string wrk = dir.path() + "/SONG.WRK";
  ASSERT_TRUE(WriteLooseTake(dir.path() + "/IN.MID", wrk));
  TmuxSession t(SongCommand(dir.path()));
  StartWithWholeSongMarked(t);
  if (HasFatalFailure()) return;

  // Edit / Quantize: Quarter, starting times only (as the dialog opens).
  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Quantize")) << t.Screen();
  t.SendKeys("q");
  ASSERT_TRUE(t.WaitFor("Resolution:")) << t.Screen();
  t.SendKeys("q");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  Save(t);
  std::string dump;
  EXPECT_TRUE(WaitDump(wrk, "1:03:000 Note   ch 1  key  64", &dump)) << dump;
  EXPECT_NE(dump.find("      0     1:01:000 Note   ch 1  key  60 vel 100 dur 10"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1:02:000 Note   ch 1  key  62"), std::string::npos) << dump;

  t.SendKeys("M-e");
  ASSERT_TRUE(t.WaitFor("Undo 'Quantize'")) << t.Screen();
  t.SendKeys("u");
  Save(t);
  EXPECT_TRUE(WaitDump(wrk, "1:03:005 Note   ch 1  key  64", &dump)) << dump;
  EXPECT_NE(dump.find("1:01:007 Note   ch 1  key  60"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1:01:118 Note   ch 1  key  62"), std::string::npos) << dump;

  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
