// What the seed corpus generators share: each runs as `<name>_seeds DIR`
// and writes its seeds as files in DIR.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quav::seeds {

// Whether the command line holds DIR (argv[1]); prints the usage line when
// not (then the program ends with 1).
inline bool DirGiven(int argc, const char* program) {
  if (argc == 2) return true;
  std::fprintf(stderr, "usage: %s DIR\n", program);
  return false;
}

// n bytes as the file at path; false when it could not be written whole.
inline bool WriteSeed(const std::string& path, const void* data, size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

// The same for a string or a vector of bytes.
template <class Bytes>
bool WriteSeed(const std::string& path, const Bytes& bytes) {
  return WriteSeed(path, bytes.data(), bytes.size());
}

}  // namespace quav::seeds
