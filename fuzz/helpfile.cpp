// QUAVERLY.HLP reader: any bytes. A file the check accepts has every name
// findable, every text inside the file, and related lists that stay inside
// their topic; a file it refuses is never read further.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!quav::CheckHelpFile(data, size)) return 0;
  const unsigned count = static_cast<unsigned>(data[0] | data[1] << 8);
  for (unsigned i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(data + 2 + quav::HELP_INDEX_ENTRY_BYTES * i);
    quav::HelpText t;
    // A name the lookup would change (blanks, lower case) may not be found;
    // one it leaves alone must be.
    const bool plain = quav::HelpLookupName(name) == name;
    if (!quav::FindHelpTopic(data, size, name, &t)) {
      if (plain && name[0]) abort();
      continue;
    }
    if (static_cast<uint64_t>(t.offset) + t.length > size) abort();
    const uint32_t end = t.offset + t.length;
    const void* tilde = std::memchr(data + t.offset, '~', t.length);
    if (!tilde) continue;
    const uint32_t pos = static_cast<uint32_t>(static_cast<const uint8_t*>(tilde) - data) + 1;
    const auto names = quav::ReadRelatedTopics(data, pos, end);
    if (names.size() > quav::HELP_RELATED_MAX) abort();
    for (const std::string& n : names) {
      if (n.size() > quav::HELP_RELATED_NAME) abort();
    }
  }
  return 0;
}
