// The real program in tmux: the Measure view on a song converted from a MIDI
// file; 60 measures right, a measure of track 2 deleted, the song saved,
// and quavtool's dump of the saved work file shows the later event moved.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {
namespace {

// Type 1, 120 ticks per quarter. Track 1: one note at 0. Track 2: notes at
// 0, 28900 (measure 61) and 29400 (measure 62).
const unsigned char SONG[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x78,
    'M', 'T', 'r', 'k', 0, 0, 0, 12,
    0x00, 0x90, 0x3C, 0x64, 0x78, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00,
    'M', 'T', 'r', 'k', 0, 0, 0, 31,
    0x00, 0x91, 0x40, 0x64, 0x78, 0x81, 0x40, 0x00,
    0x81, 0xE0, 0x6C, 0x91, 0x43, 0x64, 0x3C, 0x81, 0x43, 0x00,  // 28780 later
    0x83, 0x38, 0x91, 0x45, 0x64, 0x3C, 0x81, 0x45, 0x00,        // 440 later
    0x00, 0xFF, 0x2F, 0x00,
};

TEST(MeasureViewE2e, DeleteAMeasureOfTrackTwoAndSave) {
  TempDir dir(false);
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(WriteSong(SONG, dir.path() + "/song.mid", dir.path() + "/SONG.WRK")) << "quavtool made no work file";

  TmuxSession t(SongCommand(dir.path()));
  ASSERT_TRUE(t.started()) << "tmux did not start";
  ASSERT_TRUE(PastSignOnWithSong(t)) << t.Screen();

  // View / Measures by its hot key (again until the command loop runs: it
  // drops keys typed before it starts); track 2 has events in measures 1,
  // 61 and 62.
  bool opened = false;
  for (int i = 0; i < 10 && !opened; ++i) {
    t.SendKeys("S-F6");
    opened = t.WaitFor("TRK  NAME", 1000);
  }
  ASSERT_TRUE(opened) << t.Screen();
  t.SendKeys("Down");
  // 60 measures right, ten at a time (the type-ahead holds sixteen keys);
  // Now follows to each measure's start.
  for (int m = 11; m <= 61; m += 10) {
    for (int i = 0; i < 10; ++i) t.SendKeys("Right");
    char now_text[16];
    std::snprintf(now_text, sizeof now_text, "%5d:01:000", m);
    ASSERT_TRUE(t.WaitFor(now_text)) << m << "\n" << t.Screen();
  }
  t.SendKeys("DC");  // Del
  ASSERT_TRUE(t.WaitFor("*SONG")) << t.Screen();

  // File / Save, then File / Quit with nothing left to ask.
  ASSERT_TRUE(SaveThenQuit(t, " SONG")) << t.Screen();

  const std::string dump = Quavtool({"dump", dir.path() + "/SONG.WRK"});
  EXPECT_EQ(dump,
            "track    ticks  meas:bt:tck kind   chan data\n"
            "  1        0     1:01:000 Note   ch 1  key  60 vel 100 dur 120\n"
            "  2        0     1:01:000 Note   ch 2  key  64 vel 100 dur 120\n"
            "  2    28920    61:02:000 Note   ch 2  key  69 vel 100 dur 60\n");
}

}  // namespace
}  // namespace quav::e2e
