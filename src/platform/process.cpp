/*
 * Runs a program as a child, waits for it to end and tells a failed start from an exit code or a
 * fatal signal. The child resets its signals and execs, while the parent reads a pipe and then
 * reaps it. Meanwhile the parent ignores the terminal's signals, and it puts its own handling back
 * afterwards.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quav {

namespace {

// The keys of the terminal go to the child while it runs.
constexpr int kChildSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

std::string NameOf(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

// The environment of the child: ours with the additions put over it. Built
// before the fork, so the child only calls async-signal-safe functions.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // An addition wins over an inherited entry of the same name: with A=2 added, an inherited A=1
    // is left out and A=2 is appended below.
    for (const std::string& x : extra) replaced = replaced || NameOf(x) == NameOf(entry);
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// The pointers reach into strings, which must stay alive and unchanged until the exec; the null
// ends the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

ChildResult RunChildProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  ChildResult r;
  if (argv.empty() || argv[0].empty()) {
    r.error = ENOENT;
    return r;
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> vars = ChildEnvironment(env);
  std::vector<char*> arg_ptrs = Pointers(args);
  std::vector<char*> env_ptrs = Pointers(vars);

  // The exec's errno comes back through a pipe that closes on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    r.error = errno;
    return r;
  }
  struct sigaction ignore {}, saved[3];
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kChildSignals[i], &ignore, &saved[i]);

  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    // Ignored signals and the signal mask survive exec, so both are reset for the new program.
    for (int sig : kChildSignals) sigaction(sig, &deflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    execvpe(arg_ptrs[0], arg_ptrs.data(), env_ptrs.data());
    const int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  // While the parent held this end open, the read below would wait forever after a successful
  // exec.
  close(report[1]);
  if (pid < 0) {
    r.error = errno;
  } else {
    int e = 0;
    ssize_t n;
    do {
      n = read(report[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    pid_t w;
    do {
      w = waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    // A whole int means the exec failed, so the child's 127 is not reported as an exit code.
    if (n == static_cast<ssize_t>(sizeof e)) {
      r.error = e;
    } else if (w == pid) {
      r.started = true;
      if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    } else {
      r.error = errno;
    }
  }
  close(report[0]);
  for (int i = 0; i < 3; ++i) sigaction(kChildSignals[i], &saved[i], nullptr);
  return r;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // Directories can pass the execute check too, hence the test for a regular file.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace quav
