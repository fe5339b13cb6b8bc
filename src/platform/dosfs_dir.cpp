// Names, directories and find first/next.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"

namespace quav {
namespace {

// A time that cannot be converted gives 0 for both fields, so the outputs are set either way.
void PackTimestamp(time_t t, uint16_t* date, uint16_t* dtime) {
  tm local{};
  if (!localtime_r(&t, &local)) {
    *date = *dtime = 0;
    return;
  }
  *date = DosPackDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  *dtime = DosPackTime(local.tm_hour, local.tm_min, local.tm_sec);
}

// Works from the result of stat, so a symbolic link gets the attributes of what it points to.
// Read-only reflects the owner's write bit, not whether this user may write.
uint8_t AttribOf(const std::string& name, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) {
    a |= DOS_ATTR_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    a |= DOS_ATTR_ARCHIVE;
  } else {
    a |= DOS_ATTR_SYSTEM;
  }
  if (!(st.st_mode & S_IWUSR)) a |= DOS_ATTR_READONLY;
  // "." and ".." are not hidden: the first fails the length test, the second is named.
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= DOS_ATTR_HIDDEN;
  return a;
}

}  // namespace

std::string DosResolveCase(const char* path) {
  std::string p(path ? path : "");
  struct stat st {};
  if (p.empty() || lstat(p.c_str(), &st) == 0) return p;
  const size_t slash = p.rfind('/');
  const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  DIR* dir = opendir(DirectoryOf(p).c_str());
  if (!dir) return p;
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(dir)) {
    if (SameDosName(e->d_name, base)) {
      found = e->d_name;
      ++matches;
    }
  }
  closedir(dir);
  if (matches != 1) return p;
  return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

// Unlike the lookup in DosResolveCase, stat follows links, so a dangling link does not exist here.
// A failure is not noted as a critical error.
bool DosExists(const char* path) {
  struct stat st {};
  return path && *path && stat(DosResolveCase(path).c_str(), &st) == 0;
}

// On failure info is left untouched.
int DosStat(const char* path, DosFileInfo* info) {
  if (!path || !*path || !info) return 0;
  const std::string real = DosResolveCase(path);
  struct stat st {};
  if (stat(real.c_str(), &st) != 0) {
    NoteFileError(errno, FileOp::Other, real.c_str());
    return 0;
  }
  info->size = static_cast<uint64_t>(st.st_size);
  info->mtime = static_cast<int64_t>(st.st_mtime);
  info->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  info->is_directory = S_ISDIR(st.st_mode);
  PackTimestamp(st.st_mtime, &info->date, &info->time);
  return 1;
}

int DosRename(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return 0;
  const std::string src = DosResolveCase(from);
  const std::string dst = DosResolveCase(to);
  // The kernel refuses an existing target without a window for a race;
  // file systems without that support get the check-then-rename.
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return 1;
  // These two errors mean the flag is unsupported and lead to the fallback below. Others end the
  // call, including EEXIST for a taken target, which is classified as an ordinary failure.
  if (errno != EINVAL && errno != ENOSYS) {
    NoteFileError(errno, FileOp::Write, dst.c_str());
    return 0;
  }
  struct stat st {};
  // lstat rather than stat, so a dangling link at the target also blocks the rename.
  if (lstat(dst.c_str(), &st) == 0) return 0;
  if (std::rename(src.c_str(), dst.c_str()) != 0) {
    NoteFileError(errno, FileOp::Write, dst.c_str());
    return 0;
  }
  return 1;
}

// Resolving the target first makes the rename replace an existing entry that differs only in case,
// and the new file then takes that entry's spelling.
int DosRenameOver(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return 0;
  const std::string src = DosResolveCase(from);
  const std::string dst = DosResolveCase(to);
  if (std::rename(src.c_str(), dst.c_str()) != 0) {
    NoteFileError(errno, FileOp::Write, dst.c_str());
    return 0;
  }
  return 1;
}

// unlink refuses directories, and removes a symbolic link itself rather than the file it names.
int DosDelete(const char* path) {
  if (!path || !*path) return 0;
  const std::string real = DosResolveCase(path);
  if (unlink(real.c_str()) != 0) {
    NoteFileError(errno, FileOp::Write, real.c_str());
    return 0;
  }
  return 1;
}

// A null or empty path means the current directory. f_bavail leaves out blocks reserved for the
// superuser and is counted in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
int DosFreeSpace(const char* path, uint64_t* bytes) {
  if (!bytes) return 0;
  struct statvfs vfs {};
  const char* p = path && *path ? path : ".";
  if (statvfs(p, &vfs) != 0) {
    NoteFileError(errno, FileOp::Other, p);
    return 0;
  }
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return 1;
}

int DosGetCurrentDir(std::string* dir) {
  if (!dir) return 0;
  std::string buf(256, '\0');
  // ERANGE means the buffer is too small, so it doubles, 256 to 512 and on, until the path fits.
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) {
      NoteFileError(errno, FileOp::Other, nullptr);
      return 0;
    }
    buf.resize(buf.size() * 2);
  }
  // Cuts the string at the terminator getcwd wrote, dropping the unused zero bytes.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  *dir = std::move(buf);
  return 1;
}

int DosChangeDir(const char* path) {
  if (!path || !*path) return 0;
  const std::string real = DosResolveCase(path);
  if (chdir(real.c_str()) != 0) {
    NoteFileError(errno, FileOp::Other, real.c_str());
    return 0;
  }
  return 1;
}

// Reads the whole directory into find->rest at once and lets DosFindNext deliver the first result.
// Later calls work from that snapshot, so the caller may delete or rename entries while stepping
// through them.
int DosFindFirst(const char* pattern, uint8_t attrib, DosFind* find) {
  if (!pattern || !find) return 0;
  find->rest.clear();
  find->next = 0;
  const std::string pat(pattern);
  const size_t slash = pat.rfind('/');
  const std::string dir_path = slash == std::string::npos ? "." : slash == 0 ? "/" : pat.substr(0, slash);
  const std::string name_pat = slash == std::string::npos ? pat : pat.substr(slash + 1);
  const std::string real_dir = DosResolveCase(dir_path.c_str());
  const std::string prefix = slash == std::string::npos ? "" : JoinPath(real_dir, "", "");

  DIR* dir = opendir(real_dir.c_str());
  if (!dir) {
    NoteFileError(errno, FileOp::Read, dir_path.c_str());
    return 0;
  }
  const uint8_t special = DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it must
  // start at 0.
  errno = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (!MatchDosPattern(name_pat, name)) continue;
    struct stat st {};
    if (stat((prefix + name).c_str(), &st) != 0) continue;  // dangling link, or gone
    const uint8_t a = AttribOf(name, st);
    // Drops an entry that has a special attribute the caller did not ask for. A writable hidden
    // directory has 0x12; with attrib 0x10 the bit 0x02 remains and it is skipped. Read-only and
    // archive are outside the mask and exclude nothing.
    if ((a & special & ~attrib) != 0) continue;
    DosFindEntry entry;
    entry.name = name;
    entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    entry.attrib = a;
    PackTimestamp(st.st_mtime, &entry.date, &entry.time);
    find->rest.push_back(std::move(entry));
    errno = 0;
  }
  // Taken before closedir, which may change errno. Entries read before an error are still
  // returned.
  const int read_err = errno;
  closedir(dir);
  if (read_err) NoteFileError(read_err, FileOp::Read, dir_path.c_str());
  // The order is by byte value, so Z.WRK comes before a.wrk.
  std::sort(find->rest.begin(), find->rest.end(),
            [](const DosFindEntry& a, const DosFindEntry& b) { return a.name < b.name; });
  return DosFindNext(find);
}

// At the end find->entry keeps the last result.
int DosFindNext(DosFind* find) {
  if (!find || find->next >= find->rest.size()) return 0;
  find->entry = find->rest[find->next++];
  return 1;
}

// Years outside 1980 to 2107 are clamped to fit seven bits. 2024-03-15 packs as 44 << 9 | 3 << 5 |
// 15 = 0x586F.
uint16_t DosPackDate(int year, int month, int day) {
  const int y = std::clamp(year - 1980, 0, 127);
  return static_cast<uint16_t>(y << 9 | (month & 15) << 5 | (day & 31));
}

// Five bits hold the seconds in steps of two, so 13:45:30 and 13:45:31 both pack to 0x6DAF.
uint16_t DosPackTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour & 31) << 11 | (minute & 63) << 5 | ((second / 2) & 31));
}

}  // namespace quav
