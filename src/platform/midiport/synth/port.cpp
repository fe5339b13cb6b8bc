#include "platform/midiport/synth/port.h"

#ifdef QUAV_HAVE_FLUIDSYNTH
#include <fluidsynth.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef QUAV_HAVE_FLUIDSYNTH
#include "platform/midiport/jack/port.h"
#include "platform/midiport/synth/engine.h"
#endif

namespace quav::midiport::synth {

#ifdef QUAV_HAVE_FLUIDSYNTH
namespace {

// A piece of a message on its way from the runner to the audio thread.
struct Piece {
  int64_t when_ns;  // CLOCK_MONOTONIC
  uint8_t n;
  uint8_t bytes[15];
};

// One producer (Send), one consumer (the audio callback); no locks.
class PieceRing {
 public:
  bool Push(const Piece& p) {
    uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == SIZE) return false;
    slots_[head % SIZE] = p;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  const Piece* Peek() const {
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[tail % SIZE];
  }
  void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  static constexpr uint32_t SIZE = 8192;
  std::array<Piece, SIZE> slots_{};
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
};

// The order a desktop user expects: the sound server first, the bare card,
// then JACK. Only drivers this FluidSynth has are tried.
constexpr const char* kDriverOrder[] = {"pipewire", "pulseaudio", "alsa", "jack"};

// How long after its time a message sounds, at least: covers the time from
// the runner's send to the audio thread's next period, and the periods'
// uneven arrival with sound servers.
constexpr int64_t MIN_DELAY_NS = 15'000'000;

void AddOption(void* data, const char*, const char* option) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

std::vector<std::string> AvailableDrivers(fluid_settings_t* settings) {
  std::vector<std::string> drivers;
  fluid_settings_foreach_option(settings, "audio.driver", &drivers, &AddOption);
  return drivers;
}

class SynthOut final : public MidiOut {
 public:
  ~SynthOut() override {
    if (driver_) delete_fluid_audio_driver(driver_);  // the audio thread ends here
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Open(std::string_view soundfont_name, std::string* error, std::string* description) {
    std::string soundfont = ResolveSoundFont(soundfont_name, error);
    if (soundfont.empty()) return false;
    settings_ = NewSettings(error);
    if (!settings_) return false;
    // FluidSynth's JACK driver would otherwise start a server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    fluid_settings_setstr(settings_, "audio.jack.id", "Quaverly synth");
    fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings_, "audio.pulseaudio.media-role", "music");
    std::string driver_name;
    if (!OpenDriver(error, &driver_name)) return false;
    // A driver may have set the rate to its device's; the synthesizer is
    // made after it for that reason and published to the callback last.
    fluid_settings_getnum(settings_, "synth.sample-rate", &rate_);
    int period = 64;
    fluid_settings_getint(settings_, "audio.period-size", &period);
    delay_ns_ = std::max<int64_t>(MIN_DELAY_NS, static_cast<int64_t>(2 * period * 1e9 / rate_));
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
      *error = "FluidSynth could not make a synthesizer";
      return false;
    }
    if (!LoadSoundFont(synth_, soundfont, error)) return false;
    feed_ = std::make_unique<MidiFeed>(synth_);
    live_.store(synth_, std::memory_order_release);
    if (description) {
      size_t slash = soundfont.rfind('/');
      *description = soundfont.substr(slash == std::string::npos ? 0 : slash + 1) + " on " + driver_name;
    }
    return true;
  }

  // Every port plays on the one synthesizer.
  void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int) override {
    while (n > 0) {
      Piece p;
      p.when_ns = when_ns;
      p.n = static_cast<uint8_t>(n < sizeof p.bytes ? n : sizeof p.bytes);
      std::memcpy(p.bytes, bytes, p.n);
      if (!ring_.Push(p)) return;  // the audio thread is far behind: dropped
      bytes += p.n;
      n -= p.n;
    }
  }

 private:
  bool OpenDriver(std::string* error, std::string* name) {
    std::vector<std::string> available = AvailableDrivers(settings_);
    auto has = [&](const std::string& d) {
      for (const std::string& a : available) {
        if (a == d) return true;
      }
      return false;
    };
    std::vector<std::string> tried;
    const char* chosen = std::getenv("QUAV_AUDIO");
    if (chosen && *chosen) {
      if (std::strcmp(chosen, "none") == 0) {
        *error = "QUAV_AUDIO=none";
        return false;
      }
      if (!has(chosen)) {
        *error = std::string("FluidSynth has no audio driver \"") + chosen + "\"";
        return false;
      }
      tried.emplace_back(chosen);
    } else {
      for (const char* d : kDriverOrder) {
        if (has(d)) tried.emplace_back(d);
      }
    }
    for (const std::string& d : tried) {
      // FluidSynth's JACK driver keeps the rate asked for even when the
      // server runs at another, which would put every note out of tune.
      if (d == "jack") {
        if (unsigned rate = jack::ServerSampleRate()) {
          fluid_settings_setnum(settings_, "synth.sample-rate", rate);
        }
      }
      fluid_settings_setstr(settings_, "audio.driver", d.c_str());
      driver_ = new_fluid_audio_driver2(settings_, &SynthOut::Callback, this);
      if (driver_) {
        *name = d;
        LastEngineError();
        return true;
      }
    }
    std::string list;
    for (const std::string& d : tried) list += (list.empty() ? "" : ", ") + d;
    *error = "no audio device (tried " + list + ")";
    LastEngineError();
    return false;
  }

  static int Callback(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    return static_cast<SynthOut*>(data)->Render(len, nfx, fx, nout, out);
  }

  // The audio thread. The frames of this period are taken to start at
  // next_ns_, a smoothed estimate that follows the wake-ups without their
  // jitter; each message is played at the frame of its time plus the delay.
  int Render(int len, int nfx, float* fx[], int nout, float* out[]) {
    fluid_synth_t* synth = live_.load(std::memory_order_acquire);
    if (!synth || nout < 2) return FLUID_OK;  // silence until ready (buffers come zeroed)
    double now = static_cast<double>(EndpointNowNs());
    double error = now - next_ns_;
    if (!clock_started_ || std::fabs(error) > 100e6) {  // first period, or after a stall
      next_ns_ = now;
      clock_started_ = true;
    } else {
      next_ns_ += error / 32;
    }
    int done = 0;
    while (const Piece* p = ring_.Peek()) {
      double at = (static_cast<double>(p->when_ns + delay_ns_) - next_ns_) * rate_ / 1e9;
      if (at >= len) break;  // a later period's
      int frame = at <= done ? done : static_cast<int>(at);
      if (frame > done) {
        Process(synth, done, frame - done, nfx, fx, out);
        done = frame;
      }
      feed_->Feed(p->bytes, p->n);
      ring_.Pop();
    }
    if (done < len) Process(synth, done, len - done, nfx, fx, out);
    next_ns_ += len * 1e9 / rate_;
    return FLUID_OK;
  }

  // Renders frames [from, from + n) of the period. Drivers without effect
  // buffers get reverb and chorus mixed into the dry output.
  static void Process(fluid_synth_t* synth, int from, int n, int nfx, float* fx[], float* out[]) {
    float* dry[2] = {out[0] + from, out[1] + from};
    if (nfx >= 4) {
      float* wet[4] = {fx[0] + from, fx[1] + from, fx[2] + from, fx[3] + from};
      fluid_synth_process(synth, n, 4, wet, 2, dry);
    } else {
      float* wet[4] = {dry[0], dry[1], dry[0], dry[1]};
      fluid_synth_process(synth, n, 4, wet, 2, dry);
    }
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  std::atomic<fluid_synth_t*> live_{nullptr};
  std::unique_ptr<MidiFeed> feed_;  // audio thread only once live
  PieceRing ring_;
  double rate_ = 44100;
  int64_t delay_ns_ = MIN_DELAY_NS;
  // Audio thread only.
  bool clock_started_ = false;
  double next_ns_ = 0;
};

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view soundfont, std::string* error,
                                 std::string* description) {
  auto out = std::make_unique<SynthOut>();
  if (!out->Open(soundfont, error, description)) return nullptr;
  return out;
}

#else  // built without FluidSynth

std::unique_ptr<MidiOut> OpenOut(std::string_view, std::string* error, std::string*) {
  *error = "built without FluidSynth";
  return nullptr;
}

#endif

}  // namespace quav::midiport::synth
