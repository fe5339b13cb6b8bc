/*
 * Drives a program in a private tmux server by running one short tmux command per action, and
 * reads results back from that command's standard output. Keys, resizes and screen reads block
 * until their tmux process ends, but the program under test reacts on its own time, so callers
 * poll the screen for a text before the next key. The free functions chain such waits and keys
 * into menu, quit and sign-on steps, and a step that times out stops its chain with false. Work
 * files are made and inspected by quavtool, run outside tmux.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>

// POSIX leaves this declaration to the program; both spawns pass it on, so children inherit the
// test's environment.
extern char** environ;

namespace quav::e2e {

namespace {

// Starting the session starts the tmux server, which keeps the descriptors
// it was given: it must not get the pipe, or reading it would never end.
void RunQuiet(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // A failed spawn goes unreported here; the constructor notices it when no pane id comes back.
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&fa);
}

}  // namespace

// Gives "" when the pipe or the spawn fails as well as when nothing was printed; the exit status
// is dropped.
std::string RunCapture(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent's copy of the write end must go before the read loop, or read would never see end
  // of file.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int status;
    // Reaped only after the output is drained: a child that fills the pipe would otherwise block
    // while we wait for it.
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) {
  static std::atomic<int> counter{0};
  // The pid separates test processes running at once, the counter separates sessions within one
  // process.
  server_ = "quav-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // With /dev/null as its configuration, tmux ignores the user's own settings.
  RunQuiet({"tmux", "-L", server_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
            std::to_string(rows), "-e", "LANG=C.UTF-8", command});
  // A session that outlives its program keeps the pane for the last look.
  Tmux({"set-option", "-g", "remain-on-exit", "on"});
  // A live pane has an id such as "%0"; without a server the output is empty and no '%' is found.
  started_ = Format("#{pane_id}").find('%') != std::string::npos;
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

std::string TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"tmux", "-L", server_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCapture(argv);
}

// The whole string is one tmux argument, so each call sends one key name.
void TmuxSession::SendKeys(const std::string& keys) { Tmux({"send-keys", keys}); }
void TmuxSession::SendLiteral(const std::string& bytes) { Tmux({"send-keys", "-l", bytes}); }
void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

// Blank rows are kept, but the final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> TmuxSession::Capture() {
  std::string all = Tmux({"capture-pane", "-p"});
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < all.size()) {
    size_t nl = all.find('\n', start);
    if (nl == std::string::npos) nl = all.size();
    rows.push_back(all.substr(start, nl - start));
    start = nl + 1;
  }
  return rows;
}

std::string TmuxSession::Screen() {
  std::string s;
  for (const std::string& r : Capture()) s += r + "\n";
  return s;
}

// Rows are joined with newlines, so a text that wraps over two rows is not found. A timeout of 0
// returns false without a look.
bool TmuxSession::WaitFor(const std::string& text, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string TmuxSession::Format(const std::string& format) {
  std::string v = Tmux({"display-message", "-p", format});
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

bool WriteSong(std::span<const unsigned char> smf, const std::string& midi_path, const std::string& wrk_path) {
  FILE* f = std::fopen(midi_path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(smf.data(), 1, smf.size(), f) == smf.size();
  // Buffered bytes may fail to reach the disk until fclose, so its result counts too; quavtool
  // then reads a complete file.
  if (std::fclose(f) != 0 || !written) return false;
  const std::string command = std::string(QUAV_BIN_DIR) + "/quavtool convert '" + midi_path + "' '" + wrk_path + "'";
  return std::system(command.c_str()) == 0;
}

// The track length 0x14 is 20 bytes: 8 for each note and 4 for the end marker. The delta 0x78
// before each note-off is 120 ticks, one quarter.
bool WriteTwoNoteSong(const std::string& midi_path, const std::string& wrk_path) {
  // Type 0, 120 ticks per quarter: C and D, a quarter note each.
  static const unsigned char two_notes[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x78,
      'M', 'T', 'r', 'k', 0, 0, 0, 0x14,
      0x00, 0x90, 0x3C, 0x64, 0x78, 0x80, 0x3C, 0x00,
      0x00, 0x90, 0x3E, 0x64, 0x78, 0x80, 0x3E, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
  };
  return WriteSong(two_notes, midi_path, wrk_path);
}

bool OpenFileMenu(TmuxSession& t) {
  for (int i = 0; i < 10; ++i) {
    t.SendKeys("M-f");
    if (t.WaitFor("Save As...", 1000)) return true;
  }
  return false;
}

namespace {

// True means the keys were sent, not that the program ended: callers still wait for the save
// question or EXITED.
bool ChooseQuit(TmuxSession& t) {
  if (!OpenFileMenu(t)) return false;
  t.SendKeys("Up");  // from New up to Quit
  t.SendKeys("Enter");
  return true;
}

}  // namespace

bool QuitFromTrackView(TmuxSession& t) { return t.WaitFor(" Num Name ", 15000) && ChooseQuit(t); }

bool SaveThenQuit(TmuxSession& t, const std::string& after_save) {
  if (!OpenFileMenu(t)) return false;
  t.SendKeys("s");
  return t.WaitFor(after_save) && ChooseQuit(t) && t.WaitFor("EXITED=0", 15000);
}

bool QuitDiscardingChanges(TmuxSession& t) {
  if (!ChooseQuit(t)) return false;
  if (!t.WaitFor("Work has changed since last saved.  Save it now?")) return false;
  t.SendKeys("n");
  return t.WaitFor("EXITED=0", 15000);
}

// Only the program gets env. The single quotes leave $? to the inner sh, and the sleep keeps the
// exit status on screen for WaitFor. With args "SONG.WRK" and env "A=1" the inner line is: cd dir
// && A=1 .../quaverly SONG.WRK; echo EXITED=$?; sleep 30.
std::string ProgramCommand(const std::string& dir, const std::string& args, const std::string& env) {
  return "sh -c 'cd " + dir + " && " + (env.empty() ? "" : env + " ") + std::string(QUAV_BIN_DIR) + "/quaverly" +
         (args.empty() ? "" : " " + args) + "; echo EXITED=$?; sleep 30'";
}

std::string SongCommand(const std::string& dir, const std::string& env) {
  return ProgramCommand(dir, "SONG.WRK", env);
}

bool PastSignOn(TmuxSession& t) {
  if (!t.WaitFor("Q  U  A  V  E  R  L  Y")) return false;
  t.SendKeys("x");
  return t.WaitFor(" Num Name", 15000);
}

bool PastSignOnWithSong(TmuxSession& t) { return PastSignOn(t) && t.WaitFor("SONG"); }

std::string Quavtool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {std::string(QUAV_BIN_DIR) + "/quavtool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCapture(argv);
}

// Up to 100 looks; only the sleeps count towards the 10 seconds, so slow quavtool runs stretch it.
// On false, *last still holds the final dump for a failure message.
bool WaitDump(const std::string& wrk, const std::string& text, std::string* last) {
  for (int waited = 0; waited < 10000; waited += 100) {
    *last = Quavtool({"dump", wrk});
    if (last->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace quav::e2e
