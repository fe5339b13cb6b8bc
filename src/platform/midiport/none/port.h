// MIDI endpoint backend. No endpoint: Send drops, Poll finds nothing.
// Opening always succeeds.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::none {

std::unique_ptr<MidiOut> OpenOut();
std::unique_ptr<MidiIn> OpenIn();

}  // namespace quav::midiport::none
