// A bulk dump through JACK: an instrument (a JACK client here) answers the
// dump request that our macro file sends with a dump; the dump lands in a
// slot, survives a save and a load (quavtool lists it), and goes back to the
// instrument byte for byte. The driver runs on the real-time MPU-401.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef QUAV_HAVE_JACK
#include <jack/midiport.h>

#include "jack_helpers.h"
#include "tmux_session.h"
#endif

#include "files/song_session.h"
#include "files/workfile.h"
#include "midi/mpu.h"
#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"
#include "platform/progstate.h"
#include "song/ownstring.h"
#include "song/sysx_slots.h"
#include "sysx/sysx.h"
#include "sysx/sysxreq.h"

namespace quav {
namespace {

#ifdef QUAV_HAVE_JACK

using namespace jacktest;
using Bytes = std::vector<uint8_t>;

// The instrument: answers a DX-style voice request on channel 1 with a
// dump and keeps every other system-exclusive message it is sent.
struct Instrument {
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  jack_port_t* out = nullptr;
  std::atomic<bool> answer{false};
  std::mutex lock;
  std::vector<Bytes> received;
  Bytes dump;
  Bytes partial;  // a message split over events
};
Instrument synth;

int Process(jack_nframes_t frames, void*) {
  void* in = jack_port_get_buffer(synth.in, frames);
  void* out = jack_port_get_buffer(synth.out, frames);
  jack_midi_clear_buffer(out);
  const uint32_t n = jack_midi_get_event_count(in);
  for (uint32_t i = 0; i < n; ++i) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, in, i) != 0) continue;
    for (size_t k = 0; k < ev.size; ++k) {
      const uint8_t b = ev.buffer[k];
      if (b == 0xF0) synth.partial.clear();
      synth.partial.push_back(b);
      if (b != 0xF7) continue;
      if (synth.partial == Bytes{0xF0, 0x43, 0x20, 0x00, 0xF7}) {
        synth.answer = true;
      } else {
        std::lock_guard<std::mutex> g(synth.lock);
        synth.received.push_back(synth.partial);
      }
      synth.partial.clear();
    }
  }
  if (synth.answer.exchange(false)) jack_midi_event_write(out, 0, synth.dump.data(), synth.dump.size());
  return 0;
}

TEST(SysxJack, ADumpAskedForByMacroIsKeptSavedLoadedAndSentBack) {
  TempDir tmp;
  const std::string& dir = tmp.path;
  Child jackd;
  ASSERT_TRUE(StartServer(jackd, "quav-sysx-" + std::to_string(getpid()), dir + "/jackd.log"))
      << "no JACK server (scripts/deps.sh installs jackd2)";
  synth.dump = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
  for (int i = 0; i < 155; ++i) synth.dump.push_back(static_cast<uint8_t>(i % 100));
  synth.dump.insert(synth.dump.end(), {0x3C, 0xF7});
  jack_status_t status;
  synth.client = jack_client_open("quav_synth", JackNoStartServer, &status);
  ASSERT_NE(synth.client, nullptr);
  synth.in = jack_port_register(synth.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  synth.out = jack_port_register(synth.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(synth.client, Process, nullptr);
  ASSERT_EQ(jack_activate(synth.client), 0);

  ASSERT_TRUE(OpenSongSession(1u << 20));
  std::unique_ptr<MidiOut> out = OpenMidiOut("jack:quav_synth:in");
  std::unique_ptr<MidiIn> in = OpenMidiIn("jack:quav_synth:out");
  ASSERT_TRUE(out && in);
  RealtimeRunner runner(MonotonicClock(), out.get(), in.get(), MpuCoreOptions{});
  ASSERT_TRUE(runner.Start(false));
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  ASSERT_TRUE(MpuDetect());
  MpuReceivers receivers;
  receivers.sysex_byte = SysexByteReceived;
  SetMpuReceivers(receivers);
  mpu_present = true;

  // Our macro file's request, as the dump dialog sends it for channel 1.
  LoadDumpMacros((std::string(QUAV_BIN_DIR) + "/QUAVERLY.SXT").c_str());
  static const DumpMacro* voice = nullptr;
  for (const DumpMacro& m : DumpMacros())
    if (m.name == "Yamaha DX: edit buffer voice") voice = &m;
  ASSERT_NE(voice, nullptr);
  const int got = ReceiveSlot(3, [](uint32_t (*received)()) {
    Bytes request;
    if (!ExpandMacro(*voice, 0, [](uint8_t) { return 1; }, &request)) return 0;
    MpuCommand(0xDF);
    for (uint8_t b : request) MpuWriteData(b);
    WaitFor([&] { return received() >= synth.dump.size(); }, std::chrono::seconds(5));
    return 1;
  });
  ASSERT_EQ(got, 1);
  ASSERT_EQ(sysx_slots[3].byte_count, synth.dump.size());
  const auto* p = static_cast<const uint8_t*>(HandlePtr(sysx_slots[3].data));
  EXPECT_EQ(Bytes(p, p + sysx_slots[3].byte_count), synth.dump);

  // Named, kept with the song, and back after a load.
  SetString(&sysx_slots[3].name, "DX voice");
  sysx_slots[3].flags |= SYSX_AUTO;
  const std::string song = dir + "/DUMP.WRK";
  ASSERT_TRUE(SaveWorkFile(song.c_str()).ok());
  const std::string info = e2e::Quavtool({"info", song});
  EXPECT_NE(info.find("   3 DX voice                    163 bytes auto"), std::string::npos) << info;
  FreeSlots();
  ASSERT_TRUE(LoadWorkFile(song.c_str()).ok());
  ASSERT_EQ(sysx_slots[3].byte_count, synth.dump.size());

  // Sent back: the instrument gets the same bytes.
  SendAutoSlots();
  EXPECT_TRUE(WaitFor([] {
    std::lock_guard<std::mutex> g(synth.lock);
    return !synth.received.empty();
  }, std::chrono::seconds(5)));
  {
    std::lock_guard<std::mutex> g(synth.lock);
    ASSERT_EQ(synth.received.size(), 1u);
    EXPECT_EQ(synth.received[0], synth.dump);
  }

  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
  mpu_present = false;
  runner.Stop();
  out.reset();
  in.reset();
  ResetDumpMacros();
  CloseSongSession();
  jack_client_close(synth.client);
  jackd.Stop();
  unsetenv("JACK_DEFAULT_SERVER");
}

#endif  // QUAV_HAVE_JACK

}  // namespace
}  // namespace quav
