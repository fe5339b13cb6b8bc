// MIDI endpoint backend. Time-stamped text capture of MIDI Out: one line per message,
// seconds since the endpoint opened and the bytes in hex. MIDI In from a
// file is not offered (OpenIn says so).
// Open* return nullptr with *error set when the endpoint cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::file {

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error);
std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error);

}  // namespace quav::midiport::file
