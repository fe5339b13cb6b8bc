// A short scripted sequence played through the driver and the real-time
// MPU-401 into JACK, captured by jack_midi_dump on a private dummy server.
// Each run uses its own server name, so parallel test runs do not meet.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QUAV_HAVE_JACK
#include "jack_helpers.h"
#endif

#include "midi/mpu.h"
#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"

namespace quav {
namespace {

#ifdef QUAV_HAVE_JACK

using namespace jacktest;

// The track's script: timing byte and message per request.
std::deque<std::vector<uint8_t>> script;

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

// Two tracks of the script, each with its MIDI Out port (0 and 1), sharing
// one interface channel as tracks 1 and 9 do.
std::deque<std::pair<uint8_t, std::vector<uint8_t>>> port_script;

TEST(JackEndToEnd, EachPortsMessagesLeaveOnTheirOwnJackPort) {
  TempDir tmp;
  const std::string& dir = tmp.path;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-ports-" + std::to_string(getpid()), dir + "/jackd.log"));
  Child dump1, dump2;
  ASSERT_TRUE(dump1.Start({"stdbuf", "-oL", "jack_midi_dump", "-a", "quav_dump1"}, dir + "/dump1.txt"));
  ASSERT_TRUE(dump2.Start({"stdbuf", "-oL", "jack_midi_dump", "-a", "quav_dump2"}, dir + "/dump2.txt"));
  ASSERT_TRUE(WaitFor([] { return ServerHas("quav_dump1:input") && ServerHas("quav_dump2:input"); },
                      std::chrono::seconds(10)));

  std::unique_ptr<MidiOut> out = OpenMidiOut("jack:quav_dump1:input");
  MpuCoreOptions options;
  options.midi_clock_out = false;
  RealtimeRunner runner(MonotonicClock(), out.get(), nullptr, options);
  ASSERT_TRUE(runner.Start(false));
  EXPECT_FALSE(ServerHas("Quaverly:out 2"));  // made only for a song that uses it
  runner.UseOutPorts(0b11);
  ASSERT_TRUE(ServerHas("Quaverly:out 2"));
  ASSERT_TRUE(Connect("Quaverly:out 2", "quav_dump2:input"));
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  ASSERT_TRUE(MpuDetect());
  MpuReceivers receivers;
  receivers.track_request = [](int) {
    if (port_script.empty()) {
      MpuWriteData(0);
      MpuWriteData(0xFC);
      return;
    }
    auto [port, reply] = port_script.front();
    port_script.pop_front();
    MpuSetReplyPort(port);
    for (uint8_t b : reply) MpuWriteData(b);
  };
  SetMpuReceivers(receivers);
  // The same status on both ports: the interface's running status from the
  // host does not make a message lose its status on the other port.
  port_script = {{0, {0, 0x90, 60, 100}}, {1, {10, 0x90, 64, 90}}, {0, {10, 60, 0}},
                 {1, {10, 64, 0}},        {1, {10, 0xB0, 7, 80}}};
  ASSERT_TRUE(MpuCommand(0xE0, {200}));
  ASSERT_TRUE(MpuCommand(0xEC, {0x01}));
  ASSERT_TRUE(MpuCommand(0x8E));
  ASSERT_TRUE(MpuCommand(0x30));
  ASSERT_TRUE(MpuCommand(0xB8));
  ASSERT_TRUE(MpuCommand(0x0A));
  EXPECT_TRUE(WaitFor([] { return MpuAllEnd(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(MpuCommand(0x05));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
  runner.Stop();
  out.reset();
  dump1.Stop();
  dump2.Stop();
  jackd.Stop();
  unsetenv("JACK_DEFAULT_SERVER");

  auto bytes = [](const std::vector<Dumped>& got) {
    std::vector<std::vector<uint8_t>> b;
    for (const Dumped& d : got) b.push_back(d.bytes);
    return b;
  };
  // Start and stop are the interface's own, on the first port.
  EXPECT_EQ(bytes(ReadDump(dir + "/dump1.txt")),
            (std::vector<std::vector<uint8_t>>{{0xFA}, {0x90, 60, 100}, {0x90, 60, 0}, {0xFC}}));
  EXPECT_EQ(bytes(ReadDump(dir + "/dump2.txt")),
            (std::vector<std::vector<uint8_t>>{{0x90, 64, 90}, {0x90, 64, 0}, {0xB0, 7, 80}}));
}

std::vector<std::string> notices;

// Connected ports of Quaverly's MIDI Out, seen from a client of the test.
std::vector<std::string> ConnectionsOf(const char* port) {
  std::vector<std::string> out;
  jack_client_t* c = jack_client_open("quav_look", JackNoStartServer, nullptr);
  if (!c) return out;
  if (jack_port_t* p = jack_port_by_name(c, port)) {
    if (const char** names = jack_port_get_all_connections(c, p)) {
      for (const char** n = names; *n; ++n) out.emplace_back(*n);
      jack_free(names);
    }
  }
  jack_client_close(c);
  return out;
}

TEST(JackEndToEnd, MidiOutConnectsItselfToARunningSynthUnlessToldNot) {
  TempDir tmp;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-connect-" + std::to_string(getpid()), tmp.path + "/jackd.log"));
  // jack_midi_dump stands in for a soft synth: a client with a MIDI input.
  Child synth;
  ASSERT_TRUE(synth.Start({"jack_midi_dump", "-a", "quav_synth"}, tmp.path + "/dump.txt"));
  ASSERT_TRUE(WaitFor([] { return ServerHas("quav_synth:input"); }, std::chrono::seconds(10)));
  SetMidiNoticeHook([](const char* text) { notices.emplace_back(text); });
  struct Case {
    const char* connect;  // QUAV_MIDI_CONNECT, or nullptr
    const char* choice;
    std::vector<std::string> notices;
    std::vector<std::string> connected;
  };
  const Case cases[] = {
      {nullptr, "jack", {"MIDI Out: JACK, connected to quav_synth:input"}, {"quav_synth:input"}},
      {nullptr, "auto", {"MIDI Out: JACK (Quaverly:midi_out), connected to quav_synth:input"}, {"quav_synth:input"}},
      {"none", "jack", {}, {}},
      {"none", "auto", {"MIDI Out: JACK (Quaverly:midi_out)"}, {}},
  };
  for (const Case& c : cases) {
    if (c.connect) setenv("QUAV_MIDI_CONNECT", c.connect, 1);
    notices.clear();
    std::unique_ptr<MidiOut> out = OpenMidiOut(c.choice);
    EXPECT_EQ(notices, c.notices) << c.choice;
    EXPECT_EQ(ConnectionsOf("Quaverly:midi_out"), c.connected) << c.choice;
    unsetenv("QUAV_MIDI_CONNECT");
  }
  SetMidiNoticeHook(nullptr);
  synth.Stop();
  jackd.Stop();
  unsetenv("JACK_DEFAULT_SERVER");
}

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
