// render --wav: a song's render played on the built-in synthesizer into a
// WAV file, with a progress bar on standard error when that is a terminal
// and the render takes longer than a second. Foreground only.
#pragma once

#include <string>

#include "midi/render.h"

namespace quav::tool {

struct WavToolOptions {
  std::string soundfont;  // empty: the default General MIDI SoundFont
  std::string rate_text;  // empty: 44100
};

// True when the file was written; false after telling why.
bool WriteRenderWav(const RenderResult& result, const std::string& path,
                    const WavToolOptions& options);

}  // namespace quav::tool
