// liverec: the live record buffer, filled from MIDI In at interrupt time.
//
// The receive decoder (midi/mpu_decode.h) hands every recorded byte to
// RecordByte: timing bytes (ticks since the previous recorded item), 0xF8
// (240 ticks without input), marks and MIDI messages with running status.
// The recorder keeps the song time of the next byte, turns Note-on /
// Note-off pairs into single Note events with durations and appends every
// message to the take, a Stream allocated before recording starts and not
// resized until it has stopped. Step mode (step recording) keeps the clock
// where the foreground puts it and gives every Note a fixed duration.
//
// Units: ticks (32-bit clock; events hold the low 24 bits), event counts.
// Threads: RecordByte runs at interrupt time and only appends to the take
// and updates the open-note table. The foreground starts and stops the
// recorder (with the interface's IRQ blocked around the change) and reads
// the count, the end flag and the full state; it touches the take only
// after StopLiveRecord.
#pragma once

#include <cstdint>

#include "song/stream.h"

namespace quav {

// Fewest events a take may hold for recording to start.
constexpr uint16_t TAKE_MIN_EVENTS = 100;

// Allocates the open-note table and the take (every event memory allows, at
// least TAKE_MIN_EVENTS; the take's count is its capacity until the stop)
// and starts live mode with the clock at start and the decoder's running
// status. False when memory is short; nothing is then left allocated and
// take stays empty.
bool StartLiveRecord(Stream& take, uint32_t start, uint8_t running_status);
// Live mode into a take of exactly capacity events (note entry uses two).
bool StartLiveRecordSized(Stream& take, uint16_t capacity, uint32_t start,
                          uint8_t running_status);
// Step mode into a take of capacity events: no open-note table; timing
// bytes do not move the clock; Notes get the fixed duration.
bool StartStepRecord(Stream& take, uint16_t capacity, uint32_t start, uint8_t running_status);
// Step mode only (otherwise an internal error): the clock and the fixed
// duration of the following Notes.
void SetStepPosition(uint32_t time, uint16_t duration);

// Count-in: while on, notes played are only remembered; a note released
// before the count-in ends is dropped. Turning it off stores every note
// still held as starting at the clock (the record start), so a downbeat
// played a little early is kept. Other messages are stored as they come.
// Foreground, before and after the count-in.
void SetCountIn(bool on);
// Moves the clock (foreground, before the interface starts recording).
void SetRecordClock(uint32_t t);

// Interrupt time: one byte from the decoder.
void RecordByte(uint8_t b);

// Closes every open note at the clock, frees the open-note table and stops
// the recorder; the take keeps its block (count = capacity). Returns the
// number of events stored. Foreground.
uint16_t StopLiveRecord();

// count >= capacity, or a message came after the last tick an event can
// have (0xFFFFFF; it is not stored, so the take never wraps to the start).
bool TakeFull();
bool EndSeen();    // data end (0xFC after a timing byte) arrived
uint16_t RecordedCount();
bool RecorderRunning();

}  // namespace quav
