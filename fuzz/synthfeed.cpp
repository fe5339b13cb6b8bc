// The built-in synthesizer's MIDI byte parser: any byte stream (song data
// sent as it is) is played without a crash, a read out of bounds or a hang,
// with the synthesizer rendering between pieces.
#include <cstddef>
#include <cstdint>

#ifdef QUAV_HAVE_FLUIDSYNTH
#include <string>

#include "platform/midiport/synth/engine.h"

namespace {

fluid_synth_t* Synth() {
  static fluid_synth_t* synth = [] {
    std::string error;
    fluid_settings_t* settings = quav::midiport::synth::NewSettings(&error);
    fluid_synth_t* s = settings ? new_fluid_synth(settings) : nullptr;
    std::string sf = s ? quav::midiport::synth::ResolveSoundFont({}, &error) : std::string();
    if (!sf.empty()) quav::midiport::synth::LoadSoundFont(s, sf, &error);
    return s;
  }();
  return synth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fluid_synth_t* synth = Synth();
  if (!synth) return 0;
  quav::midiport::synth::MidiFeed feed(synth);
  float left[64], right[64];
  for (size_t at = 0; at < size; at += 16) {
    feed.Feed(data + at, size - at < 16 ? size - at : 16);
    fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);
  }
  fluid_synth_system_reset(synth);
  return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

#endif
