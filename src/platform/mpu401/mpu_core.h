// The software MPU-401 in intelligent mode.
//
// MpuCore is the interface's logic with no clock and no threads of its own:
// port writes take effect at once (a command's 0xFE is queued before
// WriteCommand returns), Tick() advances the interface's clock by one tick
// and MidiInByte() feeds what arrives on MIDI In. What the interface sends on
// MIDI Out goes to an MpuMidiOut as whole messages. The runners decide when
// ticks happen and when the interrupt handler runs.
//
// Units: ticks of the interface's clock (timebase per quarter note), MIDI
// bytes, nanoseconds only where MIDI In clocks are timed.
// Not thread-safe: a runner serialises every call (under its IRQ lock).
// Nothing here allocates after construction.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mpu401/mpu_ports.h"

namespace quav {

// Receives the interface's MIDI Out, one complete message per call (system
// exclusive may come in several pieces when very long).
class MpuMidiOut {
 public:
  virtual ~MpuMidiOut() = default;
  // port: the MIDI Out port (0-15) the message is for; the interface has
  // one MIDI Out, and the port rides beside each message to the endpoint.
  virtual void MidiOut(const uint8_t* bytes, int n, int port = 0) = 0;
  // The metronome's click when it is set to ring the terminal bell.
  virtual void Bell() {}
};

enum class MetronomeSound : uint8_t { Note, Bell, Off };

struct MpuCoreOptions {
  MetronomeSound metronome = MetronomeSound::Note;
  uint8_t metronome_channel = 9;  // 0-15; 9 is MIDI channel 10
  uint8_t metronome_key = 77;
  uint8_t accent_key = 76;
  uint8_t metronome_velocity = 90;
  uint8_t accent_velocity = 127;
  bool midi_clock_out = true;  // 0xF8 on MIDI Out while playing on the internal clock
};

class MpuCore {
 public:
  explicit MpuCore(MpuMidiOut& out, const MpuCoreOptions& options = {});
  // Where MIDI Out (and the bell) go from now on.
  void SetMidiOut(MpuMidiOut& out) { out_ = &out; }

  // Ports.
  // Never busy: every byte written is taken at once.
  uint8_t ReadStatus() const { return status_; }
  // The status byte itself, kept current by every change of the FIFO.
  const uint8_t* StatusCell() const { return &status_; }
  // Inline: every byte the host reads.
  uint8_t ReadData() {
    if (fifo_count_ == 0) return last_read_;  // the data latch keeps its last byte
    uint16_t entry = fifo_[fifo_head_];
    fifo_head_ = (fifo_head_ + 1) % FIFO_SIZE;
    if (--fifo_count_ == 0) status_ = MPU_STATUS_EMPTY;
    last_read_ = static_cast<uint8_t>(entry & 0xFF);
    if (entry & TAG_REQUEST) {
      reply_open_ = true;
      reply_step_ = ReplyStep::Timing;
    }
    if (entry & TAG_ACK) ack_read_ = true;
    return last_read_;
  }
  // Data after a command's acknowledge belong to the command; data while a
  // request the host has read is unanswered belong to the reply. A command
  // written while a reply is being read takes its data once its own
  // acknowledge has been read. Inline: this is every byte the host writes.
  void WriteData(uint8_t b) {
    if (host_data_ != HostData::None && (ack_read_ || !reply_open_)) {
      CommandData(b);
    } else if (reply_open_ && outstanding_ >= 0) {
      ReplyByte(b);
    } else {
      ++stray_data_;
    }
  }
  void WriteCommand(uint8_t cmd);
  // The MIDI Out port (0-15) of the track reply or want-to-send channel
  // message the host writes next; each takes the port set last before it
  // completes (0 unless set).
  void SetReplyPort(uint8_t port) { reply_port_ = static_cast<uint8_t>(port & 0x0F); }
  bool IrqLine() const { return fifo_count_ != 0; }

  // One tick of the clock. On the MIDI clock it uses up one tick granted by
  // the clocks received and does nothing when none is left.
  void Tick();
  static constexpr uint32_t FIFO_SIZE = 1u << 16;  // bytes waiting for the host
  // A byte from MIDI In arriving at now_ns (the runner's time base).
  void MidiInByte(uint8_t b, int64_t now_ns);

  // Clock rate for the runners: ticks per minute times 64 (tempo x relative
  // tempo x timebase). RateGeneration changes whenever the rate does.
  uint32_t TicksPerMinuteX64() const;
  uint32_t RateGeneration() const { return rate_generation_; }
  bool ExternalClock() const { return clock_source_ == ClockSource::Midi; }
  // Time of the next tick granted by MIDI clocks; INT64_MAX when none.
  int64_t NextExternalTickNs() const;

  // Observers (tests, the render tool).
  bool Playing() const { return playing_; }
  bool Recording() const { return recording_; }
  uint32_t PlayTick() const { return play_tick_; }
  uint8_t Tempo() const { return tempo_; }
  uint8_t Timebase() const { return timebase_; }
  uint32_t DroppedHostBytes() const { return fifo_dropped_; }
  uint32_t StrayDataBytes() const { return stray_data_; }

 private:
  enum class ClockSource : uint8_t { Internal, Midi, Fsk };
  enum class SlotKind : uint8_t { Message, NoOp, End, Conductor };
  // One play track (0-7) or the conductor (8).
  struct Slot {
    bool buffered = false;
    bool ended = false;
    SlotKind kind = SlotKind::NoOp;
    uint8_t bytes[3] = {0, 0, 0};
    uint8_t length = 0;
    uint8_t running_status = 0;
    uint8_t port = 0;       // MIDI Out port of the buffered message
    uint32_t due = 0;       // play tick the buffered item is for
    uint32_t last_due = 0;  // play tick the previous item was for
  };
  enum class HostData : uint8_t { None, CommandByte, ChannelMessage, SystemMessage };
  enum class ReplyStep : uint8_t { Timing, Message, Data };

  static constexpr int CONDUCTOR = 8;
  static constexpr uint16_t TAG_REQUEST = 0x100;
  static constexpr uint16_t TAG_ACK = 0x200;

  void PowerOn();
  void Push(uint8_t b, uint16_t tag = 0);
  void PushHostMessage(const uint8_t* msg, int n, bool with_timing, uint8_t timing);
  void Out(const uint8_t* bytes, int n, int port = 0);
  void RunCommand(uint8_t cmd);
  void RunDataCommand(uint8_t cmd, uint8_t value);
  void StartStop(uint8_t cmd);
  void StartPlay();
  void RequestAll();
  void ResetExternalClock();
  void StopPlay();
  void ClearPlayCounters();
  void SendDataEnd();
  void CommandData(uint8_t b);
  void WantToSendByte(uint8_t b);
  void SystemMessageByte(uint8_t b);
  void FlushSysexOut();
  void ReplyByte(uint8_t b);
  void CompleteReply(SlotKind kind);
  void PlaySlot(int ch);
  void ServiceRequests();
  // Bit 0 the conductor, bit 1 + n track n: the order requests go out in.
  void WantRequest(int ch) { wanting_ = static_cast<uint16_t>(wanting_ | 1u << (ch == CONDUCTOR ? 0 : ch + 1)); }
  bool SlotActive(int ch) const;
  void CheckAllEnd();
  void Click();
  void MidiInMessage(const uint8_t* msg, int n);
  void MidiInRealtime(uint8_t b, int64_t now_ns);
  void MidiInSystemCommon(const uint8_t* msg, int n);
  uint32_t TicksPerMidiClock() const;
  void RateChanged() { ++rate_generation_; }

  MpuMidiOut* out_;
  MpuCoreOptions options_;

  // Host FIFO: bytes to the host, each tagged with what reading it means.
  std::vector<uint16_t> fifo_;
  uint32_t fifo_head_ = 0;
  uint32_t fifo_count_ = 0;
  uint32_t fifo_dropped_ = 0;
  uint8_t status_ = MPU_STATUS_EMPTY;  // what ReadStatus answers
  uint8_t last_read_ = 0xFF;

  // Bytes from the host after a command's acknowledge.
  HostData host_data_ = HostData::None;
  uint8_t pending_cmd_ = 0;
  bool ack_read_ = false;
  uint8_t wts_status_ = 0;  // running status of want-to-send data
  uint8_t wts_msg_[3] = {0, 0, 0};
  int wts_len_ = 0;
  int wts_need_ = 0;
  std::vector<uint8_t> sysex_out_;
  uint32_t sysex_out_len_ = 0;
  uint32_t stray_data_ = 0;

  // Play.
  Slot slots_[9];
  uint16_t wanting_ = 0;  // slots to be asked for their next item (WantRequest)
  int outstanding_ = -1;   // slot whose request awaits its reply
  bool reply_open_ = false;  // the host has read that request
  ReplyStep reply_step_ = ReplyStep::Timing;
  uint8_t reply_timing_ = 0;
  uint8_t reply_msg_[3] = {0, 0, 0};
  int reply_len_ = 0;
  int reply_need_ = 0;
  bool playing_ = false;
  bool all_end_sent_ = false;
  uint32_t play_tick_ = 0;
  uint8_t active_tracks_ = 0xFF;
  bool conductor_on_ = false;
  uint32_t midi_clock_phase_ = 0;
  uint16_t notes_played_channels_[16] = {};  // per port: channels with notes played
  uint8_t reply_port_ = 0;
  bool all_notes_off_on_stop_ = true;

  // Clock.
  uint8_t tempo_ = 100;
  uint8_t relative_tempo_ = 0x40;
  uint8_t timebase_ = 120;
  uint32_t rate_generation_ = 0;
  ClockSource clock_source_ = ClockSource::Internal;
  bool clock_to_host_ = false;
  uint8_t clock_to_host_rate_ = 240;  // in quarter ticks
  uint32_t clock_to_host_acc_ = 0;
  // MIDI clock source: ticks owed by earlier clocks, ticks of the last
  // clock already run, its time and the spacing of its ticks.
  uint32_t ext_owed_ = 0;
  uint32_t ext_index_ = 0;
  int64_t ext_clock_ns_ = -1;
  int64_t ext_step_ns_ = 0;

  // Record.
  bool recording_ = false;
  bool record_standby_ = false;
  bool data_end_owed_ = false;
  uint32_t record_counter_ = 0;
  uint8_t record_status_ = 0;  // running status of record data to the host
  bool measure_end_to_host_ = true;

  // MIDI In and its filters.
  uint8_t in_status_ = 0;
  uint8_t in_msg_[3] = {0, 0, 0};
  int in_len_ = 0;
  int in_need_ = 0;
  bool in_sysex_ = false;
  bool bender_ = false;
  bool thru_ = true;
  uint16_t accept_ = 0xFFFF;
  bool in_stop_mode_ = false;
  bool timing_in_stop_mode_ = false;
  bool affection_ = false;
  bool sysex_to_host_ = false;
  bool common_to_host_ = false;
  bool realtime_to_host_ = false;

  // Metronome.
  enum class Metronome : uint8_t { Off, Plain, Accented };
  Metronome metronome_ = Metronome::Off;
  uint8_t beats_per_measure_ = 8;
  uint8_t clocks_per_beat_ = 12;
  uint32_t metro_counter_ = 0;
  uint32_t metro_beat_ = 0;
  int metro_note_off_ = -1;  // key of a click to release at the next tick
};

}  // namespace quav
