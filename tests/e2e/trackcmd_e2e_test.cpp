// The real program in tmux: a track cloned and another killed through the
// Track menu and its dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.h"
#include "two_note_song.h"

namespace quav::e2e {
namespace {

// n cells of a UTF-8 pane row from column c.
std::string Cells(const std::string& row, size_t c, size_t n) {
  std::string out;
  size_t col = 0;
  for (size_t i = 0; i < row.size(); ++col) {
    const auto b = static_cast<unsigned char>(row[i]);
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (col >= c && col < c + n) out += row.substr(i, len);
    i += len;
  }
  return out;
}

// The Events cell of track n (1-16) as shown, blanks trimmed.
std::string Events(TmuxSession& t, int n) {
  const std::vector<std::string> rows = t.Capture();
  if (rows.size() < 18) return "?";
  const size_t col = rows[1].find("Events");
  if (col == std::string::npos) return "?";
  std::string cell = Cells(rows[static_cast<size_t>(1 + n)], col, 6);
  const size_t first = cell.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

// Polls until track n shows events (or stops showing them).
bool WaitEvents(TmuxSession& t, int n, const std::string& want, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 100) {
    if (Events(t, n) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

using TrackCommandsE2e = TwoNoteSongE2e;

TEST_F(TrackCommandsE2e, CloneATrackAndKillAnother) {
  TmuxSession& t = session();
  ASSERT_EQ(Events(t, 1), "2") << t.Screen();
  ASSERT_EQ(Events(t, 5), "0") << t.Screen();

  // Track / Clone onto track 5.
  t.SendKeys("M-t");
  ASSERT_TRUE(t.WaitFor("Force MIDI channel")) << t.Screen();
  t.SendKeys("c");
  ASSERT_TRUE(t.WaitFor("Number of track to put clone on:")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("DIALOG BOX: Press <Return> only when done with entire dialog box.")) << t.Screen();
  t.SendLiteral("5");
  t.SendKeys("Enter");
  EXPECT_TRUE(WaitEvents(t, 5, "2")) << t.Screen();

  // Track / Kill of track 1 (the current track), answered Yes.
  t.SendKeys("M-t");
  ASSERT_TRUE(t.WaitFor("Force MIDI channel")) << t.Screen();
  t.SendKeys("k");
  ASSERT_TRUE(t.WaitFor("Kill selected track(s)? (Cannot be undone later!)")) << t.Screen();
  t.SendKeys("y");
  EXPECT_TRUE(WaitEvents(t, 1, "0")) << t.Screen();
  EXPECT_EQ(Events(t, 5), "2") << t.Screen();

  // File / Quit without saving.
  ASSERT_TRUE(QuitDiscardingChanges(t)) << t.Screen();
}

}  // namespace
}  // namespace quav::e2e
