#include <unistd.h>

#include "platform/midiport/synth/port.h"

namespace quav::midiport::synth {

std::string DefaultSoundFont() {
  // The default-GM links follow the user's choice among the installed
  // SoundFont packages (update-alternatives); TimGM6mb is the small one the
  // build scripts install.
  static const char* const kCandidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/sounds/sf3/default-GM.sf3",
      "/usr/share/sounds/sf2/TimGM6mb.sf2",
  };
  for (const char* path : kCandidates) {
    if (access(path, R_OK) == 0) return path;
  }
  return {};
}

}  // namespace quav::midiport::synth
