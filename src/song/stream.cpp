/*
 * Builds, edits, merges and sorts event arrays that live in movable heap blocks. Edits that grow a
 * stream resize its block first, fetch the address afresh and then open a gap, while deletions
 * close the gap first and shrink last, because a shrink cuts off the tail. Checks and heap calls
 * that can fail come before the events of an existing stream are touched, so a failed edit leaves
 * them in place. Merging fills a separate result and hands it over at the end.
 */
#include "song/stream.h"

#include <algorithm>

#include "platform/report.h"

namespace quav {
namespace {

// Counts are widened to 32 bits before multiplying: 65535 events give 524280 bytes, within the
// heap's limit for one block.
constexpr uint32_t Bytes(uint32_t events) { return events * static_cast<uint32_t>(sizeof(Event)); }

// Uses memmove because callers shift events within one block, where the source and target ranges
// overlap.
void MoveEvents(Event* to, const Event* from, uint32_t n) {
  if (n != 0) std::memmove(to, from, Bytes(n));
}

// b's time moved by offset and masked; a's time is kept as it is.
Event Shifted(const Event& e, int32_t offset) {
  Event out = e;
  out.set_time(static_cast<uint32_t>(static_cast<int64_t>(e.time()) + offset));
  return out;
}

void ShiftAll(const Stream& s, int32_t offset) {
  if (offset == 0) return;
  Event* ev = StreamEvents(s);
  for (uint32_t i = 0; i < s.count; ++i) ev[i] = Shifted(ev[i], offset);
}

// out takes src's block if consume is set, else a copy. 0 when the copy
// could not be made.
int TakeOrClone(Stream& out, Stream& src, bool consume) {
  if (consume) {
    // Copies the value and then empties src, so the block keeps exactly one owner.
    out = src;
    src = Stream{};
    return 1;
  }
  return CloneStream(src, out);
}

}  // namespace

Event* AllocStream(Stream& s, uint16_t n) {
  if (s.handle != NULL_HANDLE) {
    InternalError("stream", __LINE__, "AllocStream");
    FreeStream(s);  // the caller forgot; do not lose the block
  }
  if (n == 0) {
    InternalError("stream", __LINE__, "AllocStream");
    s = Stream{};
    return nullptr;
  }
  Handle h = AllocHandle(Bytes(n));
  if (h == NULL_HANDLE) {
    s = Stream{};
    return nullptr;
  }
  s.handle = h;
  s.count = n;
  return StreamEvents(s);
}

void FreeStream(Stream& s) {
  // A count without a block is reported, but the stream is still reset to empty below.
  if (s.count != 0 && s.handle == NULL_HANDLE) InternalError("stream", __LINE__, "FreeStream");
  if (s.handle != NULL_HANDLE) FreeHandle(s.handle);
  s = Stream{};
}

Event* ResizeStream(Stream& s, uint16_t n) {
  if (n == 0) {
    FreeStream(s);
    return nullptr;
  }
  // The count changes only after the heap agrees, so a failure leaves handle and count matching.
  if (!ResizeHandle(s.handle, Bytes(n))) return nullptr;
  s.count = n;
  return StreamEvents(s);
}

int CloneStream(const Stream& src, Stream& dst) {
  if (src.handle == NULL_HANDLE || src.count == 0) {
    InternalError("stream", __LINE__, "CloneStream");
    return 1;
  }
  if (&src == &dst) return 1;
  const uint16_t n = src.count;
  // An existing block is resized rather than freed and replaced, so dst still has its old events
  // if memory runs out.
  if (dst.handle == NULL_HANDLE) {
    Handle h = AllocHandle(Bytes(n));
    if (h == NULL_HANDLE) return 0;
    dst.handle = h;
  } else if (!ResizeHandle(dst.handle, Bytes(n))) {
    return 0;
  }
  dst.count = n;
  // Both addresses after the heap call: it may have moved either block.
  std::memcpy(StreamEvents(dst), StreamEvents(src), Bytes(n));
  return 1;
}

int InsertEvent(Stream& s, uint16_t index, const Event& e) {
  if (s.handle == NULL_HANDLE && s.count != 0) {
    InternalError("stream", __LINE__, "");
    return 0;
  }
  if (index > s.count) {
    InternalError("stream", __LINE__, "range error");
    return 0;
  }
  if (s.count == MAX_STREAM_EVENTS) return 0;
  const Event copy = e;  // e may live in this very block, which may move
  const uint16_t old = s.count;
  if (s.handle == NULL_HANDLE) {
    Handle h = AllocHandle(Bytes(1));
    if (h == NULL_HANDLE) return 0;
    s.handle = h;
  } else if (!ResizeHandle(s.handle, Bytes(old + 1u))) {
    return 0;
  }
  Event* ev = StreamEvents(s);
  // With 4 events and index 1, events 1 to 3 move up to 2 to 4, leaving slot 1 for the copy.
  MoveEvents(ev + index + 1, ev + index, old - index);
  ev[index] = copy;
  s.count = static_cast<uint16_t>(old + 1);
  return 1;
}

void DeleteEvent(Stream& s, uint16_t index) {
  if (s.count != 0 && s.handle == NULL_HANDLE) {
    InternalError("stream", __LINE__, "");
    return;
  }
  if (index >= s.count) {
    InternalError("stream", __LINE__, "range error");
    return;
  }
  Event* ev = StreamEvents(s);
  MoveEvents(ev + index, ev + index + 1, s.count - index - 1u);
  s.count = static_cast<uint16_t>(s.count - 1);
  if (s.count == 0) {
    // The last event frees the block instead of resizing it to 0 bytes, which would show the
    // heap's warning box and leave an empty stream with a handle.
    FreeHandle(s.handle);
    s.handle = NULL_HANDLE;
  } else {
    ResizeHandle(s.handle, Bytes(s.count));  // a shrink never fails
  }
}

void DeleteEventRange(Stream& s, uint16_t first, uint16_t end) {
  if (first == end || s.count == 0) return;
  if (first > end || end > s.count) {
    InternalError("stream", __LINE__, "range error");
    return;
  }
  const uint16_t n = static_cast<uint16_t>(s.count - (end - first));
  if (n == 0) {
    FreeStream(s);
    return;
  }
  Event* ev = StreamEvents(s);
  // Removing 2 up to 5 from 8 events moves the last 3 down to position 2, before the resize to 5
  // cuts the tail.
  MoveEvents(ev + first, ev + end, s.count - end);
  ResizeStream(s, n);
}

int InsertStream(Stream& dst, uint16_t index, const Stream& src) {
  if (src.count == 0) return 1;
  if (src.handle == dst.handle) {
    InternalError("stream", __LINE__, "InsertStream");
    return 0;
  }
  if (index > dst.count) {
    InternalError("stream", __LINE__, "range error");
    return 0;
  }
  const uint16_t n = src.count;
  const uint16_t old = dst.count;
  if (uint32_t{old} + n > MAX_STREAM_EVENTS) return 0;
  if (old == 0) {
    if (!AllocStream(dst, n)) return 0;
  } else if (!ResizeStream(dst, static_cast<uint16_t>(old + n))) {
    return 0;
  }
  Event* ev = StreamEvents(dst);
  // Uses the old count, since dst.count already includes the new events. With old 5, index 2 and n
  // 3, events 2 to 4 move to 5 to 7 and src fills the gap.
  MoveEvents(ev + index + n, ev + index, old - index);
  std::memcpy(ev + index, StreamEvents(src), Bytes(n));
  return 1;
}

int MergeStreams(Stream& out, Stream& a, bool consume_a, Stream& b, bool consume_b, int32_t offset) {
  if (&out == &a) consume_a = true;
  if (&out == &b) consume_b = true;
  // Freed before the result is allocated, so a separate out is empty even if the merge then
  // returns 0.
  if (&out != &a && &out != &b) FreeStream(out);

  Stream result;
  if (a.count == 0 && b.count == 0) {
    out = result;
    return 1;
  }
  if (a.count == 0) {
    if (!TakeOrClone(result, b, consume_b)) return 0;
    ShiftAll(result, offset);
    out = result;
    return 1;
  }
  if (b.count == 0) {
    if (!TakeOrClone(result, a, consume_a)) return 0;
    out = result;
    return 1;
  }

  const uint32_t total = uint32_t{a.count} + b.count;
  if (total > MAX_STREAM_EVENTS) return 0;
  Event* to = AllocStream(result, static_cast<uint16_t>(total));
  if (!to) return 0;
  // The allocation may have moved both inputs: their addresses only now.
  const Event* pa = StreamEvents(a);
  const Event* pb = StreamEvents(b);
  const Event* const a_end = pa + a.count;
  const Event* const b_end = pb + b.count;
  while (pa != a_end && pb != b_end) {
    // Comparing signed 64-bit sums keeps early events first: time 5 with offset -10 counts as -5
    // and precedes a's time 0, although it is stored masked as 0xFFFFFB.
    if (static_cast<int64_t>(pb->time()) + offset <= static_cast<int64_t>(pa->time())) {
      *to++ = Shifted(*pb++, offset);
    } else {
      *to++ = *pa++;
    }
  }
  while (pb != b_end) *to++ = Shifted(*pb++, offset);
  // What remains of a needs no shift, so it is moved as one run.
  MoveEvents(to, pa, static_cast<uint32_t>(a_end - pa));

  // Inputs are freed before out is assigned; when out is one of them, the reverse order would free
  // the new result.
  if (consume_a) FreeStream(a);
  if (consume_b) FreeStream(b);  // a no-op when b is a and already freed
  out = result;
  return 1;
}

void SortStream(Stream& s) {
  if (s.count < 2) return;
  Event* ev = StreamEvents(s);
  const uint32_t n = s.count;
  // Gaps halve down to 1, for example 5, 2, 1 for 10 events; the final pass with gap 1 compares
  // neighbours and guarantees full order.
  for (uint32_t gap = n / 2; gap > 0; gap /= 2) {
    for (uint32_t i = gap; i < n; ++i) {
      for (uint32_t j = i; j >= gap && ev[j - gap].time() > ev[j].time(); j -= gap) {
        std::swap(ev[j - gap], ev[j]);
      }
    }
  }
}

uint16_t StreamFreeEvents(bool compact_first) {
  // Capped at what one stream can hold: a take or a paste never needs more,
  // and the result fits the 16-bit counts that use it.
  constexpr uint32_t RESERVE = 4096;
  // At the cap, (528376 - 4096) / 8 gives 65535, the largest value the 16-bit result can hold.
  constexpr uint32_t CAP = RESERVE + MAX_STREAM_EVENTS * uint32_t{sizeof(Event)};
  uint32_t bytes = compact_first ? HeapLargestFree(true) : HeapFreeBytes();
  bytes = std::min(bytes, CAP);
  if (bytes <= RESERVE) return 0;
  return static_cast<uint16_t>((bytes - RESERVE) / sizeof(Event));
}

}  // namespace quav
