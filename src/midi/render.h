// render: plays the current song through the software MPU-401 in virtual
// time and keeps every byte its MIDI Out carried, with the song tick and the
// time it left. This is the reference for checking the engine from outside:
// the bytes are exactly what the interface would send.
//
// The interface is set up as the program sets it up at start-up, then the
// song is prepared and armed at `from` and started as the transport starts
// it (0x0A, or 0x0B when not at the start and MIDI Continues are sent; no
// song position is sent), and the virtual clock runs until the interface
// reports All End or the song tick passes `thru`; then play is stopped
// (0x05, so MIDI Stop is the last byte). Banks that playback queues are
// taken before every tick and handed to the bank sender when one is given
// (the librarian), else only counted.
//
// Units: ticks from the song start; times in microseconds from the start of
// play. Foreground only; takes over the MPU-401 driver for the run and
// leaves it detached afterwards (no ports, no receivers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quav {

constexpr uint32_t RENDER_NO_END = UINT32_MAX;

struct RenderOptions {
  uint32_t from = 0;
  uint32_t thru = RENDER_NO_END;  // last song tick rendered, inclusive
  bool midi_clock_out = true;     // the interface's 0xF8 clocks on MIDI Out
  void (*send_bank)(int bank) = nullptr;
  // Sees every byte crossing the interface's ports, in order, with the
  // song tick at that moment (the start tick before play starts).
  enum class PortByte { Read, Data, Command };
  std::function<void(PortByte kind, uint8_t byte, uint32_t tick)> tap;
};

struct RenderedMessage {
  uint32_t tick;    // song tick
  int64_t usec;     // from the start of play
  uint32_t offset;  // first byte in RenderResult::bytes
  uint32_t length;
  uint8_t port;     // MIDI Out port 0-15 (the track's Pt less one)
};

struct RenderResult {
  std::vector<RenderedMessage> messages;
  std::vector<uint8_t> bytes;  // every message's bytes, back to back
  uint32_t from = 0;
  uint32_t end_tick = 0;  // song tick where the run stopped
  bool all_end = false;   // the interface reported All End
  int banks = 0;          // banks playback queued

  std::vector<uint8_t> Bytes(const RenderedMessage& m) const {
    return {bytes.begin() + m.offset, bytes.begin() + m.offset + m.length};
  }
  uint8_t First(const RenderedMessage& m) const { return bytes[m.offset]; }
};

// False when the song's blocks could not be locked (nothing is played).
bool RenderSong(const RenderOptions& options, RenderResult* result);

// One line per message: song tick, microseconds, the bytes in hex; a
// message for a MIDI Out port other than the first has "P<n>" (n from 1)
// before its bytes.
std::string RenderText(const RenderResult& result);
// A type-0 Standard MIDI File, 120 ticks per quarter note, times counted
// from `from`: the tempo map (scaled by the current relative tempo) and the
// meter map as meta events, then every channel and system-exclusive message
// at its tick. Real-time bytes (clock, start, stop) have no place in a file
// and are left out.
std::vector<uint8_t> RenderSmf(const RenderResult& result);

}  // namespace quav
