// MIDI endpoint backend. ALSA sequencer: client "Quaverly" with ports midi_out and midi_in.
// target: empty, or CLIENT:PORT (names or numbers) to connect to. With no
// target and QUAV_MIDI_CONNECT not "none", MIDI Out connects to the first
// port that takes writes and is no through port (a known soft synth first),
// MIDI In from the first hardware source; *connected (when given) names it.
// Open* return nullptr with *error set when the endpoint cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::alsa {

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error,
                                 std::string* connected = nullptr);
// MIDI Out only when something already listens on the port (for auto);
// nullptr with *error set otherwise.
std::unique_ptr<MidiOut> OpenConnectedOut(std::string* error, std::string* connected = nullptr);
std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error,
                               std::string* connected = nullptr);

}  // namespace quav::midiport::alsa
