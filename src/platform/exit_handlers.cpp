#include "platform/exit_handlers.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace quav {
namespace {

struct Entry {
  ExitHandler fn;
  void* context;
};

Entry handlers[MAX_EXIT_HANDLERS];
int handler_count = 0;
bool atexit_hooked = false;
bool in_atexit = false;  // std::exit must not be called again from there

constexpr int EXIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
int wake_pipe[2] = {-1, -1};
std::atomic<int> pending_signal{0};
std::atomic<bool> exiting_by_signal{false};
static_assert(std::atomic<int>::is_always_lock_free);

void RunAtExit() {
  in_atexit = true;
  RunExitHandlers();
}

// Signal context: async-signal-safe calls only.
void OnExitSignal(int sig) {
  if (exiting_by_signal.load()) return;  // handlers are running; they finish
  int expected = 0;
  if (!pending_signal.compare_exchange_strong(expected, sig)) {
    // Nobody noticed the first one: end now, by the default action.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t w = write(wake_pipe[1], &byte, 1);
  }
}

}  // namespace

int RegisterExitHandler(ExitHandler fn, void* context) {
  if (!fn || handler_count >= MAX_EXIT_HANDLERS) return 0;
  // At exit, atexit hooks and static destructors run in the reverse order of
  // their registration and construction. Hooking again with every handler
  // makes the handlers run before the destruction of anything the module
  // that registered them had constructed by then (the hook that runs first
  // runs them all; the older ones find nothing left).
  if (std::atexit(RunAtExit) != 0 && !atexit_hooked) return 0;
  atexit_hooked = true;
  handlers[handler_count++] = Entry{fn, context};
  return 1;
}

void RunExitHandlers() {
  // Each handler is taken off before it runs, so a handler that ends the
  // process itself (re-entering here) does not run twice.
  while (handler_count > 0) {
    const Entry e = handlers[--handler_count];
    e.fn(e.context);
  }
}

void ProgramExit(int code) {
  RunExitHandlers();
  if (in_atexit || exiting_by_signal.load()) {
    std::fflush(nullptr);
    _exit(code);
  }
  std::exit(code);
}

int InstallExitSignals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return 0;
  }
  struct sigaction sa {};
  sa.sa_handler = OnExitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the caller polls
  for (const int sig : EXIT_SIGNALS) {
    if (sigaction(sig, &sa, nullptr) != 0) return 0;
  }
  return 1;
}

int ExitSignalFd() { return wake_pipe[0]; }
int PendingExitSignal() { return pending_signal.load(); }

namespace {

[[noreturn]] void EndBySignal(int sig) {
  RunExitHandlers();
  std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  _exit(128 + sig);  // the default action of these signals ends the process
}

}  // namespace

void PollExitSignal() {
  const int sig = pending_signal.load();
  if (sig == 0 || exiting_by_signal.exchange(true)) return;
  EndBySignal(sig);
}

void ProgramInterrupt() {
  exiting_by_signal.store(true);
  EndBySignal(SIGINT);
}

}  // namespace quav
