// temp_dir: the test stand-in for a disk: a fresh private directory that is
// the current directory for the object's lifetime and is removed with
// everything in it afterwards. For tests only (foreground, single thread).
#pragma once

#include <string>

namespace quav {

class TempDir {
 public:
  // chdir_into: make it the current directory (restored on destruction).
  explicit TempDir(bool chdir_into = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // path()/name
  std::string Path(const std::string& name) const;
  // Creates (or replaces) a file below the directory with the given bytes;
  // 1 / 0.
  int WriteFile(const std::string& name, const std::string& bytes) const;
  int MakeDir(const std::string& name) const;

 private:
  std::string path_;
  std::string old_cwd_;
};

}  // namespace quav
