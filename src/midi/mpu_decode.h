// The receive decoder: every byte the MPU-401 sends to the program, read by
// the interrupt service or while a command waits for its acknowledge, is fed
// here one at a time. It hands track data requests, conductor requests and
// clock ticks to playback, recorded MIDI data to the recorder and system
// exclusive bytes to the librarian's receive buffer, and keeps the flags the
// foreground polls.
//
// Threads: Feed and everything it calls run at interrupt time (the IRQ lock
// held). The flags and counters are atomics so the foreground may read them
// without the lock; changes the foreground makes go through the setters.
#pragma once

#include <atomic>
#include <cstdint>

namespace quav {

// Where decoded input goes. Every entry is called at interrupt time, must not
// allocate, wait or lock, and may be null: a null receiver's calls are
// counted and otherwise ignored.
struct MpuReceivers {
  void (*track_request)(int track) = nullptr;     // 0xF0 + track, track 0-7
  void (*conductor_request)() = nullptr;          // 0xF9
  void (*clock_tick)() = nullptr;                 // 0xFD
  void (*record_byte)(uint8_t b) = nullptr;       // record data, timing bytes and marks
  void (*sysex_byte)(uint8_t b) = nullptr;        // 0xF0 ... 0xF7 from MIDI In
};

// Calls that found no receiver, by kind.
struct MpuUnserved {
  uint32_t track_requests;
  uint32_t conductor_requests;
  uint32_t clock_ticks;
  uint32_t record_bytes;
  uint32_t sysex_bytes;
};

inline constexpr uint8_t RECORD_FILTER_DEFAULT = 0xDB;  // key and channel pressure blocked

// Data bytes after a status: 1 for 0xC0-0xDF, 2 for 0x80-0xBF and 0xE0-0xEF,
// 0 for anything else.
int MpuDataLength(uint8_t status);

class MpuDecoder {
 public:
  enum class State : uint8_t { Idle, AfterTiming, Data, System, Sysex, SongPositionLsb,
                               SongPositionMsb, SongSelect };

  void SetReceivers(const MpuReceivers& receivers) { receivers_ = receivers; }
  const MpuReceivers& Receivers() const { return receivers_; }

  // Idle state, every flag cleared, song position and song select zero.
  // The record filter and the receivers are kept.
  void Reset();
  void Feed(uint8_t b);

  State state() const { return state_; }
  uint8_t RunningStatus() const { return running_status_.load(std::memory_order_relaxed); }
  int HeldNotes() const { return held_notes_.load(std::memory_order_relaxed); }
  uint8_t RecordFilter() const { return record_filter_.load(std::memory_order_relaxed); }
  void SetRecordFilter(uint8_t bits) { record_filter_.store(bits, std::memory_order_relaxed); }

  bool AllEnd() const { return all_end_.load(); }
  void ClearAllEnd() { all_end_.store(false); }
  bool TakeAck() { return ack_.exchange(false); }
  bool MidiStartReceived() const { return midi_start_.load(); }
  bool MidiContinueReceived() const { return midi_continue_.load(); }
  bool MidiStopReceived() const { return midi_stop_.load(); }
  bool ExternalRunning() const { return external_running_.load(); }
  void ClearRealtimeFlags();
  // The last Song Position Pointer, read and cleared together; call it with
  // the IRQ lock held. Returns false when none arrived since the last call.
  bool TakeSongPosition(uint16_t* position);
  uint8_t SongSelect() const { return song_select_.load(); }

  MpuUnserved Unserved() const;

 private:
  void ToRecorder(uint8_t b);
  void ToSysex(uint8_t b);
  void DataByte(uint8_t b);

  MpuReceivers receivers_;
  State state_ = State::Idle;
  uint8_t expected_ = 0;
  bool skip_ = false;
  uint8_t message_[3] = {0, 0, 0};
  uint8_t length_ = 0;
  std::atomic<uint8_t> running_status_{0};
  std::atomic<int> held_notes_{0};
  std::atomic<uint8_t> record_filter_{RECORD_FILTER_DEFAULT};
  std::atomic<bool> all_end_{false};
  std::atomic<bool> ack_{false};
  std::atomic<bool> midi_start_{false};
  std::atomic<bool> midi_continue_{false};
  std::atomic<bool> midi_stop_{false};
  std::atomic<bool> external_running_{false};
  std::atomic<bool> song_position_received_{false};
  uint8_t song_position_lsb_ = 0;
  uint8_t song_position_msb_ = 0;
  std::atomic<uint8_t> song_select_{0};
  std::atomic<uint32_t> unserved_[5] = {};
};

}  // namespace quav
