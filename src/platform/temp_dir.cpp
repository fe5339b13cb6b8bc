/*
 * Creates a uniquely named directory under TMPDIR, or /tmp when that is unset or empty, and
 * deletes the whole tree in the destructor. An empty path_ marks a failed creation and makes the
 * destructor do nothing, so callers check ok() first.
 */
#include "platform/temp_dir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quav {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

}  // namespace

TempDir::TempDir(bool chdir_into) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/quav-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return;
  path_ = buf.data();
  if (!chdir_into) return;
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size())) old_cwd_ = cwd.data();
  // The directory was not entered, so there is nothing for the destructor to restore.
  if (chdir(path_.c_str()) != 0) old_cwd_.clear();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
    // Leave the directory anyway: nothing below may stay the cwd.
    [[maybe_unused]] const int r = chdir("/");
  }
  // Read-only test directories must be writable again to be emptied.
  nftw(path_.c_str(), [](const char* p, const struct stat* st, int type, FTW*) {
         if (type == FTW_D || type == FTW_DNR) chmod(p, st->st_mode | S_IRWXU);
         return 0;
       }, 16, FTW_PHYS);
  // FTW_DEPTH visits the contents before their directory, which can only be removed empty;
  // FTW_PHYS removes a symbolic link itself and not its target.
  nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::Path(const std::string& name) const { return path_ + "/" + name; }

int TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
  FILE* f = std::fopen(Path(name).c_str(), "wb");
  if (!f) return 0;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // own result catches data that failed to flush.
  return std::fclose(f) == 0 && ok ? 1 : 0;
}

int TempDir::MakeDir(const std::string& name) const {
  return mkdir(Path(name).c_str(), 0755) == 0 ? 1 : 0;
}

}  // namespace quav
