// Fixture for the work-file tests: an empty song in a heap whose blocks move
// on every allocation, a private directory, captured internal errors, and
// helpers to compose work files byte by byte and to take a snapshot of every
// byte of song state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/song_session.h"
#include "files/wrkfile.h"
#include "platform/report.h"
#include "platform/temp_dir.h"
#include "song/heapmem.h"

namespace quav::test {

inline std::vector<std::string> internal_errors;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    internal_errors.clear();
    SetInternalErrorHook([](const char* module, int, const char* message) {
      internal_errors.push_back(std::string(module) + ": " + message);
    });
    ASSERT_TRUE(OpenSongSession(8u << 20));
    HeapSetCompactEveryAlloc(true);
    ASSERT_TRUE(dir_.ok());
  }
  void TearDown() override {
    EXPECT_EQ(chkheap(), 1);
    EXPECT_TRUE(internal_errors.empty()) << internal_errors.front();
    HeapSetCompactEveryAlloc(false);
    CloseSongSession();
    SetInternalErrorHook(nullptr);
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const {
    ASSERT_EQ(dir_.WriteFile(name, bytes), 1);
  }

  TempDir dir_;
};

// Little-endian byte composition.
struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) { s.push_back(static_cast<char>(v)); return *this; }
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& str(const std::string& t) { u8(static_cast<unsigned>(t.size())); s += t; return *this; }
  Bytes& raw(const std::string& t) { s += t; return *this; }
  Bytes& raw(const void* p, size_t n) { s.append(static_cast<const char*>(p), n); return *this; }
};

inline std::string Header() {
  return Bytes().raw("QUAVERLY").u8(0x1A).u16(0x0200).s;
}
// A chunk with its exact length.
inline std::string Chunk(uint8_t type, const std::string& payload) {
  return Bytes().u8(type).u32(static_cast<uint32_t>(payload.size())).raw(payload).s;
}
inline std::string End() { return std::string(1, '\xFF'); }

std::string ReadFileBytes(const std::string& path);
// Every byte of song state the work file keeps, in a fixed order.
std::string SongSnapshot();
// A song with every kept value away from its default.
void BuildRichSong();

}  // namespace quav::test
