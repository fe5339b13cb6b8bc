// dospath: DOS-style file names over Linux paths (pure string work).
//
// A path splits into its directory (with the trailing '/'), the name and the
// extension (with its leading '.'). The extension starts at the last dot of
// the last component unless that dot is the component's first character, so
// ".", ".." and ".profile" have no extension. DOS names are at most 8
// characters plus a 3-character extension; longer Linux names are kept
// whole (FitsDosName tells). Wildcard patterns ("*.WRK", "SONG?.*") match a
// name field and an extension field separately and case-insensitively:
//   '?'  one character, or none at the end of its field ("A?" matches "A");
//   '*'  any run of characters within its field;
//   a pattern without a dot matches names without an extension only.
// Callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace quav {

constexpr size_t DOS_NAME_CHARS = 8;
constexpr size_t DOS_EXT_CHARS = 3;

struct DosPathParts {
  std::string dir;   // "" or ending in '/'
  std::string name;  // without the extension
  std::string ext;   // "" or starting with '.'
};

DosPathParts SplitPath(std::string_view path);
// dir + name + ext; a '/' is added after a dir that lacks one, a '.' before
// an ext that lacks one.
std::string JoinPath(std::string_view dir, std::string_view name, std::string_view ext);
// The directory that holds path's last component, as opendir takes it: "."
// for a bare name, "/" for a name at the root, else path up to its last '/'.
std::string DirectoryOf(std::string_view path);
// Name of at most 8 and extension of at most 3 characters (after the dot).
bool FitsDosName(const DosPathParts& parts);

// file_name: one path component (no '/').
bool MatchDosPattern(std::string_view pattern, std::string_view file_name);
bool HasWildcards(std::string_view pattern);
// Case-insensitive equality of two names (ASCII letters).
bool SameDosName(std::string_view a, std::string_view b);

}  // namespace quav
