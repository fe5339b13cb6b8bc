// What the benchmarks that run whole programs or read large files share:
// the folder of the running benchmark program and a large synthetic
// Standard MIDI File.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace quav::bench {

// The folder this program lies in (the build's bin/), or the current folder
// when that cannot be read.
inline std::filesystem::path ProgramDir() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::filesystem::current_path();
  exe[n] = 0;
  return std::filesystem::path(exe).parent_path();
}

// A type-1 file at 480 ticks a quarter: `tracks` tracks (channel: track
// number modulo 16), each of `rounds` rounds of `notes` notes (on and off,
// running status, offs as zero velocity), a controller and a pitch bend.
inline std::vector<uint8_t> SyntheticSmf(int tracks, int rounds, int notes) {
  auto put = [](std::vector<uint8_t>& v, std::initializer_list<uint8_t> b) { v.insert(v.end(), b); };
  auto put_var = [](std::vector<uint8_t>& v, uint32_t x) {
    if (x >= 0x80) v.push_back(static_cast<uint8_t>(0x80 | x >> 7));
    v.push_back(static_cast<uint8_t>(x & 0x7F));
  };
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(tracks), 0x01, 0xE0};
  for (int tr = 0; tr < tracks; ++tr) {
    std::vector<uint8_t> t;
    const auto ch = static_cast<uint8_t>(tr % 16);
    for (int i = 0; i < rounds; ++i) {
      for (int k = 0; k < notes; ++k) {
        const auto key = static_cast<uint8_t>(36 + (i * 7 + k * 5) % 60);
        put_var(t, 0);
        put(t, {static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(40 + k * 20)});
        put_var(t, 120);
        put(t, {key, 0});
      }
      put_var(t, 10);
      put(t, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(i & 0x7F)});
      put_var(t, 10);
      put(t, {static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(i & 0x7F), 0x40});
    }
    put(t, {0, 0xFF, 0x2F, 0});
    const auto n = static_cast<uint32_t>(t.size());
    put(f, {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

}  // namespace quav::bench
