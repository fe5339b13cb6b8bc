// Saving a file: written beside the target, put in its place only when whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dosfs_stream.h"

namespace quav {
namespace {

// The file a chain of symbolic links ends at (which need not exist yet);
// false with ELOOP for a loop.
bool FollowLinks(std::string* path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char to[PATH_MAX];
    const ssize_t n = readlink(path->c_str(), to, sizeof to - 1);
    if (n < 0) return false;
    to[n] = '\0';
    *path = to[0] == '/' ? std::string(to) : DirectoryOf(*path) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

// The target as it is before the save.
struct Existing {
  bool exists = false;
  mode_t mode = 0;
  gid_t group = 0;
  nlink_t links = 0;
};

// 0, or the errno that refuses saving over what is at path.
int CheckTarget(const std::string& path, Existing* old) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // The owner's write bit is the read-only attribute, whoever saves.
  if (!(st.st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0) return EACCES;
  *old = {true, st.st_mode & 07777, st.st_gid, st.st_nlink};
  return 0;
}

// The new contents, on a descriptor of their own until they are put in place.
class Temp {
 public:
  explicit Temp(const std::string& target)
      : dir_(DirectoryOf(target)), name_(target + ".new") {}
  ~Temp() {
    if (named_) unlink(name_.c_str());
  }

  // Unnamed where the file system has O_TMPFILE; else under the name.
  // Either way what an earlier crash left under the name goes first, and
  // what cannot be removed from there refuses now. -1 with errno on failure.
  int Create() {
    if (unlink(name_.c_str()) != 0 && errno != ENOENT) return -1;
    int fd = open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    fd = open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    named_ = fd >= 0;
    return fd;
  }

  // Gives the unnamed file its name for the moment before it is renamed
  // over the target; already named: nothing to do.
  bool Name(int fd) {
    if (named_) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        linkat(fd, "", AT_FDCWD, name_.c_str(), AT_EMPTY_PATH) != 0) {
      return false;
    }
    named_ = true;
    return true;
  }

  bool RenameOver(const std::string& target) {
    if (rename(name_.c_str(), target.c_str()) != 0) return false;
    named_ = false;
    // The directory's new entry itself survives a power cut.
    const int d = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      fsync(d);
      close(d);
    }
    return true;
  }

 private:
  std::string dir_;
  std::string name_;
  bool named_ = false;
};

// Copies the flushed new contents into the target's own inode, so every
// hard link sees them. Space is reserved first: a full disk refuses here,
// before a byte of the old contents is overwritten.
bool RewriteInPlace(int from, const std::string& target) {
  const off_t size = lseek(from, 0, SEEK_END);
  if (size < 0 || lseek(from, 0, SEEK_SET) != 0) return false;
  const int to = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) return false;
  int err = size > 0 ? posix_fallocate(to, 0, size) : 0;
  if (err == EOPNOTSUPP || err == EINVAL) err = 0;  // file systems that cannot reserve
  char buf[65536];
  for (off_t done = 0; !err && done < size;) {
    const ssize_t n = read(from, buf, sizeof buf);
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    for (ssize_t put = 0; !err && put < n;) {
      const ssize_t w = pwrite(to, buf + put, static_cast<size_t>(n - put), done + put);
      if (w < 0) err = errno;
      else put += w;
    }
    done += n;
  }
  if (!err && (ftruncate(to, size) != 0 || fsync(to) != 0)) err = errno;
  if (close(to) != 0 && !err) err = errno;
  errno = err;
  return err == 0;
}

}  // namespace

int DosSaveFile(const char* path, const std::function<bool(DosFile*)>& write) {
  if (!path || !*path) {
    errno = ENOENT;
    return 0;
  }
  std::string target = DosResolveCase(path);
  if (!FollowLinks(&target)) {
    const int err = errno;
    NoteFileError(err, FileOp::Write, target.c_str());
    errno = err;
    return 0;
  }
  Temp temp(target);
  const int fd = temp.Create();
  FILE* stream = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
  if (!stream) {
    const int err = errno;
    if (fd >= 0) close(fd);
    NoteFileError(err, FileOp::Write, target.c_str());
    errno = err;
    return 0;
  }
  DosFile* f = DosOnStream(stream, target);
  errno = 0;
  bool ok = write(f);
  int err = ok ? 0 : errno;
  if (ok && !DosFlush(f)) {
    ok = false;
    err = errno;
  }
  // What is there now decides how the new contents take its place.
  Existing old;
  if (ok && (err = CheckTarget(target, &old)) != 0) ok = false;
  if (ok && old.exists) {
    // Group first: changing it may clear the set-group-ID bit the mode restores.
    if (fchown(fd, static_cast<uid_t>(-1), old.group) != 0) {
      // Not a member of the old group: the file keeps the saver's.
    }
    fchmod(fd, old.mode);
  }
  if (ok && !(old.exists && old.links > 1 ? RewriteInPlace(fd, target) : temp.Name(fd) && temp.RenameOver(target))) {
    ok = false;
    err = errno;
  }
  if (!ok && err) NoteFileError(err, FileOp::Write, target.c_str());
  if (!DosClose(f) && ok) {
    ok = false;
    err = errno;
  }
  errno = ok ? 0 : err;
  return ok ? 1 : 0;
}

}  // namespace quav
