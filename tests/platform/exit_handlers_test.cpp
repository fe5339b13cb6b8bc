// Exit paths end the process, so each case runs in a forked child whose
// handlers report through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/exit_handlers.h"
#include "platform/report.h"

namespace quav {
namespace {

int report_fd = -1;

void Say(const char* text) {
  [[maybe_unused]] const ssize_t w = write(report_fd, text, std::char_traits<char>::length(text));
}
void Mark(void* context) { Say(static_cast<const char*>(context)); }
void MarkThenExit7(void* context) {
  Mark(context);
  ProgramExit(7);
}

void RegisterThree(ExitHandler second = Mark) {
  RegisterExitHandler(Mark, const_cast<char*>("1"));
  RegisterExitHandler(second, const_cast<char*>("2"));
  RegisterExitHandler(Mark, const_cast<char*>("3"));
}

struct ChildResult {
  int status = 0;
  std::string output;
  bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
  bool killed_by(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

// Runs body in a child. on_output (in the parent) sees the child's output so
// far after each read, to send it signals at the right moments.
using OutputWatch = std::function<void(pid_t, const std::string&)>;
ChildResult RunInChild(const std::function<void()>& body, const OutputWatch& on_output = nullptr) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    report_fd = fds[1];
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDERR_FILENO);  // FatalError's text is not the point here
    body();
    _exit(99);  // the body was to end the process itself
  }
  close(fds[1]);
  ChildResult r;
  char buf[64];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    r.output.append(buf, static_cast<size_t>(n));
    if (on_output) on_output(pid, r.output);
  }
  close(fds[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

// The child's input wait: sleeps on the signal descriptor and polls, as the
// program's wait loop does.
[[noreturn]] void WaitForSignal() {
  Say("R");
  for (int i = 0; i < 100; ++i) {
    pollfd p{ExitSignalFd(), POLLIN, 0};
    poll(&p, 1, 100);
    PollExitSignal();
  }
  _exit(98);
}

TEST(ExitHandlers, RunInReverseOrderOnEveryExit) {
  struct Case {
    const char* what;
    std::function<void()> body;
    int code;
  } cases[] = {
      {"std::exit", [] { RegisterThree(); std::exit(0); }, 0},
      {"ProgramExit", [] { RegisterThree(); ProgramExit(5); }, 5},
      {"FatalError", [] { RegisterThree(); FatalError("Not enough memory", ""); }, 1},
      {"already run", [] { RegisterThree(); RunExitHandlers(); ProgramExit(4); }, 4},
      {"handler exits", [] { RegisterThree(MarkThenExit7); ProgramExit(0); }, 7},
      {"handler exits during std::exit", [] { RegisterThree(MarkThenExit7); std::exit(0); }, 7},
  };
  for (const auto& c : cases) {
    const ChildResult r = RunInChild(c.body);
    EXPECT_EQ(r.output, "321") << c.what;
    EXPECT_TRUE(r.exited(c.code)) << c.what << " status " << r.status;
  }
}

TEST(ExitHandlers, TerminatingSignalsRunThemThenEndByTheSignal) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const ChildResult r = RunInChild(
        [] {
          ASSERT_TRUE(InstallExitSignals());
          RegisterThree();
          WaitForSignal();
        },
        [sig](pid_t pid, const std::string& out) {
          if (out == "R") kill(pid, sig);
        });
    EXPECT_EQ(r.output, "R321") << sig;
    EXPECT_TRUE(r.killed_by(sig)) << sig << " status " << r.status;
  }
}

TEST(ExitHandlers, SecondSignalEndsABusyProgramAtOnce) {
  const ChildResult r = RunInChild(
      [] {
        ASSERT_TRUE(InstallExitSignals());
        RegisterThree();
        Say("R");
        // Busy: never polls; it only reports when the first signal was noted.
        for (int i = 0; i < 10000 && !PendingExitSignal(); ++i) usleep(1000);
        Say("P");
        for (int i = 0; i < 10000; ++i) usleep(1000);
        _exit(98);
      },
      [](pid_t pid, const std::string& out) {
        if (out == "R" || out == "RP") kill(pid, SIGTERM);
      });
  EXPECT_EQ(r.output, "RP");  // no handler ran
  EXPECT_TRUE(r.killed_by(SIGTERM)) << r.status;
}

// A module's function-local static, made before the module registers its
// handler, must still exist while that handler runs at exit.
struct SaysAtDestruction {
  ~SaysAtDestruction() { Say("D"); }
};

TEST(ExitHandlers, RunBeforeStaticsOfTheirModulesAreDestroyed) {
  const ChildResult r = RunInChild([] {
    RegisterExitHandler(Mark, const_cast<char*>("A"));
    static SaysAtDestruction module_state;  // constructed after A, before B
    RegisterExitHandler(Mark, const_cast<char*>("B"));
    std::exit(0);
  });
  EXPECT_EQ(r.output, "BAD");
  EXPECT_TRUE(r.exited(0)) << r.status;
}

TEST(ExitHandlers, TableHoldsAFixedNumber) {
  const ChildResult r = RunInChild([] {
    for (int i = 0; i < MAX_EXIT_HANDLERS; ++i) {
      if (!RegisterExitHandler(Mark, const_cast<char*>("."))) _exit(2);
    }
    if (RegisterExitHandler(Mark, const_cast<char*>("x"))) _exit(3);
    if (RegisterExitHandler(nullptr)) _exit(4);
    ProgramExit(0);
  });
  EXPECT_EQ(r.output, std::string(MAX_EXIT_HANDLERS, '.'));
  EXPECT_TRUE(r.exited(0)) << r.status;
}

}  // namespace
}  // namespace quav
