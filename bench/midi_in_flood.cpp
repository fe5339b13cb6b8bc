// Key response while MIDI In floods the real-time MPU-401 runner during a
// recording.
//
// The runner records (driver, interrupt service and recorder as in the
// program) from a MIDI In endpoint that is idle, sends Note messages at
// MIDI's full wire rate (3125 bytes a second), or never runs dry at all.
// Meanwhile the foreground handles a key every 10 ms as the command loop
// does: the key arrives on the (in-memory) terminal, is read and decoded,
// the IRQ is blocked around a look at the shared state, and a screen row is
// redrawn and sent to the terminal. Response = key typed to screen sent.
//
// Usage: bench_midi_in_flood [seconds per condition, default 4]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/record.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"
#include "platform/report.h"
#include "platform/term/fake_terminal.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {
namespace {

enum class Flood { Idle, WireRate, Endless };

// Note On / Note Off pairs, as many as the chosen rate allows by now.
class FloodIn final : public MidiIn {
 public:
  explicit FloodIn(Flood f) : flood_(f), start_ns_(EndpointNowNs()) {}
  size_t Poll(MidiInByte* buf, size_t max) override {
    if (flood_ == Flood::Idle) return 0;
    const int64_t now = EndpointNowNs();
    size_t n = max;
    if (flood_ == Flood::WireRate) {
      const uint64_t due = static_cast<uint64_t>((now - start_ns_) / 320'000);  // 3125 bytes a second
      n = static_cast<size_t>(std::min<uint64_t>(due - sent_, max));
    }
    static constexpr uint8_t kBytes[6] = {0x90, 60, 100, 0x80, 60, 0};
    for (size_t i = 0; i < n; ++i) buf[i] = {kBytes[(sent_ + i) % 6], now};
    sent_ += n;
    return n;
  }

 private:
  Flood flood_;
  int64_t start_ns_;
  uint64_t sent_ = 0;
};

class NullOut final : public MidiOut {
 public:
  void Send(const uint8_t*, size_t, int64_t, int) override {}
};

struct Stats {
  double p50, p99, max;
  size_t n;
  bool recorded;  // still recording at the end, with a take
};

Stats Summarise(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return static_cast<double>(v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]) / 1e3; };
  return {at(0.5), at(0.99), static_cast<double>(v.back()) / 1e3, v.size(), false};
}

Stats RunCondition(Flood flood, double seconds, FakeTerminal& term) {
  FloodIn in(flood);
  NullOut out;
  MpuCoreOptions o;
  o.metronome = MetronomeSound::Off;
  o.midi_clock_out = false;
  RealtimeRunner runner(MonotonicClock(), &out, &in, o);
  runner.Start(true);
  SetMpuPorts(&runner);
  MpuInstall(2, 0x330);
  MpuReceivers receivers;
  SetPlaybackReceivers(receivers);
  receivers.record_byte = RecordByte;
  SetMpuReceivers(receivers);
  MpuDetect();
  MpuSendFixedSetup();
  ClearTrackTable();
  current_track = 0;
  StartRecording();

  std::vector<int64_t> response;
  Window* root = RootWindow();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int k = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t t0 = EndpointNowNs();
    term.Type(k % 2 ? "a" : "b");
    const int key = GetKey();
    PicMaskPush();
    const bool still = recording;
    PicMaskPop();
    WindowPrintfAt(root, 5, 10, "key %5d %c %s", k++, key & 0xFF, still ? "rec" : "---");
    RefreshWindow(root);
    response.push_back(EndpointNowNs() - t0);
  }
  const bool recorded = recording;
  StopRecording(false);
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
  runner.Stop();
  ClearTrackTable();
  Stats s = Summarise(response);
  s.recorded = recorded;
  return s;
}

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  using namespace quav;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  static FakeTerminal term;
  if (!HeapInit(250, 16384, 0) || !InitTrackTable() || !CreateMeterMap(4, 2, false) ||
      !CreateTempoMap(100, false)) {
    return 1;
  }
  SetActiveTerminal(&term);
  if (!InitScreenWith(nullptr)) return 1;
  SetMidiNoticeHook([](const char*) {});
  SetErrorBoxHook([](const char*, const char*) {});
  TransportUi ui;
  ui.show_message = [](const char*) {};
  ui.take_key = [] { return false; };
  ui.ask_yes_no = [](const char*, int) { return 0; };
  SetTransportUi(ui);
  realtime.metronome_record = false;
  realtime.count_in = 0;

  std::printf("Key response while recording (key typed to screen sent), a key every 10 ms, %.0f s each\n",
              seconds);
  std::printf("  %-26s %9s %9s %9s %6s  %s\n", "MIDI In", "p50 us", "p99 us", "max us", "keys", "recording");
  const struct {
    Flood flood;
    const char* name;
  } conditions[] = {{Flood::Idle, "idle"}, {Flood::WireRate, "flood at the wire rate"},
                    {Flood::Endless, "source that never runs dry"}};
  for (const auto& c : conditions) {
    const Stats s = RunCondition(c.flood, seconds, term);
    std::printf("  %-26s %9.1f %9.1f %9.1f %6zu  %s\n", c.name, s.p50, s.p99, s.max, s.n,
                s.recorded ? "to the end" : "stopped");
  }
  ShutdownScreen();
  SetActiveTerminal(nullptr);
  return 0;
}
