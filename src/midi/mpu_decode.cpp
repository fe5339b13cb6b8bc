/*
 * A state machine that takes the interface's input one byte at a time and passes it to the
 * receivers. In Idle a byte is a timing byte, a request or a mark; a timing byte leads through
 * AfterTiming and, for messages with data, Data, while 0xFF leads to the system messages. State
 * lasts between calls, so bytes must arrive in order and Feed must not be interrupted by another
 * Feed. Requests and bytes without a receiver are counted in unserved_.
 */
#include "midi/mpu_decode.h"

namespace quav {
namespace {
// These are indexes into unserved_, in the order in which Unserved fills its result.
enum Unserved { TRACK, CONDUCTOR, CLOCK, RECORD, SYSEX };
constexpr uint8_t NO_OP = 0xF8;  // after a timing byte: the timing counts, nothing else
}  // namespace

int MpuDataLength(uint8_t status) {
  if (status >= 0xC0 && status <= 0xDF) return 1;
  if (status >= 0x80 && status <= 0xEF) return 2;
  return 0;
}

// Receivers, the record filter and the unserved counts are left as they are, so they outlast a new
// MpuInstall.
void MpuDecoder::Reset() {
  state_ = State::Idle;
  expected_ = 0;
  skip_ = false;
  length_ = 0;
  running_status_ = 0;
  held_notes_ = 0;
  all_end_ = false;
  ack_ = false;
  ClearRealtimeFlags();
  song_position_received_ = false;
  song_position_lsb_ = song_position_msb_ = 0;
  song_select_ = 0;
}

void MpuDecoder::ClearRealtimeFlags() {
  midi_start_ = false;
  midi_continue_ = false;
  midi_stop_ = false;
  external_running_ = false;
}

bool MpuDecoder::TakeSongPosition(uint16_t* position) {
  // The exchange tests and clears the flag in one step, so a position is handed out once. Each
  // byte gives seven bits: low 0x10 and high 0x02 make 2 * 128 + 16 = 272.
  if (!song_position_received_.exchange(false)) return false;
  *position = static_cast<uint16_t>(song_position_msb_ << 7 | song_position_lsb_);
  return true;
}

MpuUnserved MpuDecoder::Unserved() const {
  return {unserved_[TRACK].load(), unserved_[CONDUCTOR].load(), unserved_[CLOCK].load(),
          unserved_[RECORD].load(), unserved_[SYSEX].load()};
}

void MpuDecoder::ToRecorder(uint8_t b) {
  if (receivers_.record_byte) {
    receivers_.record_byte(b);
  } else {
    ++unserved_[RECORD];
  }
}

void MpuDecoder::ToSysex(uint8_t b) {
  if (receivers_.sysex_byte) {
    receivers_.sysex_byte(b);
  } else {
    ++unserved_[SYSEX];
  }
}

void MpuDecoder::Feed(uint8_t b) {
  switch (state_) {
    case State::Idle:
      if (b <= 0xEF) {  // timing byte of record data
        ToRecorder(b);
        state_ = State::AfterTiming;
      } else if (b <= 0xF7) {
        if (receivers_.track_request) {
          // 0xF0 to 0xF7 become track numbers 0 to 7.
          receivers_.track_request(b - 0xF0);
        } else {
          ++unserved_[TRACK];
        }
      } else {
        switch (b) {
          case 0xF8: ToRecorder(b); break;  // 240 ticks without record data
          case 0xF9:
            if (receivers_.conductor_request) {
              receivers_.conductor_request();
            } else {
              ++unserved_[CONDUCTOR];
            }
            break;
          case 0xFC: all_end_ = true; break;
          case 0xFD:
            if (receivers_.clock_tick) {
              receivers_.clock_tick();
            } else {
              ++unserved_[CLOCK];
            }
            break;
          case 0xFE: ack_ = true; break;
          case 0xFF: state_ = State::System; break;
          default: break;  // 0xFA, 0xFB
        }
      }
      return;
    case State::AfterTiming:
      if (b == 0xF8 || b == 0xF9 || b == 0xFC) {
        ToRecorder(b);
        state_ = State::Idle;
        return;
      }
      // The status byte is missing, so it is put back into message_ from the running status. After
      // 0x90, a byte 0x3C sets two expected bytes and counts as the first of them.
      if (b < 0x80) {  // running status; the skip flag stays as it was
        expected_ = static_cast<uint8_t>(MpuDataLength(running_status_));
        message_[0] = running_status_;
        length_ = 1;
        state_ = State::Data;
        DataByte(b);
        return;
      }
      // The running status is kept even for a filtered message, because later data bytes without a
      // status still need its length.
      running_status_ = b;
      expected_ = static_cast<uint8_t>(MpuDataLength(b));
      message_[0] = b;
      length_ = 1;
      // Filter bit 0 stands for 0x8n and bit 7 for 0xFn: status 0x93 gives 9 - 8 = 1, so bit 1
      // decides. A clear bit skips the message.
      skip_ = !(record_filter_.load(std::memory_order_relaxed) >> ((b >> 4) - 8) & 1);
      if (expected_ == 0) {
        // A status without data bytes is complete as it stands; the recorder
        // never waits for data that will not come.
        ToRecorder(skip_ ? NO_OP : b);
        state_ = State::Idle;
        return;
      }
      // For a skipped message nothing is sent yet; DataByte sends one no-op after its last data
      // byte, which completes the timing byte the recorder already has.
      if (!skip_) ToRecorder(b);
      state_ = State::Data;
      return;
    case State::Data:
      DataByte(b);
      return;
    case State::System:
      switch (b) {
        case 0xF0:
          ToSysex(b);
          state_ = State::Sysex;
          return;
        case 0xF2: state_ = State::SongPositionLsb; return;
        case 0xF3: state_ = State::SongSelect; return;
        case 0xFA:
          midi_start_ = true;
          external_running_ = true;
          break;
        case 0xFB:
          midi_continue_ = true;
          external_running_ = true;
          break;
        case 0xFC:
          midi_stop_ = true;
          external_running_ = false;
          break;
        default: break;
      }
      state_ = State::Idle;
      return;
    case State::Sysex:
      // The closing 0xF7 is passed on before the state changes, so the receiver sees the end of
      // the message.
      ToSysex(b);
      if (b == 0xF7) state_ = State::Idle;
      return;
    case State::SongPositionLsb:
      song_position_lsb_ = b;
      state_ = State::SongPositionMsb;
      return;
    case State::SongPositionMsb:
      song_position_msb_ = b;
      // The flag is set only after both bytes are stored, so TakeSongPosition does not accept half
      // a position.
      song_position_received_ = true;
      state_ = State::Idle;
      return;
    case State::SongSelect:
      song_select_ = b;
      state_ = State::Idle;
      return;
  }
}

void MpuDecoder::DataByte(uint8_t b) {
  if (expected_ == 0) {
    // Data with no usable running status: the timing byte becomes a no-op.
    ToRecorder(NO_OP);
    state_ = State::Idle;
    return;
  }
  --expected_;
  // Skipped data is still counted down, or the next timing byte would be taken for data.
  if (skip_) {
    if (expected_ == 0) {
      ToRecorder(NO_OP);
      state_ = State::Idle;
    }
    return;
  }
  ToRecorder(b);
  if (length_ < 3) message_[length_++] = b;
  if (expected_ != 0) return;
  uint8_t kind = message_[0] & 0xF0;
  // A Note-on with velocity 0 counts as a release. Filtered messages have returned above and leave
  // the count alone.
  if (kind == 0x90 && length_ == 3 && message_[2] != 0) {
    ++held_notes_;
  } else if (kind == 0x80 || kind == 0x90) {
    --held_notes_;
  }
  state_ = State::Idle;
}

}  // namespace quav
