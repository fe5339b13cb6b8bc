/*
 * Reads and builds the help file image: a 16-bit name count, a sorted index of fixed-width names
 * with topic numbers, a table of text offsets and lengths, then the texts. BuildHelpFile writes
 * that layout and CheckHelpFile verifies it; FindHelpTopic relies on that check and searches the
 * index by halves. HelpLookupName gives names the same form on both the writing and the searching
 * side.
 */
#include "ui/helpfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace quav {

namespace {

// Low byte first, read one byte at a time, so p needs no alignment: 0x34 0x12 gives 0x1234.
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

const char* EntryName(const uint8_t* data, uint32_t i) {
  return reinterpret_cast<const char*>(data + 2 + HELP_INDEX_ENTRY_BYTES * i);
}
uint32_t EntryTopic(const uint8_t* data, uint32_t i) {
  return Get16(data + 2 + HELP_INDEX_ENTRY_BYTES * i + HELP_NAME_FIELD);
}
HelpText TableEntry(const uint8_t* data, uint32_t count, uint32_t topic) {
  const uint8_t* p = data + 2 + HELP_INDEX_ENTRY_BYTES * count + HELP_TABLE_ENTRY_BYTES * topic;
  return HelpText{Get32(p), Get32(p + 4)};
}

// Byte order, names compared with their terminating zero.
int CompareNames(const char* a, const char* b) {
  return std::strcmp(a, b);  // strcmp compares as unsigned char
}

}  // namespace

int CheckHelpFile(const uint8_t* data, size_t size) {
  if (!data || size < 2) return 0;
  const uint32_t count = Get16(data);
  const uint64_t table = 2 + static_cast<uint64_t>(HELP_INDEX_ENTRY_BYTES) * count;
  if (table > size) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = EntryName(data, i);
    // Without a zero inside the field, strcmp would run on into the bytes after it.
    if (std::memchr(name, 0, HELP_NAME_FIELD) == nullptr) return 0;
    // The binary search depends on this order; equal neighbours pass.
    if (i > 0 && CompareNames(EntryName(data, i - 1), name) > 0) return 0;
    const uint32_t topic = EntryTopic(data, i);
    // The number of table entries is not stored, so every topic number is tested by itself; topic
    // 0 needs room for one entry, hence the + 1.
    if (table + static_cast<uint64_t>(HELP_TABLE_ENTRY_BYTES) * (topic + 1) > size) return 0;
    const HelpText t = TableEntry(data, count, topic);
    // Added in 64 bits, since a 32-bit sum could wrap round and pass.
    if (static_cast<uint64_t>(t.offset) + t.length > size) return 0;
  }
  return 1;
}

std::string HelpLookupName(const char* name) {
  std::string s = name ? name : "";
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // One byte of the field stays free for the terminating zero.
  if (s.size() > HELP_NAME_FIELD - 1) s.resize(HELP_NAME_FIELD - 1);
  return s;
}

// Beyond the two count bytes nothing is checked against size, so CheckHelpFile must have passed
// first. The range is half open: with three names mid starts at 1, and a greater key leaves only
// index 2 to try.
int FindHelpTopic(const uint8_t* data, size_t size, const char* name, HelpText* text) {
  if (!data || size < 2) return 0;
  const std::string key = HelpLookupName(name);
  const uint32_t count = Get16(data);
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const int c = CompareNames(key.c_str(), EntryName(data, mid));
    if (c == 0) {
      *text = TableEntry(data, count, EntryTopic(data, mid));
      return 1;
    }
    if (c < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return 0;
}

// Each further name needs a '~' at the start of its line: "MENU\r\n~FILE" gives MENU and FILE, and
// any other line start ends the list. Characters beyond HELP_RELATED_NAME are skipped, not carried
// into the next name.
std::vector<std::string> ReadRelatedTopics(const uint8_t* data, uint32_t pos, uint32_t end) {
  std::vector<std::string> names;
  while (pos < end && names.size() < HELP_RELATED_MAX) {
    std::string name;
    while (pos < end && data[pos] != '\r' && data[pos] != '\n') {
      if (name.size() < HELP_RELATED_NAME) name.push_back(static_cast<char>(data[pos]));
      ++pos;
    }
    names.push_back(name);
    if (pos < end && data[pos] == '\r') ++pos;
    if (pos < end && data[pos] == '\n') ++pos;
    if (pos >= end || data[pos] != '~') break;
    ++pos;
  }
  return names;
}

// An empty vector means failure. A name used twice is refused, even across two topics, since the
// index can point it at one text only.
std::vector<uint8_t> BuildHelpFile(const std::vector<HelpTopicSource>& topics) {
  std::map<std::string, uint32_t> index;  // byte order, as std::string compares
  for (uint32_t t = 0; t < topics.size(); ++t) {
    for (const std::string& raw : topics[t].names) {
      // Upper-casing is all a name may need: one that must be trimmed or
      // cut could never be looked up as written.
      std::string upper = raw;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::string name = HelpLookupName(raw.c_str());
      if (name != upper) return {};
      if (name.empty() || !index.emplace(name, t).second) return {};
    }
  }
  // Both the name count and the topic numbers are stored in 16 bits.
  if (index.size() > 0xFFFF || topics.size() > 0xFFFF) return {};
  std::vector<uint8_t> out;
  Put16(out, static_cast<uint32_t>(index.size()));
  for (const auto& [name, topic] : index) {
    // Zero-filled, so the shorter name is terminated and padded in one go.
    uint8_t field[HELP_NAME_FIELD] = {};
    std::memcpy(field, name.data(), name.size());
    out.insert(out.end(), field, field + HELP_NAME_FIELD);
    Put16(out, topic);
  }
  // The first text starts right after the table; if that is byte 100 and the text has 10 bytes,
  // the next one starts at 110.
  uint32_t offset = static_cast<uint32_t>(out.size() + HELP_TABLE_ENTRY_BYTES * topics.size());
  for (const HelpTopicSource& t : topics) {
    Put32(out, offset);
    Put32(out, static_cast<uint32_t>(t.text.size()));
    offset += static_cast<uint32_t>(t.text.size());
  }
  for (const HelpTopicSource& t : topics) out.insert(out.end(), t.text.begin(), t.text.end());
  return out;
}

}  // namespace quav
