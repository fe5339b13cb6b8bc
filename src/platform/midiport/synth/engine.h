// What the synth endpoint and the WAV renderer share: FluidSynth settings
// with its log kept off the terminal, the SoundFont, and a MIDI byte parser
// that plays messages on a synthesizer. Included only where FluidSynth is
// built in (QUAV_HAVE_FLUIDSYNTH).
#pragma once

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quav::midiport::synth {

// FluidSynth settings with its log routed away from the terminal; the last
// error it logged is kept for LastEngineError. Never null but on failure
// (then *error is set).
fluid_settings_t* NewSettings(std::string* error);
// The last error FluidSynth logged since the previous call, or empty.
std::string LastEngineError();

// The named SoundFont, or the default when name is empty; empty after
// setting *error when it cannot be read.
std::string ResolveSoundFont(std::string_view name, std::string* error);
// Loads the SoundFont into synth; false after setting *error.
bool LoadSoundFont(fluid_synth_t* synth, const std::string& path, std::string* error);

// Turns a stream of MIDI bytes (whole messages, running status, system
// exclusive dumps in pieces, real-time bytes anywhere) into synthesizer
// calls. Never allocates; one thread at a time.
class MidiFeed {
 public:
  explicit MidiFeed(fluid_synth_t* synth) : synth_(synth) {}
  void Feed(const uint8_t* bytes, size_t n);

 private:
  void Byte(uint8_t b);
  void Channel();
  void ReleaseAll();

  fluid_synth_t* synth_;
  uint8_t status_ = 0;  // running status, or a system common message being skipped
  uint8_t data_[2] = {0, 0};
  int have_ = 0;
  int need_ = 0;
  bool in_sysex_ = false;
  bool sysex_overflow_ = false;
  size_t sysex_len_ = 0;
  char sysex_[1024];  // without F0 and F7; longer dumps mean nothing to a GM synth
};

}  // namespace quav::midiport::synth
