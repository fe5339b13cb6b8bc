/*
 * Renders a list of timed MIDI messages to a 16-bit WAV file, paced by frame count rather than a
 * real-time clock. RenderWav fixes the length with WavFrames, then alternates between feeding the
 * messages due and having FluidSynth write one block. Messages must be in time order, because one
 * index walks them and the last one sets the length. Without FluidSynth, RenderWav just reports an
 * error.
 */
#include "platform/midiport/synth/wav_render.h"

#ifdef QUAV_HAVE_FLUIDSYNTH
#include "platform/midiport/synth/engine.h"
#endif

#include <cmath>

namespace quav::midiport::synth {
namespace {

constexpr int BLOCK = 64;  // FluidSynth's own block: finer timing is not to be had

// Frame nearest a time.
int64_t FrameAt(int64_t usec, int rate) {
  // Adding half the divisor rounds to nearest: 1000 usec at 44100 is 44.1 frames and gives 44.
  return (usec * rate + 500'000) / 1'000'000;
}

}  // namespace

int64_t WavFrames(int64_t last_usec, const WavRenderOptions& options) {
  int64_t frames = FrameAt(last_usec, options.rate) +
                   static_cast<int64_t>(std::ceil(options.tail_seconds * options.rate));
  // Rounds up to whole blocks, since the renderer writes nothing smaller: 1 s plus a 2 s tail at
  // 44100 is 132300 frames, which becomes 132352.
  return (frames + BLOCK - 1) / BLOCK * BLOCK;
}

#ifdef QUAV_HAVE_FLUIDSYNTH
namespace {

// Everything FluidSynth hands out, freed in reverse order however the
// render ends.
struct Engine {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_file_renderer_t* renderer = nullptr;
  // Pointers stay null until created, so an early return frees just what exists.
  ~Engine() {
    if (renderer) delete_fluid_file_renderer(renderer);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

}  // namespace

bool RenderWav(const std::vector<SynthMessage>& messages, const std::string& path,
               const WavRenderOptions& options, std::string* error) {
  if (options.rate < 8000 || options.rate > 96000) {
    *error = "the sample rate must be from 8000 to 96000";
    return false;
  }
  std::string soundfont = ResolveSoundFont(options.soundfont, error);
  if (soundfont.empty()) return false;
  Engine e;
  e.settings = NewSettings(error);
  if (!e.settings) return false;
  // Settings must precede the synthesizer and renderer, which read them when created.
  fluid_settings_setnum(e.settings, "synth.sample-rate", options.rate);
  fluid_settings_setint(e.settings, "audio.period-size", BLOCK);
  fluid_settings_setstr(e.settings, "audio.file.name", path.c_str());
  fluid_settings_setstr(e.settings, "audio.file.type", "wav");
  fluid_settings_setstr(e.settings, "audio.file.format", "s16");
  e.synth = new_fluid_synth(e.settings);
  if (!e.synth) {
    *error = "FluidSynth could not make a synthesizer";
    return false;
  }
  if (!LoadSoundFont(e.synth, soundfont, error)) return false;
  e.renderer = new_fluid_file_renderer(e.synth);
  if (!e.renderer) {
    std::string why = LastEngineError();
    *error = "cannot write " + path + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  // One parser serves the whole render, so running status and split dumps carry over between
  // messages.
  MidiFeed feed(e.synth);
  int64_t last_usec = messages.empty() ? 0 : messages.back().usec;
  int64_t total = WavFrames(last_usec, options);
  size_t next = 0;
  for (int64_t frame = 0; frame < total; frame += BLOCK) {
    // Each message goes to the block boundary nearest its frame.
    while (next < messages.size() &&
           FrameAt(messages[next].usec, options.rate) < frame + BLOCK / 2) {
      feed.Feed(messages[next].bytes, messages[next].length);
      ++next;
    }
    if (fluid_file_renderer_process_block(e.renderer) != FLUID_OK) {
      std::string why = LastEngineError();
      *error = "writing " + path + " failed" + (why.empty() ? "" : " (" + why + ")");
      return false;
    }
    // The total is a multiple of BLOCK, so the last call reports exactly total of total.
    if (options.progress) options.progress(frame + BLOCK, total);
  }
  delete_fluid_file_renderer(e.renderer);  // finishes the file's header
  // Keeps the destructor from deleting the renderer again.
  e.renderer = nullptr;
  return true;
}

#else  // built without FluidSynth

bool RenderWav(const std::vector<SynthMessage>&, const std::string&, const WavRenderOptions&,
               std::string* error) {
  *error = "built without FluidSynth";
  return false;
}

#endif

}  // namespace quav::midiport::synth
