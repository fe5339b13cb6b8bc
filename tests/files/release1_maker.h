// Composes work files of the first releases byte by byte, for the tests of
// their translation: every header field, the 256 track records and the
// 10-byte events. Bytes the format leaves unused are filled with a pattern,
// so that a reader that looks at them is caught.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quav::test {

struct Release1Track {
  int8_t channel = -1;
  int8_t key_plus = 0;
  int8_t vel_plus = 0;
  uint8_t active = 1;    // 0: muted
  uint8_t selected = 0;  // bit 0
  std::string name = std::string(15, '-');  // at most 16 bytes are written
};

struct Release1Event {
  uint32_t time;
  uint8_t track;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  uint16_t duration;
};

struct Release1File {
  uint8_t version = 17;
  uint32_t now = 0, from = 0, thru = 0, song_end = 0;
  uint8_t tempo = 120, numerator = 4, denominator = 4, key = 0;
  // Read from Release 1.1 files only.
  uint32_t stop_time = 0, rewind_time = 0;
  uint16_t accept_mask = 0xFFFF, locate_delay = 0;
  uint8_t rewind = 0, zero_controllers = 0, song_position = 1, continues = 1;
  std::array<Release1Track, 256> tracks{};
  std::vector<Release1Event> events;
  int count = -1;  // the header's event count; -1: events.size()

  std::string Build() const {
    std::string s;
    auto u8 = [&](unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); };
    auto u16 = [&](unsigned v) { u8(v); u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto unused = [&](size_t n) { s.append(n, '\xA5'); };
    u8(version);
    unused(1);
    u32(now);
    u32(from);
    u32(thru);
    u32(song_end);
    u8(tempo);
    u8(numerator);
    u8(denominator);
    unused(4);
    u8(key);
    u32(stop_time);
    u32(rewind_time);
    u16(accept_mask);
    u16(locate_delay);
    u8(rewind);
    u8(zero_controllers);
    u8(song_position);
    u8(continues);
    unused(44);
    for (const Release1Track& t : tracks) {
      u8(static_cast<uint8_t>(t.channel));
      u8(static_cast<uint8_t>(t.key_plus));
      u8(static_cast<uint8_t>(t.vel_plus));
      u8(t.active);
      u8(t.selected);
      unused(5);
      std::string name = t.name.substr(0, 16);
      name.resize(16, '\0');
      s += name;
    }
    u16(count < 0 ? static_cast<unsigned>(events.size()) : static_cast<unsigned>(count));
    for (const Release1Event& e : events) {
      u32(e.time);
      u8(e.track);
      u8(e.status);
      u8(e.data1);
      u8(e.data2);
      u16(e.duration);
    }
    return s;
  }
};

}  // namespace quav::test
