// MIDI endpoint backend. A rawmidi or serial device, or a FIFO, written and read as raw bytes.
// target: the path. A FIFO needs its reader before MIDI Out opens.
// Open* return nullptr with *error set when the endpoint cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::raw {

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error);
std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error);

}  // namespace quav::midiport::raw
