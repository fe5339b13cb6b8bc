// Offline rendering of timed MIDI messages to a WAV file with the same
// synthesizer as the synth endpoint, as fast as the machine allows and with
// no audio device.
//
// Units: message times in microseconds from the start; audio in frames at
// `rate`. Each message takes effect at the synthesizer block (64 frames)
// nearest its time. The file holds the messages' span plus `tail_seconds`
// for the last notes to die away, rounded up to whole blocks: 16-bit stereo.
// Foreground only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quav::midiport::synth {

struct SynthMessage {
  int64_t usec;
  const uint8_t* bytes;  // one complete message, or a piece of a system exclusive dump
  uint32_t length;
};

struct WavRenderOptions {
  std::string soundfont;  // empty: DefaultSoundFont()
  int rate = 44100;
  double tail_seconds = 1.0;
  // Called after every block with the frames written and the total.
  std::function<void(int64_t done, int64_t total)> progress;
};

// False with *error set when nothing (or not all) could be written.
bool RenderWav(const std::vector<SynthMessage>& messages, const std::string& path,
               const WavRenderOptions& options, std::string* error);

// The number of frames RenderWav writes for a render whose last message is
// at last_usec.
int64_t WavFrames(int64_t last_usec, const WavRenderOptions& options);

}  // namespace quav::midiport::synth
