#include "song/ownstring.h"

#include <cstring>
#include <new>

namespace quav {

int SetString(char** slot, const char* text) {
  char* copy = nullptr;
  if (text && *text) {
    const size_t n = std::strlen(text) + 1;
    copy = new (std::nothrow) char[n];
    if (copy) std::memcpy(copy, text, n);
  }
  const bool ok = copy || !text || !*text;
  FreeString(slot);  // after the copy: text may be the old string
  *slot = copy;
  return ok ? 1 : 0;
}

void FreeString(char** slot) {
  delete[] *slot;
  *slot = nullptr;
}

}  // namespace quav
