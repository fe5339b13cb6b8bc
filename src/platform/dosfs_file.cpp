// Open files: stdio streams underneath, errors classified for the
// critical-error record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/dosfs_stream.h"

namespace quav {

class DosFile {
 public:
  DosFile(FILE* stream, std::string path, bool text)
      : stream_(stream), path_(std::move(path)), text_(text) {}
  FILE* stream() const { return stream_; }
  const char* path() const { return path_.c_str(); }
  bool text() const { return text_; }

 private:
  FILE* stream_;
  std::string path_;
  bool text_;
};

namespace {

// errno of a failed stdio call; stdio sets it for the system calls it makes.
int Fail(DosFile* f, FileOp op) {
  const int err = errno ? errno : EIO;
  NoteFileError(err, op, f->path());
  return err;
}

}  // namespace

DosFile* DosOnStream(FILE* stream, std::string path) { return new DosFile(stream, std::move(path), false); }

namespace {

// For reading: opened without waiting (a FIFO would block until a writer
// came) and refused when it is a FIFO, device or socket. A directory opens
// and fails at its first read, as it always has.
FILE* OpenForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) err = EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
  FILE* stream = err ? nullptr : fdopen(fd, "rb");
  if (!stream) {
    if (!err) err = errno;
    close(fd);
    errno = err;
  }
  return stream;
}

}  // namespace

DosFile* DosOpen(const char* path, int mode) {
  if (!path || !*path) return nullptr;
  const bool write = (mode & DOS_WRITE) != 0;
  if (!write && !(mode & DOS_READ)) return nullptr;
  const std::string real = DosResolveCase(path);
  errno = 0;
  FILE* stream = write ? std::fopen(real.c_str(), "w+b") : OpenForReading(real);
  if (!stream) {
    NoteFileError(errno, write ? FileOp::Write : FileOp::Read, real.c_str());
    return nullptr;
  }
  return new DosFile(stream, real, (mode & DOS_TEXT) != 0);
}

int32_t DosRead(DosFile* f, void* buf, uint32_t n) {
  if (!f || (!buf && n)) return -1;
  errno = 0;
  // A DosFile belongs to one caller: no stream locking. The few bytes of a
  // field come straight from the buffer (files of tiny chunks read many).
  size_t got = 0;
  if (n <= 8) {
    auto* out = static_cast<unsigned char*>(buf);
    for (int c; got < n && (c = getc_unlocked(f->stream())) != EOF;) out[got++] = static_cast<unsigned char>(c);
  } else {
    got = fread_unlocked(buf, 1, n, f->stream());
  }
  if (got < n && std::ferror(f->stream())) {
    Fail(f, FileOp::Read);
    std::clearerr(f->stream());
    return -1;
  }
  return static_cast<int32_t>(got);
}

int32_t DosWrite(DosFile* f, const void* buf, uint32_t n) {
  if (!f || (!buf && n)) return -1;
  errno = 0;
  if (std::fwrite(buf, 1, n, f->stream()) != n) {
    Fail(f, FileOp::Write);
    std::clearerr(f->stream());
    return -1;
  }
  return static_cast<int32_t>(n);
}

char* DosReadLine(DosFile* f, char* buf, int size) {
  if (!f || !buf || size < 2) return nullptr;
  errno = 0;
  if (!std::fgets(buf, size, f->stream())) {
    if (std::ferror(f->stream())) {
      Fail(f, FileOp::Read);
      std::clearerr(f->stream());
    }
    return nullptr;
  }
  if (f->text()) {
    const size_t len = std::strlen(buf);
    if (len >= 2 && buf[len - 2] == '\r' && buf[len - 1] == '\n') {
      buf[len - 2] = '\n';
      buf[len - 1] = '\0';
    }
  }
  return buf;
}

int DosSeek(DosFile* f, int64_t offset, int whence) {
  if (!f) return 0;
  const int w = whence == DOS_SEEK_CUR ? SEEK_CUR : whence == DOS_SEEK_END ? SEEK_END : SEEK_SET;
  errno = 0;
  if (fseeko(f->stream(), static_cast<off_t>(offset), w) != 0) {
    Fail(f, FileOp::Other);
    return 0;
  }
  return 1;
}

int64_t DosTell(DosFile* f) {
  if (!f) return -1;
  const off_t pos = ftello(f->stream());
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int DosFlush(DosFile* f) {
  if (!f) return 0;
  errno = 0;
  // EINVAL: the file (a pipe, a terminal) has nothing to sync.
  if (std::fflush(f->stream()) != 0 || (fsync(fileno(f->stream())) != 0 && errno != EINVAL)) {
    Fail(f, FileOp::Write);
    return 0;
  }
  return 1;
}

int DosClose(DosFile* f) {
  if (!f) return 0;
  errno = 0;
  const bool ok = std::fclose(f->stream()) == 0;
  if (!ok) Fail(f, FileOp::Write);
  delete f;
  return ok ? 1 : 0;
}

}  // namespace quav
