// dosfs: the DOS file services the program relies on, over POSIX files.
//
// Every call reports failure by its result and never ends the program. A
// failure caused by the device or medium (I/O error, read-only or full
// medium, missing device) also sets the critical-error record
// (platform/crit_error.h); an ordinary failure (no such file) does not.
//
// Names are matched case-insensitively: when a path's last component does
// not exist as written but exactly one entry of its directory has that name
// in another case, that entry is used ("SONG.WRK" opens song.wrk; saving
// SONG.WRK replaces song.wrk instead of creating a second file). There are
// no drive letters; paths are Linux paths.
//
// Dates and times are DOS-packed local time: date = (year - 1980) << 9 |
// month << 5 | day, time = hour << 11 | minute << 5 | second / 2.
// Foreground only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quav {

// Open modes; DOS_TEXT may be or-ed in.
constexpr int DOS_READ = 0x1;   // existing file, reading
constexpr int DOS_WRITE = 0x2;  // create or truncate; reading back allowed
constexpr int DOS_TEXT = 0x4;   // DosReadLine turns "\r\n" into "\n"

constexpr int DOS_SEEK_SET = 0;
constexpr int DOS_SEEK_CUR = 1;
constexpr int DOS_SEEK_END = 2;

class DosFile;  // opaque; owned by the caller until DosClose

DosFile* DosOpen(const char* path, int mode);  // null on failure
// DOS_READ refuses a FIFO, device or socket without waiting (EINVAL); a
// directory opens and fails at the first read (EISDIR).
// Bytes read (0 at end of file) or -1.
int32_t DosRead(DosFile* f, void* buf, uint32_t n);
// n when all was written, else -1.
int32_t DosWrite(DosFile* f, const void* buf, uint32_t n);
// Like fgets: at most size - 1 characters up to and including a newline;
// null at end of file or on error.
char* DosReadLine(DosFile* f, char* buf, int size);
int DosSeek(DosFile* f, int64_t offset, int whence);  // 1 / 0
int64_t DosTell(DosFile* f);                           // -1 on failure
// Pushes written data to the medium (fsync); 1 / 0.
int DosFlush(DosFile* f);
// 1 / 0 (a write that fails only now, when buffered data goes out, is 0);
// the file is released either way. A null f is refused (0).
int DosClose(DosFile* f);

struct DosFileInfo {
  uint64_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  int64_t mtime = 0;     // seconds since 1970
  int64_t mtime_ns = 0;  // nanoseconds since 1970, for "changed since" checks
  bool is_directory = false;
};

bool DosExists(const char* path);  // file or directory
int DosStat(const char* path, DosFileInfo* info);
// Refuses (0) when to exists, as DOS does.
int DosRename(const char* from, const char* to);
// Replaces to atomically if it exists (the last step of a safe save).
int DosRenameOver(const char* from, const char* to);
int DosDelete(const char* path);

// The one way a file is saved. write puts the whole new contents into the
// file it is given and returns false if it could not. They go to a
// temporary file in the target's directory (unnamed where the file system
// allows, so that only the instant of the rename gives it the name
// "NAME.new"; a stale one from a crash is removed first) that takes the
// target's place only when write succeeded and all was flushed, so a failed or killed save leaves the old file as it was and
// nothing beside it. A symbolic link keeps pointing where it did (the file
// it names is replaced); a file with other hard links is rewritten in place
// once the new contents are safe on disk, so all its names see them; the
// old file's mode, and its group where allowed, carry over. A file the user
// cannot write (or without its owner's write permission) is refused with
// EACCES, a directory with EISDIR, a FIFO or device with EINVAL (after write,
// which is called only once the temporary file exists). 1 on success; 0 with
// errno set otherwise (after a failed write, errno is what write left).
int DosSaveFile(const char* path, const std::function<bool(DosFile*)>& write);
// Bytes free to this user on the file system holding path.
int DosFreeSpace(const char* path, uint64_t* bytes);
int DosGetCurrentDir(std::string* dir);
int DosChangeDir(const char* path);

// Directory entry attributes.
constexpr uint8_t DOS_ATTR_READONLY = 0x01;
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;  // Linux dot-files
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;  // devices, FIFOs, sockets
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;  // every regular file

struct DosFindEntry {
  std::string name;  // as on disk
  uint64_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint8_t attrib = 0;
};

struct DosFind {
  DosFindEntry entry;  // the current result
  std::vector<DosFindEntry> rest;
  size_t next = 0;
};

// pattern: an optional directory and a wildcard name ("songs/*.WRK"; see
// platform/dospath.h). attrib: which special entries to include besides
// plain files (DOS_ATTR_DIRECTORY lists directories, "." and ".." too;
// DOS_ATTR_HIDDEN and DOS_ATTR_SYSTEM likewise). Entries come in name
// order. Returns 1 with the first match in find->entry, 0 when none.
int DosFindFirst(const char* pattern, uint8_t attrib, DosFind* find);
int DosFindNext(DosFind* find);

// path itself when it exists or when no single other-case match exists;
// otherwise the path of the entry that matches it case-insensitively.
std::string DosResolveCase(const char* path);

uint16_t DosPackDate(int year, int month, int day);
uint16_t DosPackTime(int hour, int minute, int second);

}  // namespace quav
