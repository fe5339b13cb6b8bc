// The real program in tmux with its MIDI Out and MIDI In on a private JACK
// server: a work file given on the command line is played with F4 and
// reaches jack_midi_dump with its bytes and spacing; then a note sent from a
// JACK client is recorded with F3 into the current track and kept.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#ifdef QUAV_HAVE_JACK
#include <jack/midiport.h>

#include "jack_helpers.h"
#endif
#include "tmux_session.h"

namespace quav::e2e {
namespace {

#ifdef QUAV_HAVE_JACK

using jacktest::Child;
using jacktest::Dumped;

// Type 0, 120 ticks a quarter, tempo 100 (5 ms a tick): C 40 ticks, D 40
// ticks, a rest of 40, E 20 ticks.
const unsigned char SONG[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120,
    'M', 'T', 'r', 'k', 0, 0, 0, 35,
    0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,
    0x00, 0x90, 60, 100, 40, 0x80, 60, 0,
    0x00, 0x90, 62, 100, 40, 0x80, 62, 0,
    40, 0x90, 64, 100, 20, 0x80, 64, 0,
    0x00, 0xFF, 0x2F, 0x00};

// A JACK client with one MIDI output: the keyboard the test plays.
struct Keyboard {
  std::atomic<int> pending{0};  // 1: note-on due, 2: note-off due
  jacktest::MidiSource source;  // after pending: closed before it goes
  static void Fill(void* buf, void* arg) {
    const int p = static_cast<Keyboard*>(arg)->pending.exchange(0);
    if (p != 0) {
      unsigned char msg[3] = {static_cast<unsigned char>(p == 1 ? 0x90 : 0x80), 67, static_cast<unsigned char>(p == 1 ? 99 : 0)};
      jack_midi_event_write(buf, 0, msg, 3);
    }
  }
  bool Open() { return source.Open("quav_keys", Fill, this); }
};

std::string DumpText(const std::vector<Dumped>& got) {
  std::string text;
  char buf[16];
  for (const Dumped& d : got) {
    text += std::to_string(d.frame) + ":";
    for (uint8_t b : d.bytes) {
      std::snprintf(buf, sizeof buf, " %02x", b);
      text += buf;
    }
    text += "\n";
  }
  return text;
}

TEST(TransportE2e, PlayAWorkFileThenRecordATake) {
  jacktest::TempDir tmp;
  const std::string& dir = tmp.path;
  const std::string server = "quav-e2e-tr-" + std::to_string(getpid());
  Child jackd;
  ASSERT_TRUE(jacktest::StartServer(jackd, server, dir + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  Child dump;
  ASSERT_TRUE(dump.Start({"stdbuf", "-oL", "jack_midi_dump", "-a", "quav_dump"}, dir + "/dump.txt"));
  ASSERT_TRUE(jacktest::WaitFor([] { return jacktest::ServerHas("quav_dump:input"); }, std::chrono::seconds(10)));
  Keyboard keys;
  ASSERT_TRUE(keys.Open());

  ASSERT_TRUE(WriteSong(SONG, dir + "/song.mid", dir + "/SONG.WRK")) << "quavtool made no work file";

  TmuxSession t(SongCommand(dir, "JACK_DEFAULT_SERVER=" + server +
                                     " JACK_NO_AUDIO_RESERVATION=1 QUAV_MIDI_OUT=jack:quav_dump:input"
                                     " QUAV_MIDI_IN=jack:quav_keys:out QUAV_METRONOME=off"));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(PastSignOnWithSong(t)) << t.Screen();

  // F4: the song plays to its end and stops by itself.
  t.SendKeys("F4");
  std::vector<Dumped> got;
  auto played = [&] {
    got.clear();
    for (const Dumped& d : jacktest::ReadDump(dir + "/dump.txt")) {
      if (d.bytes[0] != 0xF8) got.push_back(d);
    }
    return !got.empty() && got.back().bytes[0] == 0xFC;
  };
  ASSERT_TRUE(jacktest::WaitFor(played, std::chrono::seconds(10))) << DumpText(got) << t.Screen();
  const std::vector<std::vector<uint8_t>> want = {
      {0xF2, 0, 0}, {0xFA}, {0x90, 60, 100}, {0x90, 62, 100}, {0x90, 60, 0}, {0x90, 62, 0},
      {0x90, 64, 100}, {0x90, 64, 0}, {0xFC}};
  ASSERT_EQ(got.size(), want.size()) << DumpText(got);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].bytes, want[i]) << DumpText(got);
  // 240 frames a tick at 48 kHz; room for a loaded machine (10 ms).
  const long frames[] = {0, 9600, 9600, 19200, 28800, 33600};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(got[i + 2].frame - got[2].frame, frames[i], 480) << i << "\n" << DumpText(got);
  }

  // Track 2, F3: one measure of count-in, then the keyboard plays a note.
  t.SendKeys("Down");
  t.SendKeys("F3");
  ASSERT_TRUE(t.WaitFor("Measure Count-In")) << t.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // 480 ticks at 5 ms
  keys.pending = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  keys.pending = 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.SendKeys("F3");
  ASSERT_TRUE(t.WaitFor("Keep take?")) << t.Screen();
  t.SendKeys("y");
  // Track 2 now holds the note, unmuted: "PLAY" and 1 in the Events column.
  auto kept = [&] {
    std::vector<std::string> rows = t.Capture();
    if (rows.size() < 4) return false;
    const std::string& row = rows[3];  // port 1, channel 0, then the event count
    return row.find("  2 ---") != std::string::npos && row.find(" PLAY ") != std::string::npos &&
           row.find("  1  0     1 ") != std::string::npos;
  };
  bool ok = false;
  for (int i = 0; i < 50 && !(ok = kept()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ok) << t.Screen();
  t.SendKeys("M-f");
  ASSERT_TRUE(t.WaitFor("Save As...")) << t.Screen();
  t.SendKeys("Up");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor("Save it now?")) << t.Screen();
  t.SendKeys("n");
  EXPECT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
  dump.Stop();
  jackd.Stop();
}

#endif  // QUAV_HAVE_JACK

}  // namespace
}  // namespace quav::e2e
