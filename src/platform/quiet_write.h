// quiet_write: write(2) to a device or FIFO whose reader may have gone away.
//
// SIGPIPE is blocked in the calling thread for the write and a pending one
// is taken back, so a vanished reader gives EPIPE instead of ending the
// program. Any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace quav {

ssize_t WriteQuietly(int fd, const uint8_t* bytes, size_t n);

}  // namespace quav
