#include "platform/switchbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/environment.h"
#include "platform/quiet_write.h"

namespace quav {
namespace {

int last_byte = -1;
int write_count = 0;
std::string last_error;

bool Fail(const std::string& path, int err) {
  last_error = path + ": " + std::strerror(err);
  return false;
}

}  // namespace

bool SwitchBoxOut(uint8_t byte) {
  last_byte = byte;
  ++write_count;
  last_error.clear();
  const std::optional<std::string> path = EnvGet(SWITCH_BOX_VARIABLE);
  if (!path || path->empty()) return true;
  // Opened for each byte: the box is switched rarely, and a device that went
  // away and came back (a USB adapter) works again at the next write. Never
  // blocks: a FIFO nobody reads is reported instead of hanging the program.
  const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(*path, errno);
  ssize_t n;
  do {
    n = WriteQuietly(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  close(fd);
  if (n != 1) return Fail(*path, n < 0 ? err : EIO);
  return true;
}

int SwitchBoxLastByte() { return last_byte; }
int SwitchBoxWriteCount() { return write_count; }
const std::string& SwitchBoxError() { return last_error; }

void ResetSwitchBox() {
  last_byte = -1;
  write_count = 0;
  last_error.clear();
}

}  // namespace quav
