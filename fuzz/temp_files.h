// Files a fuzz target hands its input through: one set per process, in
// memory where /dev/shm exists, removed when the process exits (libFuzzer
// ends by exit(), so a run leaves nothing behind).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quav::fuzz {

inline std::vector<std::string>& TempFilesMade() {
  static std::vector<std::string> made;
  return made;
}

// "<dir>/quav_fuzz_<prefix><pid>_<what>"; removed at exit.
inline std::string TempPath(const char* prefix, const char* what) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string path = std::string(dir) + "/quav_fuzz_" + prefix + std::to_string(getpid()) + "_" + what;
  if (TempFilesMade().empty()) {
    std::atexit([] {
      for (const std::string& p : TempFilesMade()) std::remove(p.c_str());
    });
  }
  TempFilesMade().push_back(path);
  return path;
}

inline bool WriteAll(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace quav::fuzz
