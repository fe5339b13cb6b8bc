// filedir: the file selector, in which Load, Merge, Rename and Erase let the
// user pick an existing file, walking through directories on the way.
//
// The list of the current directory lives in the handle heap: one block of
// fixed-size entries, directories first, then the files that match the
// pattern, each kind in byte order of its name, and one block of the names. A directory
// entry's name has a blank before it. There are no drive letters on this
// system, so no drive entries are listed. A pattern may name several
// wildcard patterns separated by ';' ("*.WRK;*.MID"). Linux names are kept
// whole (up to 255 bytes); the list shows at most 14 columns of a name.
// Foreground only.
#pragma once

#include <cstdint>
#include <string>

namespace quav {

enum FileEntryKind : uint8_t { ENTRY_DIRECTORY = 0, ENTRY_FILE = 1 };

constexpr int FILE_ENTRY_NAME_BYTES = 258;  // a blank, 255 bytes, the terminator

struct FileEntry {
  uint16_t time;  // DOS-packed: hours in bits 11-15, minutes in bits 5-10
  uint16_t date;  // DOS-packed: years since 1980 in bits 9-15, month 5-8, day 0-4
  uint32_t size;  // bytes (saturated at 0xFFFFFFFF)
  uint8_t kind;   // FileEntryKind
  char name[FILE_ENTRY_NAME_BYTES];
};

// The list for the current directory: 1, or 0 after its ERROR box (no
// memory, a device error, a directory that cannot be read); a failure keeps
// no list.
int BuildFileList(const char* pattern);
void FreeFileList();
int FileListCount();
// A copy of entry i, valid until the next call; null when i is out of range.
const FileEntry* FileListEntry(int i);

// The selector window: 1 with the chosen file's full path in *result, 0
// when cancelled or when the list could not be made. The process stays in
// the directory the user walked to.
int SelectFile(std::string* result, const char* pattern);

// One list row for e as the selector shows it (39 columns, no padding at
// the end).
std::string FileEntryRow(const FileEntry& e);

}  // namespace quav
