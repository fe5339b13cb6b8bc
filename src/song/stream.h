// stream: the Event record and the event streams that hold all recorded music.
//
// An Event is the 8-byte record kept in streams and written unchanged to work
// files (little-endian). A Stream is a heap Handle plus an event count; its
// block holds exactly count events, sorted by time, ties in insertion order.
// Times are ticks, 24 bits inside an Event; counts and positions are 16-bit,
// so a stream holds at most MAX_STREAM_EVENTS events.
//
// Streams are plain values: copying one does not copy the events, so exactly
// one Stream owns a block; ownership moves by copying the value and resetting
// the source to empty. Addresses returned here are heap addresses, valid only
// until the next heap call that can move blocks (any allocation or resize,
// including every operation here that returns an address or 1/0).
//
// Out of memory is a result (null or 0), never a report; inconsistent streams
// and bad positions are reported as internal errors of module "stream" and
// leave the stream as it was. Foreground only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "song/heapmem.h"

namespace quav {

constexpr uint32_t TIME_MASK = 0xFFFFFF;   // an Event's time is 24 bits
constexpr uint16_t MAX_STREAM_EVENTS = 0xFFFF;

struct Event {
  uint8_t time_bytes[3];  // ticks, low byte first; use time() / set_time()
  uint8_t status;         // kind nibble and channel; 0xF0 for a sysex slot reference
  uint8_t data1;
  uint8_t data2;
  uint16_t duration;      // Note events: length in ticks

  // One 32-bit load: bytes 0-2 are the time, byte 3 the status.
  uint32_t time() const {
    uint32_t v;
    std::memcpy(&v, this, sizeof v);
    return v & TIME_MASK;
  }
  // Stores t masked to 24 bits; the status byte is left alone.
  void set_time(uint32_t t) {
    time_bytes[0] = static_cast<uint8_t>(t);
    time_bytes[1] = static_cast<uint8_t>(t >> 8);
    time_bytes[2] = static_cast<uint8_t>(t >> 16);
  }
};

constexpr Event MakeEvent(uint32_t time, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0,
                          uint16_t duration = 0) {
  return Event{{static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8),
                static_cast<uint8_t>(time >> 16)},
               status, data1, data2, duration};
}

// The in-memory record is the on-disk record.
static_assert(std::endian::native == std::endian::little, "Event layout assumes a little-endian host");
static_assert(sizeof(Event) == 8);
static_assert(std::is_trivially_copyable_v<Event> && std::is_standard_layout_v<Event>);
static_assert(offsetof(Event, time_bytes) == 0 && offsetof(Event, status) == 3 &&
              offsetof(Event, data1) == 4 && offsetof(Event, data2) == 5 &&
              offsetof(Event, duration) == 6);

struct Stream {
  Handle handle = NULL_HANDLE;  // NULL_HANDLE exactly when count is 0
  uint16_t count = 0;
};
static_assert(sizeof(Stream) == 4);

// The current address of the stream's events; null for an empty stream.
inline Event* StreamEvents(const Stream& s) {
  return s.handle == NULL_HANDLE ? nullptr : static_cast<Event*>(HandlePtr(s.handle));
}

// Gives an empty stream a block for n events (contents undefined); count = n.
// Null when memory ran out (the stream stays empty). A stream that still has a
// block, or n = 0, is reported; the old block is released first, and n = 0
// leaves the stream empty with a null result.
Event* AllocStream(Stream& s, uint16_t n);
// Releases the block; the stream becomes empty.
void FreeStream(Stream& s);
// count = n keeping the first min(old, n) events; n = 0 frees the stream and
// gives null. The stream must have a block. Null on failure, stream unchanged.
Event* ResizeStream(Stream& s, uint16_t n);
// Replaces dst's events with a copy of src's. An empty src is reported and
// leaves dst alone (result 1). 0 when memory ran out (dst keeps its events).
int CloneStream(const Stream& src, Stream& dst);
// Inserts e before position index (index = count appends). 0 when memory ran
// out or the stream is full (MAX_STREAM_EVENTS); the stream is then unchanged.
int InsertEvent(Stream& s, uint16_t index, const Event& e);
// Removes the event at index; the block is released with the last event.
void DeleteEvent(Stream& s, uint16_t index);
// Removes the events at positions first .. end - 1.
void DeleteEventRange(Stream& s, uint16_t first, uint16_t end);
// Inserts copies of all of src's events before position index of dst. 0 when
// memory ran out or the result would exceed MAX_STREAM_EVENTS (dst unchanged).
// src and dst must be different streams.
int InsertStream(Stream& dst, uint16_t index, const Stream& src);
// Time-merges a and b into out, b's times moved by offset ticks (masked to 24
// bits; the order is decided on the unmasked sum). At equal times b's event
// comes first. A consumed input is left empty. out may be a or b (the usual
// "merge into this track" call); that input is then consumed whatever its
// flag says, as out replaces it. Otherwise out's previous events are freed
// first. 0 when memory ran out or the result would exceed MAX_STREAM_EVENTS;
// the inputs are then untouched.
int MergeStreams(Stream& out, Stream& a, bool consume_a, Stream& b, bool consume_b, int32_t offset);
// Sorts by time with a Shell sort; not stable (equal times may swap).
void SortStream(Stream& s);
// How many more events memory is considered to hold: the total free bytes, or
// with compact_first the largest free block after a compaction, capped at
// what one stream can hold, less a 4096-byte reserve, in events
// (0 .. MAX_STREAM_EVENTS).
uint16_t StreamFreeEvents(bool compact_first);

}  // namespace quav
