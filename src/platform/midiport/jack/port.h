// MIDI endpoint backend. JACK: client "Quaverly" with ports midi_out and midi_in; events are
// placed at their exact frame offsets, one period after they were sent.
// target: empty, or a port name to connect to. Never starts a server.
// With no target and QUAV_MIDI_CONNECT not "none", MIDI Out connects to the
// first physical MIDI playback port, else to another client's MIDI input (a
// soft synth), and MIDI In from the first physical MIDI capture port; the
// port connected to is put in *connected (when given), else it is left empty.
// Open* return nullptr with *error set when the endpoint cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/midiport/midi_port.h"

namespace quav::midiport::jack {

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error,
                                 std::string* connected = nullptr);
std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error,
                               std::string* connected = nullptr);

// The running server's sample rate, or 0 when none runs (or built without JACK).
unsigned ServerSampleRate();

}  // namespace quav::midiport::jack
