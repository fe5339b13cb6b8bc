#include "midi/noteoff_queue.h"

#include <utility>

namespace quav {

void ClearNoteOffs(NoteOffQueue& q) {
  q.count = 0;
  q.entry[0] = NoteOff{0, 0, 0};
}

bool PushNoteOff(NoteOffQueue& q, NoteOff n) {
  if (NoteOffsFull(q)) return false;
  if (n.time == 0) n.time = 1;  // the sentinel's time must stay below every entry
  int i = ++q.count;
  // Up past every parent that is not earlier; the sentinel (time 0) stops it.
  while (q.entry[i >> 1].time >= n.time) {
    q.entry[i] = q.entry[i >> 1];
    i >>= 1;
  }
  q.entry[i] = n;
  return true;
}

NoteOff PopNoteOff(NoteOffQueue& q) {
  NoteOff top = q.entry[1];
  NoteOff last = q.entry[q.count--];
  int i = 1;
  for (;;) {
    int child = i * 2;
    if (child > q.count) break;
    if (child < q.count && q.entry[child + 1].time < q.entry[child].time) ++child;
    if (q.entry[child].time >= last.time) break;
    q.entry[i] = q.entry[child];
    i = child;
  }
  if (q.count > 0) q.entry[i] = last;
  return top;
}

bool RaiseEarliestNoteOff(NoteOffQueue& q, uint8_t key, uint8_t channel) {
  if (q.count == 0) return false;
  const uint32_t earliest = q.entry[1].time;
  for (int i = 1; i <= q.count; ++i) {
    const NoteOff& n = q.entry[i];
    if (n.time != earliest || n.key != key || n.channel != channel) continue;
    // Two entries of the same time trade places: the heap order holds.
    std::swap(q.entry[1], q.entry[i]);
    return true;
  }
  return false;
}

}  // namespace quav
