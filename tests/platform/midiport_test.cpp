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
    char tmpl[] = "/tmp/quav-midiport-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    SetMidiNoticeHook(nullptr);
    unsetenv("JACK_DEFAULT_SERVER");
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

TEST_F(MidiPorts, AutoAndNoneAreQuiet) {
  EXPECT_NE(OpenMidiOut("auto"), nullptr);
  EXPECT_NE(OpenMidiOut(""), nullptr);
  EXPECT_NE(OpenMidiIn("none"), nullptr);
  EXPECT_TRUE(notices.empty());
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
    out->Send(dump.data(), dump.size(), t0 + 2'000'000'000);
  }
  EXPECT_TRUE(notices.empty());
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // Seconds since opening; the exact nanoseconds depend on when it opened.
  EXPECT_EQ(lines[0].substr(0, 2), "1.");
  EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " 90 3C 64");
  EXPECT_EQ(lines[1].substr(0, 2), "2.");
  EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " 11 11 11 F7");
  EXPECT_EQ(OpenMidiIn("file:" + path) != nullptr, true);
  EXPECT_EQ(notices.size(), 1u);  // capture files are MIDI Out only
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
  out->Send(note, 3, 0);
  uint8_t got[8];
  ASSERT_EQ(read(reader, got, sizeof got), 3);
  EXPECT_EQ(got[0], 0x90);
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
#endif

}  // namespace
}  // namespace quav
