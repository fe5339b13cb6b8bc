/*
 * Gives callers real endpoint objects even when no device is in use, so they can call through
 * MidiOut and MidiIn without a null test.
 */
#include "platform/midiport/none/port.h"

namespace quav::midiport::none {
namespace {

class NoOut final : public MidiOut {
 public:
  void Send(const uint8_t*, size_t, int64_t, int) override {}
};

class NoIn final : public MidiIn {
 public:
  size_t Poll(MidiInByte*, size_t) override { return 0; }
};

}  // namespace

std::unique_ptr<MidiOut> OpenOut() { return std::make_unique<NoOut>(); }
std::unique_ptr<MidiIn> OpenIn() { return std::make_unique<NoIn>(); }

}  // namespace quav::midiport::none
