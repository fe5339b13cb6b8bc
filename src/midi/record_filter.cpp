#include "midi/record_filter.h"

namespace quav {

namespace {
// A single byte: the interrupt-time reader sees either the old or the new value.
volatile uint8_t record_filter = RECORD_FILTER_DEFAULT;
}  // namespace

uint8_t RecordFilter() { return record_filter; }

void SetRecordFilter(uint8_t bits) { record_filter = bits; }

bool RecordFilterKeeps(uint8_t status) {
  if (status < 0x80) return false;
  return (record_filter >> ((status >> 4) - 8)) & 1;
}

}  // namespace quav
