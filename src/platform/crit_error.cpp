#include "platform/crit_error.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <string>

namespace quav {
namespace {

bool crit_error_occurred = false;
uint8_t crit_error_code = 0;

// The file system holding path (or, when path does not exist yet, its
// directory) is mounted read-only.
bool MediumReadOnly(const char* path) {
  if (!path || !*path) return false;
  struct statvfs vfs {};
  if (statvfs(path, &vfs) == 0) return (vfs.f_flag & ST_RDONLY) != 0;
  std::string dir(path);
  const size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  return statvfs(dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

}  // namespace

int CritCodeForErrno(int err, FileOp op, bool medium_read_only) {
  switch (err) {
    case EROFS:
      return CRIT_WRITE_PROTECT;
    case EACCES:
    case EPERM:
      // Refused by permissions is an ordinary failure; refused because the
      // medium cannot be written is the write-protect case.
      return medium_read_only ? CRIT_WRITE_PROTECT : CRIT_NONE;
    case ENODEV:
      return CRIT_UNKNOWN_UNIT;
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
      return CRIT_DRIVE_NOT_READY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return CRIT_WRITE_FAULT;
    case EIO:
    case EREMOTEIO:
      return op == FileOp::Read ? CRIT_READ_FAULT : op == FileOp::Write ? CRIT_WRITE_FAULT
                                                                         : CRIT_GENERAL_FAILURE;
    default:
      return CRIT_NONE;
  }
}

int NoteFileError(int err, FileOp op, const char* path) {
  // Callers read errno for the user's reason afterwards: the look at the
  // medium must not change it.
  const int saved = errno;
  const bool ro = (err == EACCES || err == EPERM) && MediumReadOnly(path);
  errno = saved;
  const int code = CritCodeForErrno(err, op, ro);
  if (code != CRIT_NONE) RecordCritError(static_cast<uint8_t>(code));
  return code;
}

void RecordCritError(uint8_t code) {
  crit_error_occurred = true;
  crit_error_code = code;
}
bool CritErrorOccurred() { return crit_error_occurred; }
uint8_t CritErrorCode() { return crit_error_code; }
void ClearCritError() { crit_error_occurred = false; }

}  // namespace quav
