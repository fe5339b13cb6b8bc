// Writes the seed corpus of the MIDI In fuzz target: takes a player would
// send (notes with and without running status, every channel message,
// system exclusive short and long, real-time bytes inside messages, MIDI
// clocks and song position, a take near the last tick), in the target's
// pieces.
//   midi_in_seeds DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "seed_files.h"

using quav::seeds::WriteSeed;

namespace {

using Bytes = std::vector<uint8_t>;

// One piece: the MIDI bytes (at most 63) and the ticks code (0-3) after them.
void Piece(Bytes& seed, const Bytes& midi, int ticks_code) {
  for (size_t at = 0; at < midi.size() || at == 0; at += 63) {
    const size_t n = std::min<size_t>(63, midi.size() - at);
    const bool last = at + n >= midi.size();
    seed.push_back(static_cast<uint8_t>((last ? ticks_code : 0) << 6 | n));
    seed.insert(seed.end(), midi.begin() + static_cast<long>(at), midi.begin() + static_cast<long>(at + n));
    if (last) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "midi_in_seeds")) return 1;
  const std::string dir = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds;

  Bytes notes = {1};
  for (uint8_t k = 60; k < 68; ++k) {
    Piece(notes, {0x90, k, 100}, 2);
    Piece(notes, {0x80, k, 0}, 1);
  }
  seeds.push_back({"notes", notes});

  Bytes running = {1};
  Piece(running, {0x91, 60, 90, 64, 90, 67, 90}, 3);
  Piece(running, {60, 0, 64, 0, 67, 0}, 1);  // running status, velocity 0 as note off
  seeds.push_back({"running-status", running});

  Bytes channels = {3};
  Piece(channels, {0xA2, 60, 30, 0xB3, 7, 100, 0xC4, 5, 0xD5, 40, 0xE6, 0, 64}, 2);
  Piece(channels, {0x9F, 36, 127}, 1);
  Piece(channels, {0x8F, 36, 64}, 2);
  seeds.push_back({"every-channel-message", channels});

  Bytes sysex = {5};
  Piece(sysex, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 2);
  Bytes dump = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
  for (int i = 0; i < 300; ++i) dump.push_back(static_cast<uint8_t>(i & 0x7F));
  dump.push_back(0xF7);
  Piece(sysex, dump, 3);
  Piece(sysex, {0x90, 60, 100}, 1);
  seeds.push_back({"system-exclusive", sysex});

  Bytes realtime = {1};
  Piece(realtime, {0x90, 0xF8, 60, 0xFE, 100}, 1);  // real-time bytes inside a message
  Piece(realtime, {0xF0, 0x7E, 0xF8, 0x01, 0xF7}, 1);
  Piece(realtime, {0xFA, 0xF8, 0xF8, 0xFC, 0xFB, 0xFF}, 2);
  seeds.push_back({"real-time-inside", realtime});

  Bytes common = {1};
  Piece(common, {0xF2, 0x10, 0x00, 0xF3, 0x02, 0xF1, 0x20, 0xF6}, 1);
  Piece(common, {0x90, 60, 0xF2, 1, 2, 70}, 2);  // a common message cancels running status
  Piece(common, {0xF7, 0xF4, 0xF5, 0x40}, 1);
  seeds.push_back({"system-common", common});

  Bytes held = {0};
  Piece(held, {0x90, 48, 80, 0x90, 48, 80}, 3);  // the same key twice, never let go
  seeds.push_back({"held-notes", held});

  Bytes late = {9};  // recording starts 200 ticks before the last tick
  for (uint8_t k = 60; k < 66; ++k) {
    Piece(late, {0x90, k, 100}, 3);
    Piece(late, {0x80, k, 0}, 2);
  }
  seeds.push_back({"near-the-last-tick", late});

  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok = WriteSeed(dir + "/" + name, bytes) && ok;
  return ok ? 0 : 1;
}
