#include "midi/noteoff_queue.h"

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

namespace {

// Fills slot i (emptied by a removal) with the last entry, moved up or down
// to its place.
void RemoveAt(NoteOffQueue& q, int i) {
  NoteOff last = q.entry[q.count--];
  if (i > q.count) return;  // the last entry itself went
  while (q.entry[i >> 1].time > last.time) {  // the sentinel (time 0) stops it
    q.entry[i] = q.entry[i >> 1];
    i >>= 1;
  }
  for (;;) {
    int child = i * 2;
    if (child > q.count) break;
    if (child < q.count && q.entry[child + 1].time < q.entry[child].time) ++child;
    if (q.entry[child].time >= last.time) break;
    q.entry[i] = q.entry[child];
    i = child;
  }
  q.entry[i] = last;
}

}  // namespace

NoteOff PopNoteOff(NoteOffQueue& q) {
  NoteOff top = q.entry[1];
  RemoveAt(q, 1);
  return top;
}

bool TakeNoteOff(NoteOffQueue& q, uint32_t time, uint8_t key, uint8_t channel, NoteOff* out) {
  for (int i = 1; i <= q.count; ++i) {
    const NoteOff& n = q.entry[i];
    if (n.time == time && n.key == key && n.channel == channel) {
      *out = n;
      RemoveAt(q, i);
      return true;
    }
  }
  return false;
}

}  // namespace quav
