// Runs the built program and checks what it writes and how it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// status keeps the raw wait status and stays -1 until waitpid fills it in; out and err collect the
// two output streams separately.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  // A run ended by a signal, or one never waited for, gives -1. WEXITSTATUS lies between 0 and
  // 255, so -1 cannot be mistaken for a real exit code.
  int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// heap_kb: the QUAV_HEAP_KB setting, or null to leave it unset.
ProgramRun RunProgram(std::vector<std::string> args, const char* heap_kb = nullptr) {
  const std::string bin = std::string(QUAV_BIN_DIR) + "/quaverly";
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    if (heap_kb) {
      setenv("QUAV_HEAP_KB", heap_kb, 1);
    } else {
      // Without this the child would inherit whatever the shell running the tests has set.
      unsetenv("QUAV_HEAP_KB");
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProgramRun r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  // Both pipes are polled together, so a child that fills one cannot block while the parent reads
  // the other.
  while (open_fds > 0 && poll(fds, 2, 20000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A closed writer can show up as POLLHUP alone; the read then returns 0 and retires that
      // pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[512];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores entries with a negative descriptor.
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  waitpid(pid, &r.status, 0);
  return r;
}

TEST(Program, UnknownOptionRingsAndEndsWithCode1) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-Q"}, "Unknown option: Q\a\n"},
      {{"/q"}, "Unknown option: q\a\n"},
      {{"-MS", "-H12", "-BZ"}, "Unknown option: Z\a\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = RunProgram(c.args);
    EXPECT_EQ(r.exit_code(), 1) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Program, StartsAndEndsCleanly) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-H4000", "-MS"}, {}, {"SONG", "-Q"}, {"-BCDORX", "-H100S"}}) {
    // "-Q" after a file name ends with 0, although "-Q" alone is refused in the test above.
    const ProgramRun r = RunProgram(args, "1024");
    EXPECT_EQ(r.exit_code(), 0) << (args.empty() ? "" : args[0]) << " status " << r.status;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
  }
}

// 3 KiB are only 192 paragraphs, so that case fails with no option at all; -H3000 leaves 4096 -
// 3000 = 1096, which is enough.
TEST(Program, HeapThatCannotBeCreatedIsNotEnoughMemory) {
  // 64 KiB are 4096 paragraphs; leaving 4000 of them unused leaves fewer
  // than the 250 the heap needs.
  struct Case {
    const char* heap_kb;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"3", {}, 1},
      {"64", {"-H4000"}, 1},
      {"64", {"-H3000"}, 0},
  };
  for (const auto& c : cases) {
    const ProgramRun r = RunProgram(c.args, c.heap_kb);
    EXPECT_EQ(r.exit_code(), c.code) << c.heap_kb;
    // The message is expected on standard output, not on standard error.
    EXPECT_EQ(r.out, c.code ? "Not enough memory\n" : "") << c.heap_kb;
  }
}

}  // namespace
