/*
 * Runs the whole program in a child process against a fake terminal and a virtual interface, all
 * on virtual time. Play starts the child; RunChild queues the script's keys, swaps in startup
 * steps that install the fakes, and runs the normal startup. From then on the program's own reads
 * and sleeps move the terminal's clock, and the interface is advanced to match. Once the script
 * has run dry, Finish evaluates the check inside the child and passes the verdict back as the exit
 * status.
 */
#include "scenarios/scenario.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "app/wiring.h"
#include "midi/logging_ports.h"
#include "midi/mpu.h"
#include "platform/clock.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/report.h"
#include "platform/term/cp437.h"
#include "screen/window.h"

namespace quav::scenario {
namespace {


struct World;
// Set by RunChild before startup begins: the replaced startup steps, Finish and the Live accessors
// all reach the scenario through it.
World* world = nullptr;


// The fake terminal with the interface kept in step with its clock, and the
// end of the script noticed.
class ScenarioTerminal final : public TermDevice {
 public:
  ScenarioTerminal(FakeTerminal& t, VirtualRunner& r) : term_(t), runner_(r) {}
  void Write(const char* bytes, size_t n) override { term_.Write(bytes, n); }
  int Read(uint8_t* buf, int max, int wait_ms) override;
  uint64_t NowMs() override { return term_.NowMs(); }
  uint32_t EscapeTimeoutMs() override { return term_.EscapeTimeoutMs(); }
  bool MouseAvailable() override { return true; }
  void EnableMouse(bool on) override { term_.EnableMouse(on); }
  bool TakeRepaintRequest() override { return term_.TakeRepaintRequest(); }
  // Moves the interface forward to the terminal's time, never back. With the terminal at 1500 ms
  // and the runner at 1,498,000,000 ns, it advances 2,000,000 ns.
  void Sync() {
    const int64_t target = static_cast<int64_t>(term_.NowMs()) * 1'000'000;
    if (target > runner_.NowNs()) runner_.AdvanceNs(target - runner_.NowNs());
  }

 private:
  static constexpr int DRY_MS = 1000;
  FakeTerminal& term_;
  VirtualRunner& runner_;
  int dry_ms_ = 0;
};

class ScenarioClock final : public Clock {
 public:
  ScenarioClock(FakeTerminal& t, ScenarioTerminal& s) : term_(t), synced_(s) {}
  uint64_t MonotonicNs() override { return term_.NowMs() * 1'000'000; }
  int64_t RealtimeSeconds() override { return 1'700'000'000 + static_cast<int64_t>(term_.NowMs() / 1000); }
  void SleepUntilNs(uint64_t deadline) override {
    const uint64_t at = MonotonicNs();
    // Rounds up to whole milliseconds so the sleep doesn't end before its deadline: 1,500,000 ns
    // becomes 2 ms.
    if (deadline > at) term_.AdvanceMs((deadline - at + 999'999) / 1'000'000);
    synced_.Sync();
  }

 private:
  FakeTerminal& term_;
  ScenarioTerminal& synced_;
};

// Member order matters: ports, synced and clock are built from term and runner, so those must be
// constructed first.
struct World {
  const Script* script = nullptr;
  std::string dir;
  FakeTerminal term;
  VirtualRunner runner{[] {
    MpuCoreOptions o;
    // Keeps metronome clicks out of the MIDI output that the checks search and count.
    o.metronome = MetronomeSound::Off;
    return o;
  }()};
  LoggingPorts ports{runner};
  ScenarioTerminal synced{term, runner};
  ScenarioClock clock{term, synced};
};

[[noreturn]] void Finish() {
  Live run{world->term, world->ports.log, world->dir};
  // The child's expectations are caught here and written out for the
  // parent's report.
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    if (world->script->check) world->script->check(run);
  }
  int failed = 0;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& r = results.GetTestPartResult(i);
    if (!r.failed()) continue;
    ++failed;
    std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
  }
  if (failed) std::fprintf(stderr, "The screen:\n%s", run.Rows(0, 24).c_str());
  // _exit does not flush stdio buffers, so the report has to go out first.
  std::fflush(nullptr);
  _exit(failed ? 1 : 0);
}

int ScenarioTerminal::Read(uint8_t* buf, int max, int wait_ms) {
  // The script is over once the program has waited a second of virtual
  // time with nothing left to type (a lone Escape gets its timeout first).
  if (term_.InputPending()) {
    dry_ms_ = 0;
  } else if (wait_ms > 0) {
    // Adds up the waits asked for; polls with no wait don't count. After four 250 ms reads without
    // input the sum is 1000, and the fourth ends the run before reading.
    dry_ms_ += wait_ms;
    if (dry_ms_ >= DRY_MS) Finish();
  }
  const int n = term_.Read(buf, max, wait_ms);
  // The read may have moved the clock, so the interface catches up before the program acts on the
  // bytes.
  Sync();
  return n;
}

// Step 8 without the real terminal.
void StartFakeScreen(StartupContext&) {
  SetActiveTerminal(&world->synced);
  InstallClock(&world->clock);
  if (!InitScreenWith(nullptr)) FatalError("Not enough memory", nullptr);
}

// Step 14 on the virtual interface.
void InstallVirtualMpu(StartupContext&) {
  SetMpuPorts(&world->ports);
  MpuInstall(2, 0x330);
}

void NoStep(StartupContext&) {}

[[noreturn]] void RunChild(const Script& script) {
  static World w;
  world = &w;
  w.script = &script;
  char templ[] = "/tmp/quav-scenario-XXXXXX";
  // Working in the new directory lets scripts name their files without a path. Status 3 tells a
  // failed setup from failed expectations, which exit with 1.
  if (!mkdtemp(templ) || chdir(templ) != 0) _exit(3);
  dup2(2, 1);  // what the child says reaches the parent's report
  w.dir = templ;
  setenv("QUAV", templ, 1);
  // Cleared before prepare runs, so an inherited value has no effect but a script can still set
  // its own.
  unsetenv("QUAV_DIAG_PASSWORD");
  if (script.prepare) script.prepare(w.dir);
  // The sign-on screen takes a key and then pauses for two seconds.
  constexpr uint32_t SIGN_ON_MS = 2500;
  w.term.Type(" ");
  bool first = true;
  for (const Keys& k : script.keys) {
    // Only the first key carries the sign-on delay: a gap of 100 becomes 2600, and later keys keep
    // their own.
    w.term.Type(k.bytes, k.gap_ms + (first ? SIGN_ON_MS : 0));
    first = false;
  }

  SetStartupStep(8, StartFakeScreen);
  SetStartupStep(9, NoStep);  // the fake terminal needs no restoring
  SetStartupStep(14, InstallVirtualMpu);
  std::vector<const char*> argv{"quaverly"};
  for (const std::string& a : script.args) argv.push_back(a.c_str());
  WireProgram();
  StartupContext ctx;
  ctx.argc = static_cast<int>(argv.size());
  // Taken after the last push_back, since growing the vector may move its storage.
  ctx.argv = argv.data();
  RunStartup(ctx);
  Finish();  // the command loop never returns; a script may end earlier
}

}  // namespace

std::vector<uint8_t> Live::MidiOut() const {
  std::vector<uint8_t> out;
  for (const MidiOutByte& b : world->runner.Out()) out.push_back(b.byte);
  return out;
}

VirtualRunner& Live::Interface() const { return world->runner; }

// Both ends are included, so Rows(0, 24) gives 25 lines, each ending in a newline.
std::string Live::Rows(int r0, int r1) const {
  std::string s;
  for (int r = r0; r <= r1; ++r) s += term.Row(r) + "\n";
  return s;
}

// The forked child keeps the program's globals, working directory and environment changes away
// from the other tests; only exit status 0 passes.
void Play(const Script& script) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(RunChild(script), ::testing::ExitedWithCode(0), "");
}

// n runs from 1 to 10, one for each sequence in the table.
std::string F(int n) {
  static const char* const keys[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                     "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return keys[n - 1];
}

namespace {
// F1 to F4 put the modifier before a final letter, so 2 with '5' gives ESC [1;5Q. The rest put it
// after the two-digit code: 6 with '5' gives ESC [17;5~.
std::string Modified(int n, char modifier) {
  static const char* const codes[] = {"P", "Q", "R", "S", "15~", "17~", "18~", "19~", "20~", "21~"};
  const std::string code = codes[n - 1];
  if (n <= 4) return std::string("\x1b[1;") + modifier + code;
  return "\x1b[" + code.substr(0, 2) + ";" + modifier + "~";
}
}  // namespace

std::string CtrlF(int n) { return Modified(n, '5'); }
std::string ShiftF(int n) { return Modified(n, '2'); }
std::string AltF(int n) { return Modified(n, '3'); }
std::string Alt(char letter) { return std::string("\x1b") + letter; }

const char* const ENTER = "\r";
const char* const ESC = "\x1b";
const char* const DOWN = "\x1b[B";
const char* const UP = "\x1b[A";

}  // namespace quav::scenario
