#include "midi/liverec.h"

#include <atomic>

#include "midi/mpu.h"
#include "platform/report.h"
#include "song/heapmem.h"

namespace quav {
namespace {

constexpr int CHANNELS = 16;
constexpr int KEYS = 128;
constexpr uint32_t OVERFLOW_TICKS = 240;
// Open-note table entries: 0 none, else the take index + 1 of the Note
// waiting for its note-off (a take holds at most 65535 events, so every
// index fits). Notes held during the count-in are kept apart, in
// Recorder::pending, as PENDING | velocity, until recording starts.
constexpr uint8_t PENDING = 0x80;

enum RecState : uint8_t { EXPECT_TIMING, AFTER_TIMING, FIRST_DATA, SECOND_DATA, STOPPED };

struct Recorder {
  Stream* take = nullptr;
  Event* events = nullptr;  // the take's block, locked while recording
  uint16_t capacity = 0;
  std::atomic<uint16_t> count{0};
  uint32_t clock = 0;
  uint8_t state = STOPPED;
  uint8_t running_status = 0;
  uint8_t expected = 0;
  uint8_t first_data = 0;
  std::atomic<bool> end_seen{false};
  // The clock passed the last tick an event can have: nothing more is
  // stored, and the take counts as full.
  std::atomic<bool> past_last_tick{false};
  bool step_mode = false;
  bool count_in = false;
  uint16_t fixed_duration = 0;
  Handle open_handle = NULL_HANDLE;
  uint16_t* open = nullptr;  // CHANNELS x KEYS, locked while recording
  uint8_t pending[CHANNELS * KEYS] = {};  // count-in notes, not stored yet
};

Recorder rec;

bool Start(Stream& take, uint16_t capacity, uint32_t start, uint8_t running_status, bool step) {
  if (rec.state != STOPPED) {
    InternalError("liverec", __LINE__, "Recorder already running");
    return false;
  }
  Handle table = NULL_HANDLE;
  uint16_t* open = nullptr;
  if (!step) {
    table = AllocHandle(CHANNELS * KEYS * sizeof(uint16_t));
    if (table == NULL_HANDLE) return false;
    open = static_cast<uint16_t*>(LockHandle(table));
    for (int i = 0; i < CHANNELS * KEYS; ++i) open[i] = 0;
    for (uint8_t& held : rec.pending) held = 0;  // the recorder is stopped: safe here
  }
  uint16_t least = 1;
  if (capacity == 0) {  // as much as memory allows
    capacity = StreamFreeEvents(true);
    least = TAKE_MIN_EVENTS;
  }
  if (capacity < least || !AllocStream(take, capacity)) {
    if (table != NULL_HANDLE) {
      UnlockHandle(table);
      FreeHandle(table);
    }
    return false;
  }
  Event* events = static_cast<Event*>(LockHandle(take.handle));
  PicMaskPush();
  rec.take = &take;
  rec.events = events;
  rec.capacity = capacity;
  rec.count = 0;
  rec.clock = start;
  rec.running_status = running_status;
  rec.expected = static_cast<uint8_t>(MpuDataLength(running_status));
  rec.first_data = 0;
  rec.end_seen = false;
  rec.past_last_tick = false;
  rec.step_mode = step;
  rec.count_in = false;
  rec.fixed_duration = 0;
  rec.open_handle = table;
  rec.open = open;
  rec.state = EXPECT_TIMING;
  PicMaskPop();
  return true;
}


// Stores the message at the clock; the index of the new event, or -1 when
// the take is full.
int Store(uint8_t status, uint8_t data1, uint8_t data2) {
  uint16_t n = rec.count.load(std::memory_order_relaxed);
  if (n >= rec.capacity) return -1;
  if (rec.clock > TIME_MASK) {
    // A time that would wrap to the start of the song is not stored.
    rec.past_last_tick.store(true, std::memory_order_release);
    return -1;
  }
  rec.events[n] = MakeEvent(rec.clock & TIME_MASK, status, data1, data2, 0);
  rec.count.store(static_cast<uint16_t>(n + 1), std::memory_order_release);
  return n;
}

void CloseOpen(uint16_t& slot) {
  if (slot != 0) {
    // Event times are 24 bits; a note longer than 16 bits of ticks keeps
    // the longest duration there is rather than a wrapped one.
    Event& e = rec.events[slot - 1];
    uint32_t d = (rec.clock - e.time()) & TIME_MASK;
    e.duration = d > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(d);
  }
  slot = 0;
}

void NoteOn(uint8_t status, uint8_t key, uint8_t velocity) {
  if (rec.step_mode) {
    int i = Store(status, key, velocity);
    if (i >= 0) rec.events[i].duration = rec.fixed_duration;
    return;
  }
  const int i = (status & 0x0F) * KEYS + key;
  if (rec.count_in) {
    rec.pending[i] = static_cast<uint8_t>(PENDING | velocity);
    return;
  }
  if (rec.count.load(std::memory_order_relaxed) >= rec.capacity) return;
  uint16_t& slot = rec.open[i];
  CloseOpen(slot);
  slot = static_cast<uint16_t>(Store(status, key, velocity) + 1);
}

void NoteOff(uint8_t channel, uint8_t key) {
  if (rec.step_mode) return;
  const int i = channel * KEYS + key;
  rec.pending[i] = 0;  // let go during the count-in: never recorded
  CloseOpen(rec.open[i]);
}

void Message(uint8_t data2) {
  uint8_t status = rec.running_status;
  uint8_t kind = status & 0xF0;
  if (kind == 0x80 || (kind == 0x90 && data2 == 0)) {
    NoteOff(status & 0x0F, rec.first_data & 0x7F);
  } else if (kind == 0x90) {
    NoteOn(status, rec.first_data & 0x7F, data2);
  } else {
    Store(status, rec.first_data, data2);
  }
  rec.state = EXPECT_TIMING;
}

void FirstData(uint8_t b) {
  if (rec.expected == 1) {
    rec.first_data = b;
    Message(0);
  } else if (rec.expected == 2) {
    rec.first_data = b;
    rec.state = SECOND_DATA;
  } else {
    rec.state = EXPECT_TIMING;  // data without a usable status: dropped
  }
}

}  // namespace

bool StartLiveRecord(Stream& take, uint32_t start, uint8_t running_status) {
  return Start(take, 0, start, running_status, false);
}

bool StartLiveRecordSized(Stream& take, uint16_t capacity, uint32_t start,
                          uint8_t running_status) {
  return Start(take, capacity == 0 ? 1 : capacity, start, running_status, false);
}

bool StartStepRecord(Stream& take, uint16_t capacity, uint32_t start, uint8_t running_status) {
  return Start(take, capacity == 0 ? 1 : capacity, start, running_status, true);
}

void SetStepPosition(uint32_t time, uint16_t duration) {
  if (!rec.step_mode || rec.state == STOPPED) {
    InternalError("liverec", __LINE__, "Step position outside step mode");
    return;
  }
  PicMaskPush();
  rec.clock = time;
  rec.fixed_duration = duration;
  PicMaskPop();
}

void SetCountIn(bool on) {
  if (rec.state == STOPPED || rec.step_mode) return;
  PicMaskPush();
  if (rec.count_in && !on) {
    for (int i = 0; i < CHANNELS * KEYS; ++i) {
      const uint8_t held = rec.pending[i];
      if (!(held & PENDING)) continue;
      rec.pending[i] = 0;
      CloseOpen(rec.open[i]);
      int n = Store(static_cast<uint8_t>(0x90 | i / KEYS), static_cast<uint8_t>(i % KEYS),
                    static_cast<uint8_t>(held & 0x7F));
      if (n >= 0) rec.open[i] = static_cast<uint16_t>(n + 1);
    }
  }
  rec.count_in = on;
  PicMaskPop();
}

void SetRecordClock(uint32_t t) {
  PicMaskPush();
  rec.clock = t;
  PicMaskPop();
}

void RecordByte(uint8_t b) {
  switch (rec.state) {
    case EXPECT_TIMING:
      if (b == 0xF8) {
        if (!rec.step_mode) rec.clock += OVERFLOW_TICKS;
        return;
      }
      if (!rec.step_mode) rec.clock += b;
      rec.state = AFTER_TIMING;
      return;
    case AFTER_TIMING:
      if (b == 0xFC) {
        rec.end_seen.store(true, std::memory_order_release);
        rec.state = EXPECT_TIMING;
      } else if (b >= 0xF0) {
        rec.state = EXPECT_TIMING;  // 0xF8 no-op, 0xF9 measure end, system kinds
      } else if (b & 0x80) {
        rec.running_status = b;
        rec.expected = static_cast<uint8_t>(MpuDataLength(b));
        rec.state = FIRST_DATA;
      } else {
        FirstData(b);
      }
      return;
    case FIRST_DATA:
      FirstData(b);
      return;
    case SECOND_DATA:
      Message(b);
      return;
    default:
      return;  // stopped
  }
}

uint16_t StopLiveRecord() {
  if (rec.state == STOPPED) return 0;
  PicMaskPush();
  if (rec.open) {
    for (int i = 0; i < CHANNELS * KEYS; ++i) {
      rec.pending[i] = 0;  // a count-in never ended
      CloseOpen(rec.open[i]);
    }
  }
  rec.state = STOPPED;
  rec.count_in = false;
  PicMaskPop();
  if (rec.open_handle != NULL_HANDLE) {
    UnlockHandle(rec.open_handle);
    FreeHandle(rec.open_handle);
  }
  rec.open_handle = NULL_HANDLE;
  rec.open = nullptr;
  if (rec.take && rec.take->handle != NULL_HANDLE) UnlockHandle(rec.take->handle);
  rec.take = nullptr;
  rec.events = nullptr;
  return rec.count.load();
}

bool TakeFull() {
  return (rec.capacity != 0 && rec.count.load(std::memory_order_acquire) >= rec.capacity) ||
         rec.past_last_tick.load(std::memory_order_acquire);
}
bool EndSeen() { return rec.end_seen.load(std::memory_order_acquire); }
uint16_t RecordedCount() { return rec.count.load(std::memory_order_acquire); }
bool RecorderRunning() { return rec.state != STOPPED; }

}  // namespace quav
