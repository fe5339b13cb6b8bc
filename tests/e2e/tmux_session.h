// A private tmux server running one program in an 80 x 25 pane.
//
// Each session has its own server socket (tmux -L with a unique name), so
// tests may run in parallel; the destructor kills the server. Keys go in
// with send-keys (send-keys -l for literal bytes such as SGR mouse reports);
// the screen comes back with capture-pane.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quav::e2e {

class TmuxSession {
 public:
  // Runs command (a shell command line) in a new detached session.
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // Key names as tmux knows them ("Enter", "F1", "x").
  void SendKeys(const std::string& keys);
  void SendLiteral(const std::string& bytes);
  std::vector<std::string> Capture();
  std::string Screen();  // the rows joined with newlines
  // Polls the screen until it contains text; false after timeout_ms.
  bool WaitFor(const std::string& text, int timeout_ms = 10000);
  // A pane format value, e.g. "#{alternate_on}".
  std::string Format(const std::string& format);
  void Resize(int cols, int rows);

 private:
  std::string Tmux(const std::vector<std::string>& args);
  std::string server_;
  bool started_ = false;
};

// The program in its command loop: Alt-F until the File menu shows (keys
// typed before the loop starts are thrown away with the type-ahead).
bool OpenFileMenu(TmuxSession& t);
// Waits for the Track view, then File / Quit. Nothing may have changed (the
// save question is not answered). false when the menu never showed.
bool QuitFromTrackView(TmuxSession& t);
// File / Save, then, once after_save shows, File / Quit with nothing left to
// save; waits for the program to exit cleanly. false when a step never showed.
bool SaveThenQuit(TmuxSession& t, const std::string& after_save);
// File / Quit with the work changed: answers No to the save question and
// waits for the program to exit cleanly. false when a step never showed.
bool QuitDiscardingChanges(TmuxSession& t);

// The program started in dir with args (shell words, or ""), then how it
// ended, held on screen. env: variable settings put before the program
// ("A=1 B=2"), or "".
std::string ProgramCommand(const std::string& dir, const std::string& args = "", const std::string& env = "");
// ProgramCommand on dir's SONG.WRK.
std::string SongCommand(const std::string& dir, const std::string& env = "");
// Past the sign-on screen (one key) to the Track view.
bool PastSignOn(TmuxSession& t);
// PastSignOn, then until SONG shows as loaded.
bool PastSignOnWithSong(TmuxSession& t);

// Writes the Standard MIDI File smf at midi_path and converts it with
// quavtool, as a user would, into a work file at wrk_path. false when the
// file could not be written or quavtool failed.
bool WriteSong(std::span<const unsigned char> smf, const std::string& midi_path, const std::string& wrk_path);
// WriteSong of a small file with two notes.
bool WriteTwoNoteSong(const std::string& midi_path, const std::string& wrk_path);

// Runs argv, gives what it printed on standard output.
std::string RunCapture(const std::vector<std::string>& argv);
// RunCapture of quavtool with args.
std::string Quavtool(const std::vector<std::string>& args);
// Polls quavtool's dump of the work file wrk until it holds text; *last is
// the last dump read.
bool WaitDump(const std::string& wrk, const std::string& text, std::string* last);

}  // namespace quav::e2e
