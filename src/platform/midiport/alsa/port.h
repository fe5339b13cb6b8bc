// MIDI endpoint backend. ALSA sequencer: client "Quaverly" with ports midi_out and midi_in.
// target: empty, or CLIENT:PORT (names or numbers) to connect to.
// Open* return nullptr with *error set when the endpoint cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::alsa {

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error);
// MIDI Out only when something already listens on the port (for auto);
// nullptr with *error set otherwise.
std::unique_ptr<MidiOut> OpenConnectedOut(std::string* error);
std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error);

}  // namespace quav::midiport::alsa
