// record_filter: which kinds of MIDI message live recording keeps.
//
// Bit k set keeps status kind 0x80 + 16 k (bit 0 Note-off ... bit 6 Pitch
// wheel, bit 7 the system kinds 0xF0-0xFF). The interface's input decoder
// reads it at interrupt time; the foreground changes it only through
// SetRecordFilter. Saved with the song.
#pragma once

#include <cstdint>

namespace quav {

// Key after-touch and channel after-touch blocked.
constexpr uint8_t RECORD_FILTER_DEFAULT = 0xDB;

uint8_t RecordFilter();
void SetRecordFilter(uint8_t bits);
// True when the filter keeps messages with this status byte.
bool RecordFilterKeeps(uint8_t status);

}  // namespace quav
