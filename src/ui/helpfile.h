// helpfile: the help file QUAVERLY.HLP as bytes: checking it, finding a
// topic, reading a topic's related names, and writing one (the build tool
// and tests).
//
// Layout, little-endian: a 16-bit count N; N index entries of 36 bytes (a
// zero-terminated upper-case name in bytes 0-33, sorted ascending in byte
// order, and a 16-bit topic number in bytes 34-35); then the topic table,
// 8 bytes per topic (32-bit file offset and 32-bit length of its text), as
// many entries as the largest topic number + 1. Offsets and lengths are
// bytes of the file. A topic's text: line feed starts the next row, form
// feed ends a page, "|" toggles the highlight colour, "~" ends the shown
// text and starts the related list: "~" name CR LF, once per name.
// Pure functions over memory; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quav {

constexpr int HELP_INDEX_ENTRY_BYTES = 36;
constexpr int HELP_NAME_FIELD = 34;  // name bytes including the zero
constexpr int HELP_TABLE_ENTRY_BYTES = 8;
constexpr int HELP_RELATED_MAX = 15;
constexpr int HELP_RELATED_NAME = 31;  // characters of a related name

struct HelpText {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// 1 when every index entry lies in the file with a terminated name, the
// names are in ascending order, and every topic they name has a table entry
// and a text inside the file; else 0. Every other function here may be
// given only bytes that passed this check.
int CheckHelpFile(const uint8_t* data, size_t size);

// The name as it is looked up: blanks trimmed at both ends, upper case, at
// most HELP_NAME_FIELD - 1 characters.
std::string HelpLookupName(const char* name);

// Binary search of the index for HelpLookupName(name); 1 with *text, or 0.
int FindHelpTopic(const uint8_t* data, size_t size, const char* name, HelpText* text);

// The related names that follow a "~" at pos (the byte after it) up to end:
// each ends at its carriage return (or line feed); the list goes on while
// the byte after an entry's line feed is "~", for at most
// HELP_RELATED_MAX names of at most HELP_RELATED_NAME characters (longer
// ones are cut).
std::vector<std::string> ReadRelatedTopics(const uint8_t* data, uint32_t pos, uint32_t end);

// Writing. Each topic has one or more index names and its text (already in
// the file's byte format).
struct HelpTopicSource {
  std::vector<std::string> names;
  std::string text;
};
// The whole file; names are upper-cased and sorted here. Empty when there
// are more than 65535 names or topics, or a name longer than 33 characters,
// or the same name twice.
std::vector<uint8_t> BuildHelpFile(const std::vector<HelpTopicSource>& topics);

}  // namespace quav
