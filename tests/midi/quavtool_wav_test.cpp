// quavtool render --wav: the song's render played offline on the built-in
// synthesizer. The WAV's format and length, silence before the first note,
// note onsets found in the signal against the render's note-on times, and the
// same song rendered by Debian's fluidsynth program from the exported MIDI
// file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_onsets.h"
#include "files/workfile.h"
#include "midi/render.h"
#include "platform/midiport/synth/port.h"
#include "platform/temp_dir.h"
#include "playback_fixture.h"

namespace quav::test {
namespace {

#ifdef QUAV_HAVE_FLUIDSYNTH

// Checks the sound quavtool writes by reading its WAV files back and measuring them. The fixture
// saves a short drum and piano song and also renders it in process, which gives the note times to
// expect. One test looks for those times among the onsets in the signal, another compares the
// loudness curve with that of the fluidsynth program, and the last covers the sample rate and
// refused arguments. Commands go through a shell helper that returns the exit status, or -1 when
// there is none, and appends standard output and standard error to the caller's string.
int Shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
    if (out) out->append(buf, n);
  }
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Quavtool() { return std::string(QUAV_BIN_DIR) + "/quavtool "; }

// Frames gives 0 until a channel count has been read, which avoids a division by zero. At takes
// two samples per frame, so it holds for stereo only.
struct Wav {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
  // The louder channel's magnitude at a frame.
  int At(size_t frame) const {
    // The absolute value is taken as an int, so a sample of -32768 becomes 32768 without overflow.
    int a = std::abs(samples[frame * 2]);
    int b = std::abs(samples[frame * 2 + 1]);
    return a > b ? a : b;
  }
};

uint32_t Le(const std::vector<uint8_t>& d, size_t at, int n) {
  uint32_t v = 0;
  // Starts at the highest byte because the least significant one comes first in the file: 44 AC 00
  // 00 gives 0xAC44, 44100.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | d[at + static_cast<size_t>(i)];
  return v;
}

// Reads a RIFF WAVE file's fmt and data chunks; false when it is not one.
bool ReadWav(const std::string& path, Wav* wav) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The size test must come first, since the comparisons read up to byte 11. A file that can't be
  // opened leaves the vector empty and is turned down here too.
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(&d[8], "WAVE", 4) != 0) {
    return false;
  }
  bool have_fmt = false;
  for (size_t at = 12; at + 8 <= d.size();) {
    uint32_t size = Le(d, at + 4, 4);
    // A chunk that claims more bytes than the file holds is refused before its body is read.
    if (at + 8 + size > d.size()) return false;
    if (std::memcmp(&d[at], "fmt ", 4) == 0) {
      wav->channels = static_cast<int>(Le(d, at + 10, 2));
      wav->rate = static_cast<int>(Le(d, at + 12, 4));
      wav->bits = static_cast<int>(Le(d, at + 22, 2));
      have_fmt = true;
    } else if (std::memcmp(&d[at], "data", 4) == 0 && have_fmt && wav->bits == 16) {
      // Samples are read only once the format is known to be 16-bit; otherwise the chunk is
      // skipped and the function ends up returning false. An odd last byte is dropped.
      for (size_t i = 0; i + 1 < size; i += 2) {
        wav->samples.push_back(static_cast<int16_t>(Le(d, at + 8 + i, 2)));
      }
      return true;
    }
    // RIFF pads chunks to an even length without counting the pad byte: a chunk of size 5 moves
    // the position on by 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

// Loudness every 10 ms (root mean square of both channels).
std::vector<double> Envelope(const Wav& w, size_t frames) {
  std::vector<double> env;
  size_t window = static_cast<size_t>(w.rate / 100);
  // A last window that isn't full is left out. The frames limit lets two recordings of different
  // length be cut to the same span.
  for (size_t start = 0; start + window <= frames && start + window <= w.Frames(); start += window) {
    double sum = 0;
    for (size_t i = start * 2; i < (start + window) * 2; ++i) sum += double(w.samples[i]) * w.samples[i];
    env.push_back(std::sqrt(sum / double(window * 2)));
  }
  return env;
}

// Pearson correlation over the length both lists share. Means are removed and the result is
// scaled, so one recording being louder by a constant factor doesn't lower it; only the shape
// counts. A flat or empty list gives NaN, which fails the test's comparison.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= double(n);
  mb /= double(n);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

class QuavtoolWav : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    std::ifstream tool(std::string(QUAV_BIN_DIR) + "/quavtool");
    if (!tool) GTEST_SKIP() << "no quavtool";
    soundfont_ = midiport::synth::DefaultSoundFont();
    ASSERT_FALSE(soundfont_.empty()) << "scripts/deps.sh installs timgm6mb-soundfont";
    ASSERT_TRUE(dir_.ok());
    // Side stick and wood block on the drum channel (sharp attacks), a
    // piano note between, and a tempo change: 5 ms a tick, then 3 ms.
    const uint8_t keys[] = {37, 76, 37, 76, 37};
    const uint32_t ticks[] = {24, 90, 161, 250, 300};
    for (int i = 0; i < 5; ++i) Add(0, Note(ticks[i], keys[i], 10, 120, 9));
    Add(1, Note(120, 60, 20, 90, 0));
    ASSERT_TRUE(InsertTempoChange(200, 200, false));
    song_ = dir_.Path("song.wrk");
    ASSERT_TRUE(SaveWorkFile(song_.c_str()).ok());
    // Rendered from the same in-memory song that was just saved, so these times also apply to what
    // the child plays.
    rendered_ = Render();
  }

  // The render's note-on times in microseconds (drum channel only).
  std::vector<int64_t> DrumOnTimes() const {
    std::vector<int64_t> out;
    for (const RenderedMessage& m : rendered_.messages) {
      std::vector<uint8_t> b = rendered_.Bytes(m);
      // A note-on with velocity 0 means note-off in MIDI, so it is not counted. Status 0x99 is
      // channel index 9 and leaves out the piano note on channel 0.
      if (b.size() == 3 && b[0] == 0x99 && b[2] > 0) out.push_back(m.usec);
    }
    return out;
  }

  TempDir dir_;
  std::string soundfont_;
  std::string song_;
  RenderResult rendered_;
};

TEST_F(QuavtoolWav, LengthRateSilenceAndOnsetsFollowTheRender) {
  std::string wav_path = dir_.Path("out.wav");
  std::string out;
  ASSERT_EQ(Shell(Quavtool() + "render " + song_ + " --wav " + wav_path, &out), 0) << out;
  EXPECT_EQ(out, "");  // no progress bar when standard error is no terminal
  Wav w;
  ASSERT_TRUE(ReadWav(wav_path, &w));
  EXPECT_EQ(w.rate, 44100);
  EXPECT_EQ(w.channels, 2);
  // The render's span and a second more, in whole blocks of 64 frames.
  int64_t last = rendered_.messages.back().usec;
  // Adding 63 before the division rounds up to a whole block: a span of exactly one second needs
  // 88200 frames and becomes 1379 blocks, 88256 frames.
  int64_t want = (std::llround(double(last) * 44100 / 1e6) + 44100 + 63) / 64 * 64;
  EXPECT_EQ(static_cast<int64_t>(w.Frames()), want);

  std::vector<int64_t> on = DrumOnTimes();
  ASSERT_EQ(on.size(), 5u);
  // The first drum note, at tick 24, comes before the piano note, so everything up to it must be
  // silent. At 5 ms a tick that is 120 ms, or 5292 frames.
  size_t first = static_cast<size_t>(on[0] * 44100 / 1'000'000);
  int before = 0;
  for (size_t i = 0; i < first; ++i) before = std::max(before, w.At(i));
  EXPECT_LE(before, 1) << "sound before the first note";  // dither at most

  std::vector<size_t> onsets = FindOnsets(w.Frames(), w.rate, 300, [&w](size_t i) { return w.At(i); });
  ASSERT_EQ(onsets.size(), 6u);  // the piano note as well
  size_t k = 0;
  for (size_t onset : onsets) {
    // Both lists are in time order, so k moves on only when an onset lies within 10 ms of the drum
    // note awaited. The piano onset matches none and is passed over. A missed drum note leaves k
    // stuck, which the count after the loop reports.
    if (k < on.size() && std::fabs(double(onset) / 44100 - double(on[k]) / 1e6) < 0.010) {
      EXPECT_NEAR(double(onset) / 44100 * 1000, double(on[k]) / 1000, 2.0) << "drum note " << k;
      ++k;
    }
  }
  EXPECT_EQ(k, on.size()) << "every drum note found";
}

TEST_F(QuavtoolWav, MatchesDebiansFluidsynthOnTheExportedMidiFile) {
  std::string ours = dir_.Path("ours.wav");
  std::string mid = dir_.Path("song.mid");
  std::string theirs = dir_.Path("theirs.wav");
  std::string out;
  // The soundfont is named outright so that both programs play the same instruments.
  ASSERT_EQ(Shell(Quavtool() + "render " + song_ + " --soundfont " + soundfont_ + " --wav " + ours, &out), 0)
      << out;
  ASSERT_EQ(Shell(Quavtool() + "convert " + song_ + " " + mid, &out), 0) << out;
  // The same 44100 rate makes the loudness windows of both files cover equal stretches of time.
  ASSERT_EQ(Shell("fluidsynth -ni -F " + theirs + " -r 44100 " + soundfont_ + " " + mid, &out), 0)
      << out << "\n(scripts/deps.sh installs fluidsynth)";
  Wav a, b;
  ASSERT_TRUE(ReadWav(ours, &a));
  ASSERT_TRUE(ReadWav(theirs, &b));
  std::vector<double> ea = Envelope(a, a.Frames());
  // Cut to the length of our own file, as the other program may let the sound ring on for longer.
  std::vector<double> eb = Envelope(b, a.Frames());
  ASSERT_GT(ea.size(), 100u);
  EXPECT_GE(Correlation(ea, eb), 0.99);
}

TEST_F(QuavtoolWav, RateSoundFontAndBadArguments) {
  std::string path = dir_.Path("low.wav");
  std::string out;
  ASSERT_EQ(Shell(Quavtool() + "render " + song_ + " --rate 22050 --wav " + path, &out), 0) << out;
  Wav w;
  ASSERT_TRUE(ReadWav(path, &w));
  EXPECT_EQ(w.rate, 22050);
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--rate 99 --wav " + path, "render: bad rate \"99\" (8000 to 96000)"},
      {"--soundfont /nonexistent.sf2 --wav " + path, "render: /nonexistent.sf2: No such file or directory"},
      {"--wav /nonexistent/dir/out.wav", "render: cannot write /nonexistent/dir/out.wav"},
  };
  for (const Case& c : cases) {
    // Shell appends to the string, so without this a message from an earlier case could satisfy a
    // later one.
    out.clear();
    EXPECT_EQ(Shell(Quavtool() + "render " + song_ + " " + c.args, &out), 1) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

#endif  // QUAV_HAVE_FLUIDSYNTH

}  // namespace
}  // namespace quav::test
