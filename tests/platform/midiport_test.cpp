// MIDI endpoints: opening by name, falling back to none with one notice,
// and the capture and raw backends' bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midiport/midi_port.h"

#ifdef QUAV_HAVE_JACK
#include <jack/midiport.h>

#include "e2e/jack_helpers.h"
#endif

namespace quav {
namespace {

std::vector<std::string> notices;

class MidiPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    notices.clear();
    SetMidiNoticeHook([](const char* text) { notices.emplace_back(text); });
    // A JACK server name nobody runs, so JACK cannot be found by accident.
    setenv("JACK_DEFAULT_SERVER", ("quav-none-" + std::to_string(getpid())).c_str(), 1);
    // The built-in synth's only audio device is then that server, so "no
    // audio device" holds on any machine.
    setenv("QUAV_AUDIO", "jack", 1);
    char tmpl[] = "/tmp/quav-midiport-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    SetMidiNoticeHook(nullptr);
    unsetenv("JACK_DEFAULT_SERVER");
    unsetenv("QUAV_AUDIO");
    std::string cmd = "rm -rf " + dir;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir;
};

TEST_F(MidiPorts, UnopenableEndpointsFallBackToNoneWithOneNotice) {
  struct Case {
    const char* choice;
    const char* reason;  // part of the notice
  };
  const Case cases[] = {
      {"alsa", "ALSA sequencer"},  // no sound hardware on the build machines
      {"alsa:20:0", "ALSA sequencer"},
      {"jack", "no JACK server running"},
      {"raw:/nonexistent/midi", "No such file"},
      {"bogus:thing", "unknown kind"},
#ifdef QUAV_HAVE_FLUIDSYNTH
      {"synth:/nonexistent/gm.sf2", "/nonexistent/gm.sf2: No such file"},
      {"synth", "no audio device (tried jack)"},
#else
      {"synth", "built without FluidSynth"},
#endif
  };
  for (const Case& c : cases) {
    notices.clear();
    std::unique_ptr<MidiOut> out = OpenMidiOut(c.choice);
    ASSERT_NE(out, nullptr) << c.choice;
    const uint8_t note[] = {0x90, 60, 100};
    out->Send(note, 3, EndpointNowNs());  // goes nowhere, harmlessly
    ASSERT_EQ(notices.size(), 1u) << c.choice;
    EXPECT_NE(notices[0].find("MIDI Out: cannot open \"" + std::string(c.choice) + "\""),
              std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
  }
  notices.clear();
  std::unique_ptr<MidiIn> in = OpenMidiIn("alsa");
  MidiInByte buf[4];
  EXPECT_EQ(in->Poll(buf, 4), 0u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("MIDI In: cannot open", 0), 0u);
}

#ifdef QUAV_HAVE_FLUIDSYNTH
TEST_F(MidiPorts, SynthRefusesAFileThatIsNoSoundFont) {
  for (const char* content : {"not a SoundFont at all", "RIFF\x10\0\0\0WAVEfmt "}) {
    std::string bad = dir + "/bad.sf2";
    { std::ofstream(bad) << content; }
    notices.clear();
    EXPECT_NE(OpenMidiOut("synth:" + bad), nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "MIDI Out: cannot open \"synth:" + bad + "\" (" + bad +
                              " is not a SoundFont); going on without it");
  }
}
#endif

TEST_F(MidiPorts, AutoOutSaysWhatItChoseAndNoneIsQuiet) {
  EXPECT_NE(OpenMidiOut("none"), nullptr);
  EXPECT_NE(OpenMidiIn("none"), nullptr);
  EXPECT_NE(OpenMidiIn("auto"), nullptr);
  EXPECT_TRUE(notices.empty());
  for (const char* choice : {"auto", ""}) {
    notices.clear();
    EXPECT_NE(OpenMidiOut(choice), nullptr);
    ASSERT_EQ(notices.size(), 1u);
#ifdef QUAV_HAVE_FLUIDSYNTH
    EXPECT_EQ(notices[0], "MIDI Out: none; built-in synth: no audio device (tried jack)");
#else
    EXPECT_EQ(notices[0], "MIDI Out: none; built-in synth: built without FluidSynth");
#endif
  }
}

TEST_F(MidiPorts, CaptureFileHasTimesAndBytes) {
  std::string path = dir + "/out.txt";
  {
    std::unique_ptr<MidiOut> out = OpenMidiOut("file:" + path);
    int64_t t0 = EndpointNowNs();
    const uint8_t note[] = {0x90, 60, 100};
    out->Send(note, 3, t0 + 1'500'000'000);
    std::vector<uint8_t> dump(20, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    out->Send(dump.data(), dump.size(), t0 + 2'000'000'000, 2);
  }
  EXPECT_TRUE(notices.empty());
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // Seconds since opening; the exact nanoseconds depend on when it opened.
  EXPECT_EQ(lines[0].substr(0, 2), "1.");
  EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " P1 90 3C 64");
  EXPECT_EQ(lines[1].substr(0, 2), "2.");
  EXPECT_EQ(lines[1].substr(lines[1].find(' '), 12), " P3 F0 11 11");
  EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " P3 11 11 11 F7");
  EXPECT_EQ(OpenMidiIn("file:" + path) != nullptr, true);
  EXPECT_EQ(notices.size(), 1u);  // capture files are MIDI Out only
}

TEST_F(MidiPorts, APortWithAVariableOfItsOwnGoesToItsOwnEndpoint) {
  std::string first = dir + "/first.txt";
  std::string third = dir + "/third.txt";
  setenv("QUAV_MIDI_OUT", ("file:" + first).c_str(), 1);
  setenv("QUAV_MIDI_OUT_3", ("file:" + third).c_str(), 1);
  {
    std::unique_ptr<MidiOut> out = OpenMidiOutPorts();
    unsetenv("QUAV_MIDI_OUT");
    unsetenv("QUAV_MIDI_OUT_3");
    const uint8_t note[] = {0x90, 60, 100};
    const uint8_t clock[] = {0xF8};
    out->Send(note, 3, 0, 2);  // before the song says it uses port 3: dropped
    out->UsePorts(0b111);
    out->Send(note, 3, 0, 0);
    out->Send(note, 3, 0, 1);
    out->Send(note, 3, 0, 2);
    out->Send(clock, 1, 0, 0);
  }
  EXPECT_TRUE(notices.empty());
  auto ports_and_bytes = [](const std::string& path) {
    std::ifstream f(path);
    std::string all;
    for (std::string line; std::getline(f, line);) all += line.substr(line.find(' ')) + "\n";
    return all;
  };
  // Port 2 has no variable: the first endpoint carries it as its own port 2.
  EXPECT_EQ(ports_and_bytes(first), " P1 90 3C 64\n P2 90 3C 64\n P1 F8\n");
  EXPECT_EQ(ports_and_bytes(third), " P1 90 3C 64\n P1 F8\n");
}

TEST_F(MidiPorts, RawFifoNeedsAReaderAndSurvivesItsLoss) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  OpenMidiOut("raw:" + fifo);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("no reader"), std::string::npos);
  notices.clear();

  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::unique_ptr<MidiOut> out = OpenMidiOut("raw:" + fifo);
  const uint8_t note[] = {0x90, 60, 100};
  const uint8_t dump_start[] = {0xF0, 0x41, 0x10};
  const uint8_t dump_end[] = {0x42, 0xF7};
  const uint8_t clock[] = {0xF8};
  // Port 1 needs no select; another port is selected once (0xF5, port
  // from 1) and not again while it stays, nor inside a dump.
  out->Send(note, 3, 0, 0);
  out->Send(note, 3, 0, 1);
  out->Send(note, 3, 0, 1);
  out->Send(dump_start, 3, 0, 1);
  out->Send(clock, 1, 0, 0);
  out->Send(dump_end, 2, 0, 1);
  out->Send(note, 3, 0, 0);
  uint8_t got[64];
  ssize_t n = read(reader, got, sizeof got);
  EXPECT_EQ(std::vector<uint8_t>(got, got + (n > 0 ? n : 0)),
            (std::vector<uint8_t>{0x90, 60, 100, 0xF5, 2, 0x90, 60, 100, 0x90, 60, 100, 0xF0, 0x41, 0x10,
                                  0xF8, 0x42, 0xF7, 0xF5, 1, 0x90, 60, 100}));
  close(reader);
  out->Send(note, 3, 0);  // no SIGPIPE death; one notice
  out->Send(note, 3, 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("went away"), std::string::npos);
}

TEST_F(MidiPorts, RawInputReadsWhatArrives) {
  std::string fifo = dir + "/in";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::unique_ptr<MidiIn> in = OpenMidiIn("raw:" + fifo);
  int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const uint8_t bytes[] = {0x90, 64, 90};
  ASSERT_EQ(write(writer, bytes, 3), 3);
  MidiInByte buf[8];
  int64_t before = EndpointNowNs();
  ASSERT_EQ(in->Poll(buf, 8), 3u);
  EXPECT_EQ(buf[1].byte, 64);
  EXPECT_GE(buf[0].time_ns, before);
  EXPECT_EQ(in->Poll(buf, 8), 0u);
  close(writer);
  EXPECT_TRUE(notices.empty());
}

// Every byte of what arrives, polled max bytes at a time until want have come.
std::vector<uint8_t> PollAll(MidiIn& in, size_t max, size_t want) {
  std::vector<uint8_t> got;
  std::vector<MidiInByte> buf(max);
  for (int idle = 0; got.size() < want && idle < 2000; ++idle) {
    size_t n = in.Poll(buf.data(), max);
    for (size_t i = 0; i < n; ++i) got.push_back(buf[i].byte);
    if (n == 0) usleep(5000);
    else idle = 0;
  }
  return got;
}

// A dump and a note: the dump longer than any poll asks for.
std::vector<uint8_t> LongDumpThenNote(size_t dump_bytes) {
  std::vector<uint8_t> v(dump_bytes, 0x15);
  v.front() = 0xF0;
  v.back() = 0xF7;
  v.insert(v.end(), {0x90, 60, 100});
  return v;
}

TEST_F(MidiPorts, RawInputPassesALongDumpWholeInSmallPolls) {
  std::string fifo = dir + "/in";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::unique_ptr<MidiIn> in = OpenMidiIn("raw:" + fifo);
  int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::vector<uint8_t> sent = LongDumpThenNote(1000);
  ASSERT_EQ(write(writer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  EXPECT_EQ(PollAll(*in, 100, sent.size()), sent);
  close(writer);
}

#ifdef QUAV_HAVE_JACK
// The sending side: a client of the test's own that writes one dump and one
// note in the first cycle after send is set.
struct JackSender {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  std::vector<uint8_t> dump;
  std::atomic<bool> send{false};
  static int Process(jack_nframes_t nframes, void* arg) {
    JackSender* s = static_cast<JackSender*>(arg);
    void* buf = jack_port_get_buffer(s->port, nframes);
    jack_midi_clear_buffer(buf);
    if (s->send.exchange(false)) {
      const size_t dump_bytes = s->dump.size() - 3;
      jack_midi_event_write(buf, 0, s->dump.data(), dump_bytes);
      jack_midi_event_write(buf, 1, s->dump.data() + dump_bytes, 3);
    }
    return 0;
  }
};

TEST_F(MidiPorts, JackInputPassesAnEventLongerThanThePollWholeAndGoesOn) {
  using namespace jacktest;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-in-" + std::to_string(getpid()), dir + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  std::unique_ptr<MidiIn> in = OpenMidiIn("jack");
  ASSERT_TRUE(notices.empty()) << notices[0];
  JackSender sender;
  sender.dump = LongDumpThenNote(600);  // fits one period's MIDI buffer, not a 256-byte poll
  sender.client = jack_client_open("quav_send", JackNoStartServer, nullptr);
  ASSERT_NE(sender.client, nullptr);
  sender.port = jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  ASSERT_NE(sender.port, nullptr);
  jack_set_process_callback(sender.client, &JackSender::Process, &sender);
  ASSERT_EQ(jack_activate(sender.client), 0);
  ASSERT_EQ(jack_connect(sender.client, "quav_send:out", "Quaverly:midi_in"), 0);
  for (int round = 0; round < 2; ++round) {  // the input goes on after the first
    SCOPED_TRACE(round);
    sender.send = true;
    EXPECT_EQ(PollAll(*in, 100, sender.dump.size()), sender.dump);
  }
  jack_client_close(sender.client);
  in.reset();
  jackd.Stop();
}

// Endpoints come and go while JACK's process thread runs, both while the
// client is shared (MIDI In stays: the ports go back once a cycle has
// passed, and the names can be taken again) and as its last user. Ports
// unregistered under a running callback crashed inside libjack now and then.
TEST_F(MidiPorts, JackEndpointsOpenAndCloseWhileTheServerRuns) {
  using namespace jacktest;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-churn-" + std::to_string(getpid()), dir + "/jackd.log"));
  // One client of the test's own looks at the ports throughout.
  jack_client_t* look = jack_client_open("quav_look", JackNoStartServer, nullptr);
  ASSERT_NE(look, nullptr);
  auto has = [look](const char* port) { return jack_port_by_name(look, port) != nullptr; };
  const uint8_t note[] = {0x90, 60, 100};
  std::unique_ptr<MidiIn> in = OpenMidiIn("jack");
  for (int round = 0; round < 20; ++round) {
    std::unique_ptr<MidiOut> out = OpenMidiOut("jack");
    out->UsePorts(0b110);
    for (int port = 0; port < 3; ++port) out->Send(note, sizeof note, EndpointNowNs(), port);
    ASSERT_TRUE(has("Quaverly:out 3")) << round << (notices.empty() ? "" : ": " + notices[0]);
  }
  EXPECT_FALSE(has("Quaverly:midi_out"));
  EXPECT_FALSE(has("Quaverly:out 2"));
  // As the last user, Out closes the client with the callback running.
  std::unique_ptr<MidiOut> out = OpenMidiOut("jack");
  in.reset();
  out->Send(note, sizeof note, EndpointNowNs(), 0);
  out.reset();
  EXPECT_FALSE(has("Quaverly:midi_out"));
  EXPECT_EQ(notices, std::vector<std::string>{});
  jack_client_close(look);
  jackd.Stop();
}
#endif

}  // namespace
}  // namespace quav
