// Helpers of the JACK end-to-end tests: child processes, a private
// dummy-driver server, waiting, and jack_midi_dump's output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quav::jacktest {

using Clock = std::chrono::steady_clock;

// A child process started without a shell; stopped and reaped by the owner.
class Child {
 public:
  bool Start(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ~Child() { Stop(); }

 private:
  pid_t pid_ = -1;
};

inline bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// True once the server runs and (when port is given) that port exists.
inline bool ServerHas(const char* port) {
  jack_set_error_function([](const char*) {});  // "cannot connect" until it is up
  jack_set_info_function([](const char*) {});
  jack_status_t status;
  jack_client_t* c = jack_client_open("quav_probe", JackNoStartServer, &status);
  if (!c) return false;
  bool ok = !port || jack_port_by_name(c, port) != nullptr;
  jack_client_close(c);
  return ok;
}

// Connects two ports from a short-lived client of its own.
inline bool Connect(const char* from, const char* to) {
  jack_client_t* c = jack_client_open("quav_patch", JackNoStartServer, nullptr);
  if (!c) return false;
  bool ok = jack_connect(c, from, to) == 0;
  jack_client_close(c);
  return ok;
}

// A client of this process with one MIDI output, "<name>:out": the keyboard
// a test plays. Each period fill(buffer, arg) writes what is due into the
// port's cleared buffer, in JACK's process thread. Closed on destruction.
class MidiSource {
 public:
  using Fill = void (*)(void* buffer, void* arg);
  MidiSource() = default;
  MidiSource(const MidiSource&) = delete;
  MidiSource& operator=(const MidiSource&) = delete;
  ~MidiSource() {
    if (client_) jack_client_close(client_);
  }
  bool Open(const char* name, Fill fill, void* arg) {
    fill_ = fill;
    arg_ = arg;
    client_ = jack_client_open(name, JackNoStartServer, nullptr);
    if (!client_) return false;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, Process, this);
    return port_ && jack_activate(client_) == 0;
  }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    MidiSource* s = static_cast<MidiSource*>(self);
    void* buf = jack_port_get_buffer(s->port_, frames);
    jack_midi_clear_buffer(buf);
    s->fill_(buf, s->arg_);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  Fill fill_ = nullptr;
  void* arg_ = nullptr;
};

// A private directory, removed however the test ends.
struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/quav-jack-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::string cmd = "rm -rf " + path;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
  }
  std::string path;
};

// A dummy-driver server under a name of its own; JACK clients of this
// process find it through JACK_DEFAULT_SERVER.
inline bool StartServer(Child& jackd, const std::string& name, const std::string& log) {
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  if (!jackd.Start({"jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"}, log)) return false;
  return WaitFor([] { return ServerHas(nullptr); }, std::chrono::seconds(10));
}

// jack_midi_dump -a lines: "<time>: <hex bytes>" (time in frames).
struct Dumped {
  long frame;
  std::vector<uint8_t> bytes;
};

inline std::vector<Dumped> ReadDump(const std::string& path) {
  std::vector<Dumped> out;
  std::ifstream f(path);
  for (std::string line; std::getline(f, line);) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    Dumped d;
    std::istringstream head(line.substr(0, colon));
    if (!(head >> d.frame)) continue;
    // The hex bytes, then a description in words.
    std::istringstream rest(line.substr(colon + 1));
    for (std::string tok; rest >> tok && tok.size() == 2 && std::isxdigit(tok[0]) &&
                          std::isxdigit(tok[1]);) {
      d.bytes.push_back(static_cast<uint8_t>(std::stoul(tok, nullptr, 16)));
    }
    if (!d.bytes.empty()) out.push_back(d);
  }
  return out;
}

}  // namespace quav::jacktest
