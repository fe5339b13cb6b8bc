/*
 * Wraps write so that the caller gets back its own signal mask and the errno of the write, not one
 * left by the cleanup calls.
 */
#include "platform/quiet_write.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace quav {

ssize_t WriteQuietly(int fd, const uint8_t* bytes, size_t n) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  ssize_t r = write(fd, bytes, n);
  int saved = errno;
  if (r < 0 && errno == EPIPE) {
    timespec zero{0, 0};
    // Done while SIGPIPE is still blocked, since unblocking first would deliver it; the zero
    // timeout keeps this from waiting when none is pending.
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return r;
}

}  // namespace quav
