// A short scripted sequence played through the driver and the real-time
// MPU-401 into JACK, captured by jack_midi_dump on a private dummy server.
// Each run uses its own server name, so parallel test runs do not meet.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QUAV_HAVE_JACK
#include <jack/jack.h>
#endif

#include "midi/mpu.h"
#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"

extern char** environ;

namespace quav {
namespace {

#ifdef QUAV_HAVE_JACK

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

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// True once the server runs and (when port is given) that port exists.
bool ServerHas(const char* port) {
  jack_set_error_function([](const char*) {});  // "cannot connect" until it is up
  jack_set_info_function([](const char*) {});
  jack_status_t status;
  jack_client_t* c = jack_client_open("quav_probe", JackNoStartServer, &status);
  if (!c) return false;
  bool ok = !port || jack_port_by_name(c, port) != nullptr;
  jack_client_close(c);
  return ok;
}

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
bool StartServer(Child& jackd, const std::string& name, const std::string& log) {
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  if (!jackd.Start({"jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"}, log)) return false;
  return WaitFor([] { return ServerHas(nullptr); }, std::chrono::seconds(10));
}

// The track's script: timing byte and message per request.
std::deque<std::vector<uint8_t>> script;

// jack_midi_dump -a lines: "<time>: <hex bytes>" (time in frames).
struct Dumped {
  long frame;
  std::vector<uint8_t> bytes;
};

std::vector<Dumped> ReadDump(const std::string& path) {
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

TEST(JackEndToEnd, ScriptedSequenceArrivesWithItsSpacing) {
  TempDir tmp;
  const std::string& dir = tmp.path;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-e2e-" + std::to_string(getpid()), dir + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  Child dump;
  ASSERT_TRUE(dump.Start({"stdbuf", "-oL", "jack_midi_dump", "-a", "quav_dump"}, dir + "/dump.txt"));
  ASSERT_TRUE(WaitFor([] { return ServerHas("quav_dump:input"); }, std::chrono::seconds(10)));

  std::unique_ptr<MidiOut> out = OpenMidiOut("jack:quav_dump:input");
  MpuCoreOptions options;
  options.midi_clock_out = false;
  RealtimeRunner runner(MonotonicClock(), out.get(), nullptr, options);
  ASSERT_TRUE(runner.Start(false));
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  ASSERT_TRUE(MpuDetect());
  MpuReceivers receivers;
  receivers.track_request = [](int) {
    std::vector<uint8_t> reply = script.empty() ? std::vector<uint8_t>{0, 0xFC} : script.front();
    if (!script.empty()) script.pop_front();
    for (uint8_t b : reply) MpuWriteData(b);
  };
  SetMpuReceivers(receivers);

  // Tempo 200 at 120 per quarter: 2.5 ms a tick, 40 ticks = 100 ms = 4800 frames.
  script = {{0, 0x90, 60, 100}, {40, 0x80, 60, 0}, {0, 0x90, 62, 100},
            {40, 0x80, 62, 0},  {40, 0x90, 64, 100}, {20, 0xB0, 7, 90}};
  ASSERT_TRUE(MpuCommand(0xE0, {200}));
  ASSERT_TRUE(MpuCommand(0xEC, {0x01}));
  ASSERT_TRUE(MpuCommand(0x8E));
  ASSERT_TRUE(MpuCommand(0x30));  // no All Notes Off when play stops
  ASSERT_TRUE(MpuCommand(0xB8));
  ASSERT_TRUE(MpuCommand(0x0A));
  EXPECT_TRUE(WaitFor([] { return MpuAllEnd(); }, std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(MpuCommand(0x05));
  // Let the last periods reach the dump before anything is torn down.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
  runner.Stop();
  out.reset();
  dump.Stop();
  jackd.Stop();

  std::vector<Dumped> got = ReadDump(dir + "/dump.txt");
  std::ostringstream text;
  for (const Dumped& d : got) {
    text << d.frame << ":";
    for (uint8_t b : d.bytes) text << " " << std::hex << int(b) << std::dec;
    text << "\n";
  }
  const std::vector<std::vector<uint8_t>> want_bytes = {
      {0xFA}, {0x90, 60, 100}, {0x80, 60, 0}, {0x90, 62, 100}, {0x80, 62, 0},
      {0x90, 64, 100}, {0xB0, 7, 90}, {0xFC}};
  ASSERT_EQ(got.size(), want_bytes.size()) << text.str();
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].bytes, want_bytes[i]) << text.str();
  // Spacing in frames from the first note. Events are placed at exact offsets
  // inside periods of 256 frames, so on a quiet machine they land within a
  // frame or two; the bound leaves room for scheduling delays on a loaded
  // build machine (10 ms) while still telling 100 ms steps apart.
  const long want_frames[] = {0, 4800, 4800, 9600, 14400, 16800};
  for (size_t i = 0; i < 6; ++i) {
    long spacing = got[i + 1].frame - got[1].frame;
    EXPECT_NEAR(spacing, want_frames[i], 480) << "message " << i + 1 << "\n" << text.str();
  }
  unsetenv("JACK_DEFAULT_SERVER");
}

std::vector<std::string> notices;

TEST(JackEndToEnd, ServerVanishingWhilePlayingGivesOneNoticeAndPlayGoesOn) {
  TempDir tmp;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-e2e-gone-" + std::to_string(getpid()), tmp.path + "/jackd.log"));
  notices.clear();
  SetMidiNoticeHook([](const char* text) { notices.emplace_back(text); });
  std::unique_ptr<MidiOut> out = OpenMidiOut("jack");
  EXPECT_TRUE(notices.empty());
  RealtimeRunner runner(MonotonicClock(), out.get(), nullptr, {});
  ASSERT_TRUE(runner.Start(false));
  runner.IrqLock();
  runner.WriteCommand(0x0A);  // play: MIDI clock goes out every 5 ticks
  runner.ReadData();
  runner.IrqUnlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  jackd.Stop();
  uint64_t ticks = runner.Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(runner.Ticks(), ticks + 20);  // the clock runs on without the endpoint
  runner.Stop();
  out.reset();
  SetMidiNoticeHook(nullptr);
  unsetenv("JACK_DEFAULT_SERVER");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "MIDI Out: the JACK server went away; going on without it");
}

#endif  // QUAV_HAVE_JACK

}  // namespace
}  // namespace quav
