#include "platform/term/terminal.h"

#include "platform/clock.h"
#include "platform/exit_handlers.h"
#include "platform/term/keycodes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace quav {

namespace {

// Alternate screen, Alt keys as ESC prefix (xterm), no auto-wrap so the
// bottom-right cell can be written without scrolling.
constexpr char kSetup[] = "\x1b[?1049h\x1b[?1036h\x1b[?7l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// Reverse order of set-up: mouse off, colours, cursor shape, cursor shown,
// auto-wrap, Alt keys, normal screen.
constexpr char kRestore[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1036l\x1b[?1049l";

int g_fd = -1;
termios g_saved;
termios g_raw;
volatile sig_atomic_t g_active = 0;  // raw mode and alternate screen are on
volatile sig_atomic_t g_mouse = 0;
volatile sig_atomic_t g_repaint = 0;
volatile sig_atomic_t g_winch = 0;
bool g_small = false;
bool g_console = false;  // a Linux virtual console, which tells the shift state

struct OldAction {
  int sig;
  struct sigaction act;
};
OldAction g_old[12];
int g_nold = 0;

void WriteAll(const char* p, size_t n) {
  while (n > 0 && g_fd >= 0) {
    ssize_t w = write(g_fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{g_fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreNow() {
  if (!g_active) return;
  g_active = 0;
  WriteAll(kRestore, sizeof kRestore - 1);
  tcsetattr(g_fd, TCSADRAIN, &g_saved);
}

void SetUpNow() {
  tcsetattr(g_fd, TCSADRAIN, &g_raw);
  WriteAll(kSetup, sizeof kSetup - 1);
  if (g_mouse) WriteAll(kMouseOn, sizeof kMouseOn - 1);
  g_active = 1;
}

void OnFatal(int sig) {
  RestoreNow();
  for (int i = 0; i < g_nold; ++i) {
    if (g_old[i].sig == sig) sigaction(sig, &g_old[i].act, nullptr);
  }
  raise(sig);  // delivered on return, to the previous (usually default) handler
}

void OnStop(int) {
  RestoreNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here; SIGCONT resumes us
}

void OnContinue(int) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (g_fd >= 0 && !g_active) {
    SetUpNow();
    g_repaint = 1;
  }
}

void OnWinch(int) { g_winch = 1; }

void Install(int sig, void (*fn)(int), bool remember) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  struct sigaction old;
  sigaction(sig, &sa, &old);
  if (remember && g_nold < 12) g_old[g_nold++] = {sig, old};
}

class RealTerminal final : public TermDevice {
 public:
  void Write(const char* bytes, size_t n) override {
    CheckSize();
    if (!g_small) WriteAll(bytes, n);
  }

  int Read(uint8_t* buf, int max, int wait_ms) override {
    CheckSize();
    // Every input wait also watches for a termination signal, which ends the
    // program through its exit handlers.
    pollfd pfd[2] = {{g_fd, POLLIN, 0}, {ExitSignalFd(), POLLIN, 0}};
    int r = poll(pfd, pfd[1].fd >= 0 ? 2 : 1, wait_ms);
    PollExitSignal();
    if (r <= 0 || !(pfd[0].revents & POLLIN)) return 0;  // timeout, or a signal: the caller looks again
    ssize_t n = read(g_fd, buf, static_cast<size_t>(max));
    // While the window is too small the user sees the notice, not the
    // program: keys typed then are thrown away rather than acted on blind.
    CheckSize();
    if (g_small) return 0;
    return n > 0 ? static_cast<int>(n) : 0;
  }

  uint64_t NowMs() override { return MonotonicNs() / 1000000; }

  uint32_t EscapeTimeoutMs() override {
    return EscapeTimeoutFromEnv(getenv("QUAV_ESC_MS"), getenv("SSH_CONNECTION"));
  }

  bool MouseAvailable() override { return g_fd >= 0; }

  void EnableMouse(bool on) override {
    g_mouse = on ? 1 : 0;
    if (on) {
      Write(kMouseOn, sizeof kMouseOn - 1);
    } else {
      static const char off[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
      Write(off, sizeof off - 1);
    }
  }

  int LiveShiftState() override {
    if (!g_console) return -1;
    char arg = 6;  // TIOCLINUX subcode 6: the shift state
    if (ioctl(g_fd, TIOCLINUX, &arg) != 0) {
      g_console = false;
      return -1;
    }
    int bits = static_cast<unsigned char>(arg);
    int s = ((bits & 1) ? SHIFT_LEFT : 0) | ((bits & 4) ? SHIFT_CTRL : 0) | ((bits & 8) ? SHIFT_ALT : 0);
    char leds = 0;
    if (ioctl(g_fd, KDGETLED, &leds) == 0 && (leds & LED_SCR)) s |= SHIFT_SCROLL_LOCK;
    return s;
  }

  void LeaveScreen() override { RestoreNow(); }

  void ReturnToScreen() override {
    if (g_fd < 0 || g_active) return;
    SetUpNow();
    g_repaint = 1;
  }

  bool TakeRepaintRequest() override {
    CheckSize();
    if (!g_repaint) return false;
    g_repaint = 0;
    return true;
  }

  void CheckSize() {
    if (!g_winch) return;
    g_winch = 0;
    winsize ws;
    if (ioctl(g_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return;
    bool small = ws.ws_col < TERM_MIN_COLS || ws.ws_row < TERM_MIN_ROWS;
    if (small) {
      char msg[200];
      TooSmallMessage(ws.ws_col, ws.ws_row, msg, sizeof msg);
      static const char pre[] = "\x1b[0m\x1b[2J\x1b[H\x1b[?7h";
      static const char post[] = "\x1b[?7l";
      WriteAll(pre, sizeof pre - 1);
      WriteAll(msg, strlen(msg));
      WriteAll(post, sizeof post - 1);
    } else if (g_small) {
      g_repaint = 1;
    }
    g_small = small;
  }
};

RealTerminal g_terminal;

// Input that is not a terminal (a pipe, a file, /dev/null): keys are read
// from it, nothing is shown, and its end ends the program.
class InputOnlyTerminal final : public TermDevice {
 public:
  void Write(const char*, size_t) override {}
  int Read(uint8_t* buf, int max, int wait_ms) override {
    pollfd pfd[2] = {{STDIN_FILENO, POLLIN, 0}, {ExitSignalFd(), POLLIN, 0}};
    int r = poll(pfd, pfd[1].fd >= 0 ? 2 : 1, wait_ms);
    PollExitSignal();
    if (r <= 0 || !(pfd[0].revents & (POLLIN | POLLHUP))) return 0;
    ssize_t n = read(STDIN_FILENO, buf, static_cast<size_t>(max));
    if (n == 0) ProgramExit(0);  // the input has ended, like a terminal hanging up
    return n > 0 ? static_cast<int>(n) : 0;
  }
  uint64_t NowMs() override { return MonotonicNs() / 1000000; }
  uint32_t EscapeTimeoutMs() override { return 50; }
  bool MouseAvailable() override { return false; }
  void EnableMouse(bool) override {}
  bool TakeRepaintRequest() override { return false; }
};

InputOnlyTerminal g_input_only;

}  // namespace

void TooSmallMessage(int cols, int rows, char* out, int size) {
  snprintf(out, static_cast<size_t>(size),
           "Quaverly needs a terminal of at least %d x %d.\r\nThis one is %d x %d.\r\n"
           "Please make the window larger.",
           TERM_MIN_COLS, TERM_MIN_ROWS, cols, rows);
}

uint32_t EscapeTimeoutFromEnv(const char* quav_esc_ms, const char* ssh_connection) {
  if (quav_esc_ms && *quav_esc_ms) {
    char* end = nullptr;
    long v = strtol(quav_esc_ms, &end, 10);
    if (end && *end == 0 && v >= 0 && v <= 2000) return static_cast<uint32_t>(v);
  }
  // Long enough for a person to type Escape and then a key as its Alt form.
  return ssh_connection && *ssh_connection ? 500 : 250;
}

TermDevice* OpenTerminal() {
  if (g_fd >= 0) return &g_terminal;
  // The program runs on the terminal its input comes from; with input from
  // elsewhere there is no one to show the screen to.
  if (!isatty(STDIN_FILENO)) {
    SetActiveTerminal(&g_input_only);
    return &g_input_only;
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return nullptr;
  termios t;
  if (tcgetattr(fd, &t) != 0) {
    close(fd);
    return nullptr;
  }
  g_fd = fd;
  g_saved = t;
  g_raw = t;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  g_raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 0;
  g_raw.c_cc[VTIME] = 0;
  // SIGINT, SIGTERM and SIGHUP end the program through the exit handlers
  // (which restore the screen); the signals below end it at once.
  for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Install(sig, OnFatal, true);
  }
  Install(SIGTSTP, OnStop, false);
  Install(SIGCONT, OnContinue, false);
  Install(SIGWINCH, OnWinch, false);
  std::atexit(RestoreTerminal);
  char probe = 6;
  g_console = ioctl(fd, TIOCLINUX, &probe) == 0;
  SetUpNow();
  g_winch = 1;  // look at the size before the first output
  g_terminal.CheckSize();
  SetActiveTerminal(&g_terminal);
  return &g_terminal;
}

void RestoreTerminal() {
  RestoreNow();
  g_small = false;
}

}  // namespace quav
