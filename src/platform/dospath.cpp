/*
 * Takes path strings apart, puts them together and compares them as DOS names, working on the
 * characters alone. SplitPath and MatchDosPattern share one rule for where a file's extension
 * starts, ExtDot. Matching cuts the pattern and the file name into two fields each and runs
 * MatchField on each pair; letter case is folded by Upper, for ASCII letters only.
 */
#include "platform/dospath.h"

namespace quav {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Position of the extension's dot in a component, or npos.
size_t ExtDot(std::string_view component) {
  if (component == "." || component == "..") return std::string_view::npos;
  const size_t dot = component.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// One field: '?' is one character or none at the field's end, '*' any run.
bool MatchField(std::string_view p, std::string_view s) {
  while (!p.empty()) {
    const char c = p.front();
    if (c == '*') {
      p.remove_prefix(1);
      // The star tries each length from nothing up to the whole rest, hence <=. With "*B" against
      // "AB", skip 0 compares B with A and fails, skip 1 leaves "B" and matches.
      for (size_t skip = 0; skip <= s.size(); ++skip) {
        if (MatchField(p, s.substr(skip))) return true;
      }
      return false;
    }
    if (c == '?') {
      p.remove_prefix(1);
      if (!s.empty()) s.remove_prefix(1);
      continue;
    }
    if (s.empty() || Upper(c) != Upper(s.front())) return false;
    p.remove_prefix(1);
    s.remove_prefix(1);
  }
  // Characters left over fail the match: "A" does not match "AB".
  return s.empty();
}

}  // namespace

DosPathParts SplitPath(std::string_view path) {
  DosPathParts parts;
  const size_t slash = path.rfind('/');
  std::string_view base = path;
  if (slash != std::string_view::npos) {
    // The slash stays in dir, so dir + name + ext gives the path back: "a/b.c" becomes "a/", "b"
    // and ".c".
    parts.dir = std::string(path.substr(0, slash + 1));
    base = path.substr(slash + 1);
  }
  const size_t dot = ExtDot(base);
  if (dot == std::string_view::npos) {
    parts.name = std::string(base);
  } else {
    parts.name = std::string(base.substr(0, dot));
    parts.ext = std::string(base.substr(dot));
  }
  return parts;
}

std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string JoinPath(std::string_view dir, std::string_view name, std::string_view ext) {
  std::string path(dir);
  // An empty dir gets no slash, which would turn a relative name into one at the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  if (!ext.empty() && ext.front() != '.') path += '.';
  path += ext;
  return path;
}

bool FitsDosName(const DosPathParts& parts) {
  // The dot is not counted, so an ext of just "." has 0 characters.
  const size_t ext_chars = parts.ext.empty() ? 0 : parts.ext.size() - 1;
  return parts.name.size() <= DOS_NAME_CHARS && ext_chars <= DOS_EXT_CHARS;
}

bool MatchDosPattern(std::string_view pattern, std::string_view file_name) {
  // The pattern's fields split at its last dot, wherever it is ("*.*").
  const size_t pdot = pattern.rfind('.');
  // Without a dot pdot is npos and substr takes the whole pattern as the name field; the same
  // holds for fdot below. "*.*" matches "README" because its second star accepts the empty
  // extension.
  const std::string_view pname = pattern.substr(0, pdot);
  const std::string_view pext =
      pdot == std::string_view::npos ? std::string_view() : pattern.substr(pdot + 1);
  const size_t fdot = ExtDot(file_name);
  const std::string_view fname = file_name.substr(0, fdot);
  const std::string_view fext =
      fdot == std::string_view::npos ? std::string_view() : file_name.substr(fdot + 1);
  return MatchField(pname, fname) && MatchField(pext, fext);
}

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace quav
