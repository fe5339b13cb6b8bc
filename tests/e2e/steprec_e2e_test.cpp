// The real program in tmux with MIDI In from a JACK client on a private
// JACK server: Sh-F3 on track 2, a C major chord and then a single note,
// Enter, save; quavtool dump shows the four notes at their step times.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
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

// A JACK client with one MIDI output: the keyboard the test plays, one
// batch of messages at a time.
struct Keyboard {
  static constexpr int BATCHES = 4;  // chord on, chord off, note on, note off
  std::atomic<int> pending{-1};
  jacktest::MidiSource source;  // after pending: closed before it goes
  static void Fill(void* buf, void* arg) {
    static const unsigned char batches[BATCHES][3][3] = {
        {{0x90, 60, 90}, {0x90, 64, 90}, {0x90, 67, 90}},
        {{0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0}},
        {{0x90, 72, 90}, {0, 0, 0}, {0, 0, 0}},
        {{0x80, 72, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    const int b = static_cast<Keyboard*>(arg)->pending.exchange(-1);
    if (b >= 0 && b < BATCHES) {
      for (int i = 0; i < 3 && batches[b][i][0] != 0; ++i) {
        jack_midi_event_write(buf, static_cast<jack_nframes_t>(i), batches[b][i], 3);
      }
    }
  }
  bool Open() { return source.Open("quav_steps", Fill, this); }
  void Play(int batch) {
    pending = batch;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
};

// "time key dur" of every note of a track in quavtool dump's listing.
std::vector<std::string> NotesOfTrack(const std::string& dump, int track) {
  std::vector<std::string> notes;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    int t = 0, ch = 0;
    unsigned time = 0, m = 0, b = 0, tick = 0, key = 0, vel = 0, dur = 0;
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "%d %u %u:%u:%u %15s ch %d key %u vel %u dur %u", &t, &time, &m, &b, &tick, kind,
                    &ch, &key, &vel, &dur) == 10 &&
        t == track) {
      notes.push_back(std::to_string(time) + " " + std::to_string(key) + " " + std::to_string(dur));
    }
  }
  return notes;
}

TEST(StepRecordE2e, ChordAndNoteFromJackAreStepRecordedAndSaved) {
  jacktest::TempDir tmp;
  const std::string& dir = tmp.path;
  const std::string server = "quav-e2e-st-" + std::to_string(getpid());
  Child jackd;
  ASSERT_TRUE(jacktest::StartServer(jackd, server, dir + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  Keyboard keys;
  ASSERT_TRUE(keys.Open());
  ASSERT_TRUE(WriteTwoNoteSong(dir + "/IN.MID", dir + "/SONG.WRK"));

  TmuxSession t(SongCommand(dir, "JACK_DEFAULT_SERVER=" + server +
                                     " JACK_NO_AUDIO_RESERVATION=1 QUAV_MIDI_OUT=none"
                                     " QUAV_MIDI_IN=jack:quav_steps:out QUAV_METRONOME=off"));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(PastSignOnWithSong(t)) << t.Screen();

  // Track 2, Sh-F3: the chord, released, then the single note.
  t.SendKeys("Down");
  t.SendKeys("S-F3");
  ASSERT_TRUE(t.WaitFor("Step-entry recording")) << t.Screen();
  for (int batch = 0; batch < Keyboard::BATCHES; ++batch) keys.Play(batch);
  ASSERT_TRUE(t.WaitFor("1:03:000")) << "the step time after two quarter steps\n" << t.Screen();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(" Num Name")) << t.Screen();

  // File / Save, then Quit with nothing left to save.
  ASSERT_TRUE(OpenFileMenu(t)) << t.Screen();
  t.SendKeys("s");
  ASSERT_TRUE(QuitFromTrackView(t)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("EXITED=0", 15000)) << t.Screen();
  jackd.Stop();

  const std::string dump = Quavtool({"dump", dir + "/SONG.WRK"});
  const std::vector<std::string> want = {"0 60 119", "0 64 119", "0 67 119", "120 72 119"};
  EXPECT_EQ(NotesOfTrack(dump, 2), want) << dump;
}

#endif  // QUAV_HAVE_JACK

}  // namespace
}  // namespace quav::e2e
