#include "app/support_file.h"

#include <optional>
#include <string_view>

#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/environment.h"
#include "platform/progstate.h"

namespace quav {
namespace {

std::string cached_name;
std::string cached_path;

// A regular file (not a directory) of that name in dir ("" = current). The
// path found is made absolute, so it stays right when the program changes
// to its default directory later.
bool FileIn(std::string_view dir, const char* name, std::string* found) {
  std::string candidate = dir.empty() ? std::string(name) : JoinPath(dir, name, "");
  std::string real = DosResolveCase(candidate.c_str());
  DosFileInfo info;
  if (!DosStat(real.c_str(), &info) || info.is_directory) return false;
  std::string cwd;
  if (real[0] != '/' && DosGetCurrentDir(&cwd)) real = JoinPath(cwd, real, "");
  *found = real;
  return true;
}

// The current directory first, then every directory of the variable.
bool SearchVariable(const char* variable, const char* name, std::string* found) {
  if (FileIn("", name, found)) return true;
  std::optional<std::string> list = EnvGet(variable);
  if (!list) return false;
  std::string_view rest = *list;
  while (true) {
    size_t cut = rest.find_first_of(";:");
    std::string_view dir = rest.substr(0, cut);
    if (FileIn(dir, name, found)) return true;
    if (cut == std::string_view::npos) return false;
    rest.remove_prefix(cut + 1);
  }
}

bool NextToProgram(const char* name, std::string* found) {
  if (program_path.find('/') == std::string::npos) return false;  // found through PATH
  return FileIn(SplitPath(program_path).dir, name, found);
}

}  // namespace

int FindSupportFile(const char* name, std::string* path) {
  if (!name || !*name) return 0;
  if (SameDosName(cached_name, name) && !cached_path.empty()) {
    DosFileInfo info;
    if (DosStat(cached_path.c_str(), &info) && !info.is_directory) {
      *path = cached_path;
      return 1;
    }
  }
  std::string found;
  if (!SearchVariable("QUAV", name, &found) && !SearchVariable("PATH", name, &found) &&
      !NextToProgram(name, &found)) {
    cached_name.clear();
    cached_path.clear();
    return 0;
  }
  cached_name = name;
  cached_path = found;
  *path = found;
  return 1;
}

void ClearSupportFileCache() {
  cached_name.clear();
  cached_path.clear();
}

}  // namespace quav
