// The MPU-401's MIDI Out and MIDI In sockets on Linux.
//
// An endpoint is chosen by a text (from QUAV_MIDI_OUT / QUAV_MIDI_IN):
//   auto            MIDI Out: ALSA sequencer if it opens and a synth or device is
//                   connected there, else JACK if a server runs, else the
//                   built-in synth if an audio device opens, else none (one
//                   notice says which); MIDI In: ALSA, else JACK, else none
//   alsa[:CLIENT:PORT]   ALSA sequencer client "Quaverly", connected to the
//                   port named, else to the first running synth
//   jack[:PORT]     JACK client "Quaverly" (midi_out / midi_in), the same
//   raw:PATH        a rawmidi or serial device, or a FIFO
//   file:PATH       time-stamped text capture (MIDI Out only)
//   synth[:FILE.sf2]  built-in General MIDI synthesizer (MIDI Out only)
//   none            nothing
// MIDI Out has ports 0-15 (a track's Pt less one). ALSA and JACK make a port
// "out N" for each further port a song uses (port 0 is midi_out); raw: sends
// the multi-port select 0xF5 N before a message for another port than the
// last; file: writes the port on each line; synth: plays them all.
// QUAV_MIDI_CONNECT=none stops ALSA and JACK connecting themselves.
// Opening never fails: an endpoint that cannot be opened gives one notice
// and is replaced by none; one that disappears later gives one notice and
// goes quiet. Nothing here ever ends the program.
//
// Threads: Send is called by the MPU-401 runner (under its IRQ lock, so
// never from two threads at once) and must not block or allocate. Poll is
// called by the runner only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quav {

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // One complete message (or a piece of a long system exclusive dump) meant
  // to leave at when_ns (CLOCK_MONOTONIC) on MIDI Out port `port` (0-15).
  virtual void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int port = 0) = 0;
  // Foreground, before play: the ports (bit n = port n) a song uses, so
  // that an endpoint with ports of its own makes them. Port 0 always exists.
  virtual void UsePorts(uint16_t) {}
};

struct MidiInByte {
  uint8_t byte;
  int64_t time_ns;  // CLOCK_MONOTONIC
};

class MidiIn {
 public:
  virtual ~MidiIn() = default;
  // Moves up to max received bytes into buf without waiting; returns how many.
  virtual size_t Poll(MidiInByte* buf, size_t max) = 0;
};

std::unique_ptr<MidiOut> OpenMidiOut(std::string_view choice);
// MIDI Out for the program: port 1 (and every port without a variable of its
// own) from QUAV_MIDI_OUT; port N from QUAV_MIDI_OUT_N (2-16) where set,
// opened when a song first uses it. Foreground.
std::unique_ptr<MidiOut> OpenMidiOutPorts();
std::unique_ptr<MidiIn> OpenMidiIn(std::string_view choice);

// Notices about endpoints ("MIDI Out: ..."), from any thread. The default
// writes the line to standard error; the program installs a hook that puts it
// on the message line. The hook must not block.
using MidiNoticeHook = void (*)(const char* text);
void SetMidiNoticeHook(MidiNoticeHook hook);
MidiNoticeHook InstalledMidiNoticeHook();
void MidiNotice(const char* text);
// printf-style, formatted on the stack (no allocation).
void MidiNoticeF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// CLOCK_MONOTONIC in nanoseconds, read directly: endpoints live in real time
// whatever clock the rest of the program is given.
int64_t EndpointNowNs();

}  // namespace quav
