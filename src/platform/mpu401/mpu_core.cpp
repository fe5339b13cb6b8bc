/*
 * Turns port bytes, clock ticks and MIDI In bytes into whole MIDI messages and a tagged byte queue
 * for the host. During play a request enters the queue, the host's answer is assembled into a
 * slot, the slot plays when its tick comes, and the next request follows. Commands set the
 * switches that play and the MIDI In filters consult. Recording shares the play clock: ticks count
 * the time since the last recorded event, and that count goes to the host ahead of the next one.
 * The host reads bytes in the order they were pushed, so the order of steps inside a function
 * matters.
 */
#include "platform/mpu401/mpu_core.h"

#include <climits>

namespace quav {
namespace {

constexpr uint32_t SYSEX_OUT_SIZE = 1u << 16;
constexpr uint8_t ACK = 0xFE;
constexpr uint8_t OVERFLOW_MARK = 0xF8;  // 240 ticks pass / no operation
constexpr uint8_t MEASURE_END = 0xF9;
constexpr uint8_t DATA_END = 0xFC;
// One more than the largest timing byte, 0xEF (239). Keeping timings below this value lets a
// reader tell them from the marks at 0xF8 and up.
constexpr uint32_t OVERFLOW_TICKS = 240;

// Data bytes after a channel status; 0 for anything else.
int ChannelDataLength(uint8_t status) {
  // Tested before the wider range below, which also covers these statuses: 0xC5 gives 1, 0x95
  // gives 2.
  if (status >= 0xC0 && status <= 0xDF) return 1;
  if (status >= 0x80 && status <= 0xEF) return 2;
  return 0;
}

// Pitch bend, key and channel pressure, controllers: passed to the host only
// while the bender setting is on.
bool IsContinuous(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xA0 || kind == 0xB0 || kind == 0xD0 || kind == 0xE0;
}

}  // namespace

// Keeps a pointer to `out` without owning it, so the receiver must outlive the core or be replaced
// through SetMidiOut. Both buffers get their full size here.
MpuCore::MpuCore(MpuMidiOut& out, const MpuCoreOptions& options)
    : out_(&out), options_(options), fifo_(FIFO_SIZE), sysex_out_(SYSEX_OUT_SIZE) {
  PowerOn();
}

// Serves both construction and the reset command. The dropped and stray counters and the last byte
// read survive, and the rate generation is advanced rather than zeroed, so a runner still notices
// the change.
void MpuCore::PowerOn() {
  fifo_head_ = 0;
  fifo_count_ = 0;
  status_ = MPU_STATUS_EMPTY;
  host_data_ = HostData::None;
  pending_cmd_ = 0;
  ack_read_ = false;
  wts_status_ = 0;
  wts_len_ = wts_need_ = 0;
  sysex_out_len_ = 0;
  for (Slot& s : slots_) s = Slot{};
  wanting_ = 0;
  outstanding_ = -1;
  reply_open_ = false;
  reply_step_ = ReplyStep::Timing;
  playing_ = false;
  all_end_sent_ = false;
  play_tick_ = 0;
  active_tracks_ = 0xFF;
  conductor_on_ = false;
  midi_clock_phase_ = 0;
  for (uint16_t& m : notes_played_channels_) m = 0;
  reply_port_ = 0;
  all_notes_off_on_stop_ = true;
  tempo_ = 100;
  relative_tempo_ = 0x40;
  timebase_ = 120;
  clock_source_ = ClockSource::Internal;
  clock_to_host_ = false;
  clock_to_host_rate_ = 240;
  clock_to_host_acc_ = 0;
  // Must follow the timebase assignment, because the idle position is computed from it: 120 / 24 =
  // 5 ticks used.
  ResetExternalClock();
  recording_ = record_standby_ = data_end_owed_ = false;
  record_counter_ = 0;
  record_status_ = 0;
  measure_end_to_host_ = true;
  in_status_ = 0;
  in_len_ = in_need_ = 0;
  in_sysex_ = false;
  bender_ = false;
  thru_ = true;
  accept_ = 0xFFFF;
  in_stop_mode_ = timing_in_stop_mode_ = false;
  affection_ = false;
  sysex_to_host_ = common_to_host_ = realtime_to_host_ = false;
  metronome_ = Metronome::Off;
  beats_per_measure_ = 8;
  clocks_per_beat_ = 12;
  metro_counter_ = metro_beat_ = 0;
  metro_note_off_ = -1;
  RateChanged();
}

// ---- ports ----

void MpuCore::Push(uint8_t b, uint16_t tag) {
  if (fifo_count_ == FIFO_SIZE) {  // only when the host stopped reading altogether
    ++fifo_dropped_;
    return;
  }
  // The tag sits above the low eight bits and travels with the byte, so ReadData acts on it when
  // the host really reads that byte, not when it is queued.
  fifo_[(fifo_head_ + fifo_count_) % FIFO_SIZE] = static_cast<uint16_t>(b | tag);
  ++fifo_count_;
  status_ = 0;
}

// The acknowledge is queued before the command runs, so whatever the command itself pushes, such
// as a first track request, reaches the host after it.
void MpuCore::WriteCommand(uint8_t cmd) {
  if (cmd == 0xFF) {
    // PowerOn empties the queue, so the acknowledge has to be pushed afterwards; it is then the
    // first byte the host reads.
    PowerOn();
    Push(ACK, TAG_ACK);
    return;
  }
  // A new command ends any data phase the previous one left open.
  host_data_ = HostData::None;
  // Bytes left in the buffer would make the next system message look like more of this dump,
  // because a nonzero length means a dump is open.
  if (sysex_out_len_) FlushSysexOut();
  pending_cmd_ = cmd;
  ack_read_ = false;
  Push(ACK, TAG_ACK);
  if (cmd >= 0xE0 && cmd <= 0xEF) {
    host_data_ = HostData::CommandByte;
  } else if (cmd >= 0xD0 && cmd <= 0xD7) {
    host_data_ = HostData::ChannelMessage;
    // Only the assembly counters restart. The running status is kept from one want-to-send command
    // to the next.
    wts_len_ = wts_need_ = 0;
  } else if (cmd == 0xDF) {
    host_data_ = HostData::SystemMessage;
    wts_len_ = wts_need_ = 0;
  } else {
    RunCommand(cmd);
  }
}

void MpuCore::CommandData(uint8_t b) {
  switch (host_data_) {
    case HostData::CommandByte:
      host_data_ = HostData::None;
      RunDataCommand(pending_cmd_, b);
      break;
    case HostData::ChannelMessage:
      WantToSendByte(b);
      break;
    case HostData::SystemMessage:
      SystemMessageByte(b);
      break;
    case HostData::None:
      break;
  }
}

// Assembles one channel message. 0x93 sets a need of 2, then 0x3C and 0x40 bring it to 0 and the
// message goes out. After the next command, 0x3E 0x40 alone is sent as 0x93 0x3E 0x40.
void MpuCore::WantToSendByte(uint8_t b) {
  if (wts_len_ == 0) {
    if (b >= 0x80 && b <= 0xEF) {
      wts_status_ = b;
      wts_msg_[0] = b;
      wts_len_ = 1;
      wts_need_ = ChannelDataLength(b);
      return;
    }
    if (b >= 0x80 || wts_status_ == 0) {  // not a channel message: dropped
      host_data_ = HostData::None;
      return;
    }
    wts_msg_[0] = wts_status_;  // running status
    wts_len_ = 1;
    wts_need_ = ChannelDataLength(wts_status_);
  }
  if (b >= 0x80) {  // a status byte in the middle: the message is dropped
    host_data_ = HostData::None;
    return;
  }
  wts_msg_[wts_len_++] = b;
  if (--wts_need_ == 0) {
    Out(wts_msg_, wts_len_, reply_port_);
    // A port choice serves one message; the next goes to port 0 unless SetReplyPort is called
    // again.
    reply_port_ = 0;
    host_data_ = HostData::None;
  }
}

void MpuCore::SystemMessageByte(uint8_t b) {
  if (sysex_out_len_) {
    if (b >= 0xF8) return;  // real-time bytes inside a dump are not part of it
    // The interrupting status byte is replaced, not kept: 0xF0 0x41 0x90 goes out as 0xF0 0x41
    // 0xF7, and the 0x90 starts nothing.
    if (b >= 0x80 && b != 0xF7) b = 0xF7;  // a new status ends the dump
    sysex_out_[sysex_out_len_++] = b;
    if (b == 0xF7) {
      FlushSysexOut();
      host_data_ = HostData::None;
    } else if (sysex_out_len_ == SYSEX_OUT_SIZE) {
      FlushSysexOut();  // very long dumps go out in pieces
      sysex_out_len_ = 0;
    }
    return;
  }
  if (wts_len_ == 0) {
    switch (b) {
      case 0xF0:
        sysex_out_[0] = b;
        sysex_out_len_ = 1;
        return;
      case 0xF1:
      case 0xF3:
        wts_need_ = 1;
        break;
      case 0xF2:
        wts_need_ = 2;
        break;
      case 0xF6:
        // No data to wait for, so the check at the end of the function sends the message during
        // this same call.
        wts_need_ = 0;
        break;
      default:  // not a system message
        host_data_ = HostData::None;
        return;
    }
    wts_msg_[0] = b;
    wts_len_ = 1;
  } else if (b < 0x80) {
    wts_msg_[wts_len_++] = b;
    --wts_need_;
  } else {
    host_data_ = HostData::None;
    return;
  }
  if (wts_need_ == 0) {
    Out(wts_msg_, wts_len_);
    host_data_ = HostData::None;
  }
}

void MpuCore::FlushSysexOut() {
  if (sysex_out_len_) Out(sysex_out_.data(), static_cast<int>(sysex_out_len_));
  sysex_out_len_ = 0;
}

// Remembers which channels had a note started, so StopPlay knows where to send All Notes Off.
// Velocity 0 is a release and does not count. Status 0x93 on port 2 sets bit 3 of entry 2. The
// port indexes a 16-entry array and must be 0-15. Metronome clicks and MIDI thru bypass this
// function and are not recorded.
void MpuCore::Out(const uint8_t* bytes, int n, int port) {
  if (n >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0) {
    notes_played_channels_[port] |= static_cast<uint16_t>(1u << (bytes[0] & 0x0F));
  }
  out_->MidiOut(bytes, n, port);
}

// ---- commands ----

void MpuCore::RunCommand(uint8_t cmd) {
  if (cmd >= 0x01 && cmd <= 0x2F) {
    StartStop(cmd);
    return;
  }
  if (cmd >= 0xC2 && cmd <= 0xC8) {
    static constexpr uint8_t TIMEBASES[] = {48, 72, 96, 120, 144, 168, 192};
    // Command 0xC5 gives index 3, a timebase of 120.
    timebase_ = TIMEBASES[cmd - 0xC2];
    RateChanged();
    return;
  }
  switch (cmd) {
    case 0x30: all_notes_off_on_stop_ = false; break;
    case 0x34: timing_in_stop_mode_ = true; break;
    case 0x38: common_to_host_ = true; break;
    case 0x39: realtime_to_host_ = true; break;
    case 0x80: clock_source_ = ClockSource::Internal; RateChanged(); break;
    // FSK needs a tape; it runs like the internal clock here.
    case 0x81: clock_source_ = ClockSource::Fsk; RateChanged(); break;
    case 0x82:
      clock_source_ = ClockSource::Midi;
      // Drops ticks left from an earlier spell on the MIDI clock, so nothing runs until a fresh
      // clock arrives.
      ResetExternalClock();
      RateChanged();
      break;
    case 0x83:
    case 0x85:
      metronome_ = cmd == 0x85 ? Metronome::Accented : Metronome::Plain;
      // The beat count restarts before the click, so this click is beat 0 and takes the accent in
      // accented mode.
      metro_counter_ = 0;
      metro_beat_ = 0;
      Click();
      break;
    case 0x84: metronome_ = Metronome::Off; break;
    case 0x86: bender_ = false; break;
    case 0x87: bender_ = true; break;
    case 0x88: thru_ = false; break;
    case 0x89: thru_ = true; break;
    case 0x8A: in_stop_mode_ = false; break;
    case 0x8B: in_stop_mode_ = true; break;
    case 0x8C: measure_end_to_host_ = false; break;
    case 0x8D: measure_end_to_host_ = true; break;
    case 0x8E: conductor_on_ = false; break;
    case 0x8F: conductor_on_ = true; break;
    case 0x90: affection_ = false; break;
    case 0x91: affection_ = true; break;
    case 0x94: clock_to_host_ = false; break;
    case 0x95:
      clock_to_host_ = true;
      clock_to_host_acc_ = 0;
      break;
    case 0x96: sysex_to_host_ = false; break;
    case 0x97: sysex_to_host_ = true; break;
    case 0xB8: ClearPlayCounters(); break;
    case 0xBA: record_counter_ = 0; break;
    default: break;  // acknowledged and otherwise ignored
  }
}

// Reached from two sides: the host's data byte after a command, and conductor items when PlaySlot
// finds them due.
void MpuCore::RunDataCommand(uint8_t cmd, uint8_t value) {
  switch (cmd) {
    case 0xE0:
      // The floor also keeps the tempo usable as a divisor when MidiInRealtime estimates the first
      // clock interval.
      tempo_ = value < 8 ? 8 : value;
      RateChanged();
      break;
    case 0xE1:
      relative_tempo_ = value ? value : 1;
      RateChanged();
      break;
    case 0xE4: clocks_per_beat_ = value ? value : 1; break;
    // Click takes a remainder by this value, so it must not be 0.
    case 0xE6: beats_per_measure_ = value ? value : 1; break;
    case 0xE7:
      // A rate of 0 would keep the loop in Tick from ever ending.
      clock_to_host_rate_ = value ? value : 1;
      clock_to_host_acc_ = 0;
      break;
    case 0xEC:
      active_tracks_ = value;
      // Tracks just switched on have no request pending, so they are asked now rather than at the
      // next start.
      if (playing_) RequestAll();
      break;
    case 0xEE: accept_ = static_cast<uint16_t>((accept_ & 0xFF00) | value); break;
    case 0xEF: accept_ = static_cast<uint16_t>((accept_ & 0x00FF) | value << 8); break;
    default: break;
  }
}

// Commands 0x01-0x2F: bits 0-1 the MIDI message (1 Stop, 2 Start,
// 3 Continue), bits 2-3 play (1 stop, 2 start), bits 4-5 record (the same).
void MpuCore::StartStop(uint8_t cmd) {
  // Command 0x2A splits into midi 2, play 2, record 2: Start is sent, recording begins and play
  // begins. 0x15 splits into 1, 1, 1 and stops all three.
  int midi = cmd & 3;
  int play = cmd >> 2 & 3;
  int rec = cmd >> 4 & 3;
  if (rec == 1) {
    // Read before the flags are cleared. Recording that was never started or armed owes no data
    // end.
    bool owed = recording_ || record_standby_ || data_end_owed_;
    recording_ = record_standby_ = false;
    if (owed) SendDataEnd();
  }
  // Stopping play before the MIDI message puts the All Notes Off messages ahead of the Stop byte.
  if (play == 1) StopPlay();
  if (midi) {
    static constexpr uint8_t MESSAGES[] = {0, 0xFC, 0xFA, 0xFB};
    Out(&MESSAGES[midi], 1);
  }
  if (rec == 2) {
    // Recording starts at once if play is running or starts with this same command; otherwise it
    // stands by until StartPlay.
    if (play == 2 || playing_) {
      recording_ = true;
      record_counter_ = 0;
      record_status_ = 0;
    } else {
      record_standby_ = true;
    }
  }
  // Last, so that Start or Continue leaves before the first timing clock that StartPlay may send.
  if (play == 2) StartPlay();
}

void MpuCore::SendDataEnd() {
  Push(static_cast<uint8_t>(record_counter_ < OVERFLOW_TICKS ? record_counter_ : 0));
  Push(DATA_END);
  record_counter_ = 0;
  data_end_owed_ = false;
}

// Neither the play tick nor the slots are reset, so play resumes where it stopped with its
// buffered items intact. ClearPlayCounters is what returns it to tick 0.
void MpuCore::StartPlay() {
  playing_ = true;
  if (record_standby_) {
    record_standby_ = false;
    recording_ = true;
    record_counter_ = 0;
    record_status_ = 0;
  }
  metro_counter_ = 0;
  metro_beat_ = 0;
  Click();
  midi_clock_phase_ = 0;
  if (options_.midi_clock_out && clock_source_ != ClockSource::Midi) {
    static constexpr uint8_t CLOCK = 0xF8;
    Out(&CLOCK, 1);
  }
  RequestAll();
}

// Every active slot with nothing buffered is asked, one request at a time.
void MpuCore::RequestAll() {
  for (int ch = 0; ch <= CONDUCTOR; ++ch) {
    Slot& s = slots_[ch];
    // A slot whose request is already out is skipped; asking again would fetch two items for a
    // slot that holds one.
    if (SlotActive(ch) && !s.ended && !s.buffered && outstanding_ != ch) WantRequest(ch);
  }
  ServiceRequests();
  CheckAllEnd();
}

void MpuCore::StopPlay() {
  if (!playing_) return;
  // No new requests go out from here on, but a request already sent stays open, and its reply is
  // still buffered for the next start.
  playing_ = false;
  for (int port = 0; port < 16; ++port) {
    // The switch is tested in the inner loop only, so the note record is cleared for every port
    // even when no messages are sent.
    for (int ch = 0; ch < 16 && all_notes_off_on_stop_; ++ch) {
      if (notes_played_channels_[port] >> ch & 1) {
        uint8_t msg[3] = {static_cast<uint8_t>(0xB0 | ch), 0x7B, 0x00};
        out_->MidiOut(msg, 3, port);
      }
    }
    notes_played_channels_[port] = 0;
  }
}

void MpuCore::ClearPlayCounters() {
  // A request still waiting in the FIFO is void now: when the host reads it,
  // its answer is stray data, not a reply.
  for (uint32_t i = 0; i < fifo_count_; ++i) fifo_[(fifo_head_ + i) % FIFO_SIZE] &= ~TAG_REQUEST;
  // Slots and play tick go back to zero together. Due times add up from each slot's last due tick,
  // so resetting one alone would shift every later item.
  for (Slot& s : slots_) s = Slot{};
  wanting_ = 0;
  outstanding_ = -1;
  reply_open_ = false;
  all_end_sent_ = false;
  play_tick_ = 0;
  if (playing_) RequestAll();
}

bool MpuCore::SlotActive(int ch) const {
  return ch == CONDUCTOR ? conductor_on_ : (active_tracks_ >> ch & 1) != 0;
}

// ---- play ----

// Only one request is outstanding; when several are due the conductor is
// asked first, then tracks 0 to 7.
void MpuCore::ServiceRequests() {
  if (outstanding_ >= 0 || !playing_) return;
  while (wanting_) {
    int bit = __builtin_ctz(wanting_);
    // Clears the lowest set bit. With 0b1010 waiting, bit 1 is taken first (track 0), leaving
    // 0b1000, which is track 2.
    wanting_ = static_cast<uint16_t>(wanting_ & (wanting_ - 1));
    int ch = bit == 0 ? CONDUCTOR : bit - 1;
    // A slot switched off while waiting loses its place; RequestAll asks again once it is active.
    if (!SlotActive(ch) || slots_[ch].ended) continue;
    outstanding_ = ch;
    reply_open_ = false;
    Push(static_cast<uint8_t>(ch == CONDUCTOR ? 0xF9 : 0xF0 + ch), TAG_REQUEST);
    return;
  }
}

// Builds one reply byte by byte; WriteData guarantees an outstanding slot. For example, 0x78 0x90
// 0x3C 0x40 is a note 120 ticks after the track's previous item, and a following 0x78 0x3E 0x40
// reuses the 0x90.
void MpuCore::ReplyByte(uint8_t b) {
  Slot& s = slots_[outstanding_];
  bool conductor = outstanding_ == CONDUCTOR;
  switch (reply_step_) {
    case ReplyStep::Timing:
      if (b == OVERFLOW_MARK) {
        // This mark stands alone, without a timing byte: the track waits 240 ticks and is then
        // asked again.
        reply_timing_ = static_cast<uint8_t>(OVERFLOW_TICKS);
        CompleteReply(SlotKind::NoOp);
        return;
      }
      if (b <= 0xEF) {
        reply_timing_ = b;
        reply_step_ = ReplyStep::Message;
        return;
      }
      reply_timing_ = 0;  // a mark without its timing byte: taken as timing 0
      [[fallthrough]];
    case ReplyStep::Message:
      if (b == OVERFLOW_MARK || b == MEASURE_END) {
        CompleteReply(SlotKind::NoOp);
      } else if (b == DATA_END) {
        CompleteReply(SlotKind::End);
      } else if (conductor) {
        if (b >= 0xE0 && b <= 0xEF) {
          reply_msg_[0] = b;
          reply_len_ = 1;
          reply_need_ = 1;
          reply_step_ = ReplyStep::Data;
        } else {
          CompleteReply(SlotKind::NoOp);
        }
      } else if (b >= 0x80 && b <= 0xEF) {
        // Kept per slot, so replies from different tracks can interleave without disturbing each
        // other's running status.
        s.running_status = b;
        reply_msg_[0] = b;
        reply_len_ = 1;
        reply_need_ = ChannelDataLength(b);
        reply_step_ = ReplyStep::Data;
      } else if (b < 0x80 && s.running_status) {
        reply_msg_[0] = s.running_status;
        reply_msg_[1] = b;
        reply_len_ = 2;
        reply_need_ = ChannelDataLength(s.running_status) - 1;
        // One-byte messages are already complete here: after 0xC0, a lone data byte leaves 1 - 1 =
        // 0 to wait for.
        if (reply_need_ == 0) {
          CompleteReply(SlotKind::Message);
        } else {
          reply_step_ = ReplyStep::Data;
        }
      } else {
        CompleteReply(SlotKind::NoOp);
      }
      return;
    case ReplyStep::Data:
      // A conductor command's data byte is a full byte (tempo up to 255).
      if (b >= 0x80 && !conductor) {  // broken message: nothing is played, the track goes on
        CompleteReply(SlotKind::NoOp);
        return;
      }
      reply_msg_[reply_len_++] = b;
      if (--reply_need_ == 0) CompleteReply(conductor ? SlotKind::Conductor : SlotKind::Message);
      return;
  }
}

void MpuCore::CompleteReply(SlotKind kind) {
  int ch = outstanding_;
  Slot& s = slots_[ch];
  s.buffered = true;
  s.kind = kind;
  s.length = static_cast<uint8_t>(kind == SlotKind::Message || kind == SlotKind::Conductor ? reply_len_ : 0);
  // Bytes past the length are never read; copying all three keeps this a
  // few moves rather than a library call per reply.
  s.bytes[0] = reply_msg_[0];
  s.bytes[1] = reply_msg_[1];
  s.bytes[2] = reply_msg_[2];
  // Times count from where the previous item should have played, so a late
  // reply does not shift the items after it.
  s.due = s.last_due + reply_timing_;
  s.port = reply_port_;
  reply_port_ = 0;
  // Must be cleared before ServiceRequests, which sends nothing while a slot is outstanding.
  outstanding_ = -1;
  reply_open_ = false;
  reply_step_ = ReplyStep::Timing;
  // An item that is already late plays now. With the last item due at 100 and timing 20, a reply
  // at tick 125 plays at once, yet a next timing of 20 is still due at 140.
  if (playing_ && s.due <= play_tick_) PlaySlot(ch);
  ServiceRequests();
}

// Marks the slot for its next request but does not send it; the callers run ServiceRequests
// afterwards. An End item asks for nothing more.
void MpuCore::PlaySlot(int ch) {
  Slot& s = slots_[ch];
  s.buffered = false;
  s.last_due = s.due;
  switch (s.kind) {
    case SlotKind::Message:
      Out(s.bytes, s.length, s.port);
      break;
    case SlotKind::Conductor:
      RunDataCommand(s.bytes[0], s.bytes[1]);
      break;
    case SlotKind::End:
      s.ended = true;
      CheckAllEnd();
      return;
    case SlotKind::NoOp:
      break;
  }
  WantRequest(ch);
}

// Tells the host once that every active slot has ended. The flag holds until ClearPlayCounters or
// a reset, and with no active slot nothing is sent.
void MpuCore::CheckAllEnd() {
  if (all_end_sent_ || !playing_) return;
  bool any = false;
  for (int ch = 0; ch <= CONDUCTOR; ++ch) {
    if (!SlotActive(ch)) continue;
    any = true;
    if (!slots_[ch].ended) return;
  }
  if (!any) return;
  all_end_sent_ = true;
  Push(0xFC);
}

// ---- clock ----

uint32_t MpuCore::TicksPerMinuteX64() const {
  // A relative tempo of 0x40 means unchanged speed. The defaults give 100 x 64 x 120 = 768000, or
  // 12000 ticks a minute. The largest product, 255 x 255 x 192, fits in 32 bits.
  return static_cast<uint32_t>(tempo_) * relative_tempo_ * timebase_;
}

// Exact, since every selectable timebase is a multiple of 24; the results run from 2 to 8.
uint32_t MpuCore::TicksPerMidiClock() const { return timebase_ / 24; }

// Owed ticks are due at the time of the last clock, so they run without delay. With timebase 120
// and clocks 20 ms apart the step is 4 ms, and ticks fall 0, 4, 8, 12 and 16 ms after the clock.
int64_t MpuCore::NextExternalTickNs() const {
  if (ext_owed_) return ext_clock_ns_;
  if (ext_index_ < TicksPerMidiClock()) return ext_clock_ns_ + ext_index_ * ext_step_ns_;
  return INT64_MAX;
}

void MpuCore::Tick() {
  if (clock_source_ == ClockSource::Midi) {
    if (ext_owed_) {
      --ext_owed_;
    } else if (ext_index_ < TicksPerMidiClock()) {
      ++ext_index_;
    } else {
      return;
    }
  }
  // Released before any new click below, so a click with the same key is not cut off by the old
  // one's note-off.
  if (metro_note_off_ >= 0) {
    uint8_t off[3] = {static_cast<uint8_t>(0x80 | options_.metronome_channel),
                      static_cast<uint8_t>(metro_note_off_), 0};
    out_->MidiOut(off, 3);
    metro_note_off_ = -1;
  }
  if (clock_to_host_) {
    // The rate is in quarter ticks, hence 4 per tick. A rate of 240 sends one byte every 60 ticks;
    // a rate of 10 sends them at ticks 3, 5, 8, 10. Rates below 4 need several bytes per tick,
    // which is why this loops.
    clock_to_host_acc_ += 4;
    while (clock_to_host_acc_ >= clock_to_host_rate_) {
      Push(0xFD);
      clock_to_host_acc_ -= clock_to_host_rate_;
    }
  }
  if (metronome_ != Metronome::Off) {
    // With the defaults, 12 x 5 = 60 ticks per beat.
    uint32_t beat_ticks = clocks_per_beat_ * TicksPerMidiClock();
    if (++metro_counter_ >= beat_ticks) {
      metro_counter_ = 0;
      ++metro_beat_;
      Click();
    }
  }
  // Everything above also runs while play is stopped; everything below needs the play position.
  if (!playing_) return;
  ++play_tick_;
  if (options_.midi_clock_out && clock_source_ != ClockSource::Midi &&
      ++midi_clock_phase_ >= TicksPerMidiClock()) {
    midi_clock_phase_ = 0;
    static constexpr uint8_t CLOCK = 0xF8;
    Out(&CLOCK, 1);
  }
  static constexpr int ORDER[] = {CONDUCTOR, 0, 1, 2, 3, 4, 5, 6, 7};
  // The conductor goes first, so a command due on this tick takes effect before the tracks'
  // messages for the same tick.
  for (int ch : ORDER) {
    Slot& s = slots_[ch];
    if (s.buffered && s.due <= play_tick_) PlaySlot(ch);
  }
  ServiceRequests();
  if (recording_) {
    ++record_counter_;
    uint32_t measure = beats_per_measure_ * clocks_per_beat_ * TicksPerMidiClock();
    // Keeps the count within a timing byte: an event 300 ticks after the last one reaches the host
    // as 0xF8, then timing 60.
    if (record_counter_ >= OVERFLOW_TICKS) {
      Push(OVERFLOW_MARK);
      record_counter_ -= OVERFLOW_TICKS;
    }
    // Measures are counted from play tick 0. The defaults give 8 x 12 x 5 = 480 ticks, and the
    // mark carries its own timing byte like any event.
    if (measure_end_to_host_ && measure && play_tick_ % measure == 0) {
      Push(static_cast<uint8_t>(record_counter_));
      Push(MEASURE_END);
      record_counter_ = 0;
    }
  }
}

void MpuCore::Click() {
  if (metronome_ == Metronome::Off) return;
  bool accent = metronome_ == Metronome::Accented && metro_beat_ % beats_per_measure_ == 0;
  switch (options_.metronome) {
    case MetronomeSound::Note: {
      uint8_t key = accent ? options_.accent_key : options_.metronome_key;
      uint8_t on[3] = {static_cast<uint8_t>(0x90 | options_.metronome_channel), key,
                       accent ? options_.accent_velocity : options_.metronome_velocity};
      out_->MidiOut(on, 3);
      // Tick sends the matching note-off on its next run, whether or not play is on.
      metro_note_off_ = key;
      break;
    }
    case MetronomeSound::Bell:
      out_->Bell();
      break;
    case MetronomeSound::Off:
      break;
  }
}

void MpuCore::ResetExternalClock() {
  // Nothing owed and the current clock used up: no tick until a clock arrives.
  ext_owed_ = 0;
  ext_index_ = TicksPerMidiClock();
  // No earlier clock to measure from; MidiInRealtime then estimates the first interval from the
  // tempo.
  ext_clock_ns_ = -1;
  ext_step_ns_ = 0;
}

// ---- MIDI In ----

void MpuCore::MidiInByte(uint8_t b, int64_t now_ns) {
  // Real-time bytes may arrive inside another message, so they are handled before, and without
  // touching, the assembly state.
  if (b >= 0xF8) {
    MidiInRealtime(b, now_ns);
    return;
  }
  if (in_sysex_) {
    if (b < 0x80) {
      if (sysex_to_host_) Push(b);
      return;
    }
    in_sysex_ = false;  // F7, or any status, ends the dump
    // The host gets a closing 0xF7 even when another status ended the dump; that status then goes
    // on below as the start of a new message.
    if (sysex_to_host_) Push(0xF7);
    if (b == 0xF7) return;
  }
  if (b >= 0x80) {
    in_status_ = b;
    in_msg_[0] = b;
    in_len_ = 1;
    if (b == 0xF0) {
      in_sysex_ = true;
      in_status_ = 0;
      if (sysex_to_host_) {
        // 0xFF tells the host that a system message follows, not a timing byte.
        Push(0xFF);
        Push(0xF0);
      }
      return;
    }
    if (b >= 0xF0) {
      in_status_ = 0;  // system common cancels running status
      in_need_ = b == 0xF2 ? 2 : (b == 0xF1 || b == 0xF3) ? 1 : 0;
      if (in_need_ == 0) {
        MidiInSystemCommon(in_msg_, 1);
        in_len_ = 0;
      } else {
        // Without a nonzero status here, the data bytes would be discarded below as having none.
        in_status_ = b;  // kept only until the message is complete
      }
      return;
    }
    in_need_ = ChannelDataLength(b);
    return;
  }
  if (in_status_ == 0) return;  // data without a status: ignored
  if (in_len_ == 0) {  // running status
    in_msg_[0] = in_status_;
    in_len_ = 1;
    in_need_ = ChannelDataLength(in_status_);
  }
  in_msg_[in_len_++] = b;
  if (--in_need_ > 0) return;
  int n = in_len_;
  // The status stays, so the next data byte starts a new message: 0x90 0x3C 0x40 0x3E 0x40 yields
  // two notes.
  in_len_ = 0;
  if (in_msg_[0] >= 0xF0) {
    MidiInSystemCommon(in_msg_, n);
    in_status_ = 0;
  } else {
    MidiInMessage(in_msg_, n);
  }
}

void MpuCore::MidiInMessage(const uint8_t* msg, int n) {
  if (!(accept_ >> (msg[0] & 0x0F) & 1)) return;
  // Thru comes before the bender filter: pitch bend still reaches MIDI Out while being withheld
  // from the host.
  if (thru_) out_->MidiOut(msg, n);
  if (!bender_ && IsContinuous(msg[0])) return;
  if (recording_ && playing_) {
    // The count of ticks since the last recorded event becomes this event's timing, then starts
    // over.
    PushHostMessage(msg, n, true, static_cast<uint8_t>(record_counter_));
    record_counter_ = 0;
  } else if (in_stop_mode_ && !recording_) {
    PushHostMessage(msg, n, timing_in_stop_mode_, 0);
  }
}

void MpuCore::PushHostMessage(const uint8_t* msg, int n, bool with_timing, uint8_t timing) {
  if (with_timing) Push(timing);
  int first = 0;
  // The status is left out only in timed data. Recording start sets the remembered status to 0, so
  // the first message carries its own.
  if (with_timing && msg[0] == record_status_) first = 1;  // running status
  record_status_ = msg[0];
  for (int i = first; i < n; ++i) Push(msg[i]);
}

void MpuCore::MidiInSystemCommon(const uint8_t* msg, int n) {
  if (!common_to_host_) return;
  if (msg[0] != 0xF2 && msg[0] != 0xF3 && msg[0] != 0xF6) return;
  Push(0xFF);
  for (int i = 0; i < n; ++i) Push(msg[i]);
}

void MpuCore::MidiInRealtime(uint8_t b, int64_t now_ns) {
  switch (b) {
    case 0xF8: {
      if (clock_source_ != ClockSource::Midi) return;
      // Each clock grants timebase / 24 ticks, spread over the interval
      // between the last two clocks. Ticks still owed from the previous
      // clock run at once: never behind, never ahead of the clocks received.
      uint32_t ticks = TicksPerMidiClock();
      // The first clock has no predecessor, so the tempo supplies the interval: at 100, 60 s /
      // 2400 = 25 ms, or 5 ms per tick at timebase 120.
      int64_t interval = ext_clock_ns_ >= 0 ? now_ns - ext_clock_ns_
                                            : 60'000'000'000LL / (24LL * tempo_);
      ext_owed_ += ticks - ext_index_;
      ext_index_ = 0;
      ext_clock_ns_ = now_ns;
      ext_step_ns_ = interval > 0 ? interval / ticks : 0;
      return;
    }
    case 0xFA:
    case 0xFB:
      if (realtime_to_host_) {
        Push(0xFF);
        Push(b);
      }
      // Start and Continue act alike here, since StartPlay leaves the play position alone.
      if (affection_) StartPlay();
      return;
    case 0xFC:
      if (realtime_to_host_) {
        Push(0xFF);
        Push(b);
      }
      if (affection_) {
        // Recording stays switched on, though its counter stands still without play; StartStop
        // sends the data end later.
        if (recording_) data_end_owed_ = true;  // sent when the host stops recording
        StopPlay();
      }
      return;
    default:
      return;
  }
}

}  // namespace quav
