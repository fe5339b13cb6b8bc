// The built-in synthesizer on a private JACK dummy server as its audio
// device: it opens with the default and a named SoundFont, places notes at
// the times they were sent for, and MIDI Stop silences even held notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(QUAV_HAVE_JACK) && defined(QUAV_HAVE_FLUIDSYNTH)
#include "audio_onsets.h"
#include "jack_helpers.h"
#endif

#include "platform/midiport/midi_port.h"
#include "platform/midiport/synth/port.h"

namespace quav {
namespace {

#if defined(QUAV_HAVE_JACK) && defined(QUAV_HAVE_FLUIDSYNTH)

using namespace jacktest;

constexpr int RATE = 48000;  // the helper's server

// A JACK client that keeps what reaches its audio input.
struct Recorder {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  std::vector<float> samples = std::vector<float>(RATE * 8);
  std::atomic<size_t> length{0};
  std::atomic<bool> recording{false};
  // The longest time between two periods while recording: a loaded
  // machine can stall the whole server, and then no timing means anything.
  std::atomic<int64_t> last_ns{0};
  std::atomic<int64_t> max_gap_ns{0};
  std::atomic<int> xruns{0};

  static int Process(jack_nframes_t frames, void* arg) {
    Recorder* r = static_cast<Recorder*>(arg);
    if (!r->recording.load()) return 0;
    int64_t now = EndpointNowNs();
    if (r->last_ns.load() != 0) r->max_gap_ns.store(std::max(r->max_gap_ns.load(), now - r->last_ns.load()));
    r->last_ns.store(now);
    const float* in = static_cast<const float*>(jack_port_get_buffer(r->port, frames));
    size_t at = r->length.load();
    for (jack_nframes_t i = 0; i < frames && at < r->samples.size(); ++i) r->samples[at++] = in[i];
    r->length.store(at);
    return 0;
  }
  bool Open() {
    client = jack_client_open("quav_rec", JackNoStartServer, nullptr);
    if (!client) return false;
    port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Process, this);
    jack_set_xrun_callback(client, [](void* arg) {
      ++static_cast<Recorder*>(arg)->xruns;
      return 0;
    }, this);
    return port && jack_activate(client) == 0;
  }
  void Start() {
    length = 0;
    last_ns = 0;
    max_gap_ns = 0;
    xruns = 0;
    recording = true;
  }
  bool ConnectFrom(const char* source) { return jack_connect(client, source, "quav_rec:in") == 0; }
  ~Recorder() {
    if (client) jack_client_close(client);
  }
  float Peak(size_t from, size_t to) const {
    float peak = 0;
    for (size_t i = from; i < to && i < length.load(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
  }
};

std::vector<std::string> notices;


TEST(SynthEndToEnd, PlaysNotesAtTheirTimesAndStopSilencesHeldNotes) {
  TempDir tmp;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-synth-" + std::to_string(getpid()), tmp.path + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  ASSERT_FALSE(midiport::synth::DefaultSoundFont().empty()) << "scripts/deps.sh installs timgm6mb-soundfont";
  setenv("QUAV_AUDIO", "jack", 1);
  notices.clear();
  SetMidiNoticeHook([](const char* text) { notices.emplace_back(text); });

  // A named SoundFont opens as the default one does.
  std::unique_ptr<MidiOut> named = OpenMidiOut("synth:/usr/share/sounds/sf2/TimGM6mb.sf2");
  EXPECT_TRUE(notices.empty()) << notices[0];
  named.reset();

  std::unique_ptr<MidiOut> out = OpenMidiOut("synth");
  ASSERT_TRUE(notices.empty()) << notices[0];
  Recorder rec;
  ASSERT_TRUE(rec.Open());
  ASSERT_TRUE(WaitFor([] { return ServerHas("Quaverly synth:left"); }, std::chrono::seconds(5)));
  ASSERT_TRUE(rec.ConnectFrom("Quaverly synth:left"));

  // A take that the server ran through without a stall or an xrun, which
  // on a loaded machine can swallow a note: a few tries.
  std::vector<long> onsets;
  for (int attempt = 0; attempt < 3; ++attempt) {
    rec.Start();
    // Everything is sent at once, ahead of its time: the sound must follow
    // the times, not the moment of sending.
    int64_t t0 = EndpointNowNs() + 100'000'000;
    const int64_t step = 150'000'000;  // 150 ms = 7200 frames
    for (int k = 0; k < 4; ++k) {
      const uint8_t on[] = {0x99, 37, 127};  // side stick: a sharp attack
      const uint8_t off[] = {0x89, 37, 0};
      out->Send(on, 3, t0 + k * step);
      out->Send(off, 3, t0 + k * step + 30'000'000);
    }
    // Then an organ chord held by the sustain pedal, and MIDI Stop.
    const uint8_t organ[] = {0xC0, 19};
    const uint8_t pedal[] = {0xB0, 64, 127};
    const uint8_t chord_on[] = {0x90, 60, 110};
    const uint8_t chord_off[] = {0x80, 60, 0};
    const uint8_t stop[] = {0xFC};
    int64_t t1 = t0 + 5 * step;
    out->Send(organ, 2, t1);
    out->Send(pedal, 3, t1);
    out->Send(chord_on, 3, t1);
    out->Send(chord_off, 3, t1 + 100'000'000);
    out->Send(stop, 1, t1 + 600'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    rec.recording = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last period's copy ends
    onsets.clear();
    for (size_t f : test::FindOnsets(rec.length.load(), RATE, 0.01,
                                     [&rec](size_t i) { return std::fabs(rec.samples[i]); })) {
      onsets.push_back(static_cast<long>(f));
    }
    if (rec.max_gap_ns.load() < 25'000'000 && rec.xruns.load() == 0 && onsets.size() >= 4) break;
  }
  out.reset();  // with nothing ringing
  SetMidiNoticeHook(nullptr);
  unsetenv("QUAV_AUDIO");
  jackd.Stop();
  unsetenv("JACK_DEFAULT_SERVER");

  std::string listed = "onsets:";
  for (long f : onsets) listed += " " + std::to_string(f);
  ASSERT_GE(onsets.size(), 4u) << listed;
  for (int k = 1; k < 4; ++k) {
    // Within a synthesizer block (64 frames) and a little clock smoothing.
    EXPECT_NEAR(onsets[k] - onsets[0], k * 7200, 150) << "note " << k << "; " << listed;
  }
  long chord = onsets[0] + 5 * 7200;  // an organ's attack is too soft to time
  // Held by the pedal after its note-off ...
  EXPECT_GT(rec.Peak(chord + RATE * 3 / 10, chord + RATE * 5 / 10), 0.01f);
  // ... and silent after the stop has had time to release it.
  EXPECT_LT(rec.Peak(chord + RATE * 16 / 10, chord + RATE * 20 / 10), 0.001f);
}

#endif

}  // namespace
}  // namespace quav
