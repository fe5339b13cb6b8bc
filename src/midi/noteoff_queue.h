// noteoff_queue: the note-offs playback owes, one small min-heap per
// interface track channel.
//
// Notes are stored with durations, so playback schedules each note's end
// itself. A queue holds at most NOTE_OFF_QUEUE_SIZE entries in slots 1-63;
// slot 0 keeps time 0 and stops the upward sift, so every entry's time must
// be at least 1 (PushNoteOff raises a 0 to 1; a note-off is never due at the
// song's first tick). Times are ticks.
//
// Interrupt time (playback's request handlers) and the foreground while the
// interface's IRQ is blocked (arming). No allocation, O(log n) per call.
#pragma once

#include <cstdint>

namespace quav {

constexpr int NOTE_OFF_QUEUE_SIZE = 63;

struct NoteOff {
  uint32_t time;    // tick the note ends
  uint8_t key;      // key as sent (after transposition)
  uint8_t channel;  // MIDI channel 0-15 as sent
  uint8_t port = 0; // MIDI Out port 0-15 the note was sent on
};

struct NoteOffQueue {
  NoteOff entry[NOTE_OFF_QUEUE_SIZE + 1];  // entry[0] is the sentinel
  int count;
};

// Empties the queue and sets the sentinel.
void ClearNoteOffs(NoteOffQueue& q);
inline bool NoteOffsFull(const NoteOffQueue& q) { return q.count >= NOTE_OFF_QUEUE_SIZE; }
inline bool NoteOffsEmpty(const NoteOffQueue& q) { return q.count == 0; }
// The earliest entry; only when not empty.
inline const NoteOff& EarliestNoteOff(const NoteOffQueue& q) { return q.entry[1]; }
// False (queue unchanged) when full; playback makes room before it starts a
// note, so it never sees false.
bool PushNoteOff(NoteOffQueue& q, NoteOff n);
// Removes and returns the earliest entry; only when not empty.
NoteOff PopNoteOff(NoteOffQueue& q);
// Makes the entry of key on channel that is due together with the earliest
// the one PopNoteOff takes next; false (queue unchanged) when there is none.
bool RaiseEarliestNoteOff(NoteOffQueue& q, uint8_t key, uint8_t channel);

}  // namespace quav
