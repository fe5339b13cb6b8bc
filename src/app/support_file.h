// support_file: finds the program's own files (QUAVERLY.INI, QUAVERLY.HLP,
// QUAVERLY.SXT, the sign-on texts) wherever the user keeps them.
//
// The search order: the current directory, then each directory of the
// environment variable QUAV, then each directory of PATH, then the directory
// of program_path. Directory lists are split at ';' (the DOS way) and at ':'
// (the Linux way); an empty entry means the current directory. Names match
// case-insensitively (platform/dosfs.h), and the path returned is the file's
// name as it is on disk. The last name found is cached with its path and
// given again without a search while that path still exists. Foreground only.
#pragma once

#include <string>

namespace quav {

// 1 with the full path in *path, 0 (and *path untouched) when not found.
int FindSupportFile(const char* name, std::string* path);

// Forgets the cached name and path (tests).
void ClearSupportFileCache();

}  // namespace quav
