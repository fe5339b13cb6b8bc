// MIDI endpoint backend. synth: a General MIDI synthesizer inside the
// program (FluidSynth), playing through FluidSynth's own audio drivers.
// target: empty for the default SoundFont, or the path of a .sf2/.sf3 file.
//
// The audio driver is QUAV_AUDIO when set (a FluidSynth driver name such as
// pulseaudio, alsa or jack), else the first of pipewire, pulseaudio, alsa and
// jack that opens; QUAV_AUDIO=none never opens one. Messages play at the time
// they were sent for, a fixed latency later, at the matching audio frame.
// MIDI Stop (0xFC) releases every note and the sustain pedals, so stopping
// playback never leaves a note ringing.
// OpenOut returns nullptr with *error set when the endpoint cannot be opened;
// on success *description (when given) names the SoundFont and the driver.
// Foreground only (Send: the MPU-401 runner, as every MidiOut).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::synth {

std::unique_ptr<MidiOut> OpenOut(std::string_view soundfont, std::string* error,
                                 std::string* description = nullptr);

// The SoundFont used when none is named: the system's default General MIDI
// SoundFont (the default-GM links that Debian's SoundFont packages manage),
// else TimGM6mb. Empty when none is installed.
std::string DefaultSoundFont();

}  // namespace quav::midiport::synth
