/*
 * Plays the song through a virtual interface, collects what leaves its MIDI Out, and turns that
 * collection into text or a Standard MIDI File. RenderSong puts a VirtualRunner in place of the
 * driver's ports, starts the ordinary playback engine and advances the clock one tick at a time
 * while ResultSink appends each message to the result. RenderText and RenderSmf work from that
 * result afterwards, but RenderSmf also reads the tempo and meter maps, so the song must not
 * change between the two calls. The runner, sink and tap are locals of RenderSong and must be
 * detached from the driver before it returns.
 */
#include "midi/render.h"

#include <algorithm>
#include <cstdio>

#include "midi/bank_queue.h"
#include "midi/mpu.h"
#include "platform/mpu401/mpu_commands.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/mpu401/virtual_runner.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Used only for MpuInstall, after SetMpuPorts has put the virtual runner behind the driver.
constexpr int RENDER_IRQ = 2;
constexpr uint16_t RENDER_PORT = 0x330;
// Beyond the last event, the longest offset, note and loop pass.
constexpr uint32_t RENDER_SLACK_TICKS = 0x40000;

// High byte first, as Standard MIDI Files require: 120 is written as 00 78.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x >> 16);
  Put16(v, x & 0xFFFF);
}

// Seven bits per byte, highest group first, with the top bit set on all but the last byte. The
// groups are collected lowest first and written out backwards: 200 gives 0x48, then 0x81, and is
// written as 81 48. Five bytes hold any 32-bit value.
void PutVarLen(std::vector<uint8_t>& v, uint32_t x) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = x & 0x7F;
  while (x >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (x & 0x7F));
  while (n) v.push_back(buf[--n]);
}

// One event of the file's track, before the delta times are worked out.
struct SmfEvent {
  uint32_t tick;
  int order;  // meta events before the messages of the same tick
  std::vector<uint8_t> bytes;
};

// 64 stands for the unchanged tempo, and a stored 0 is read as 64, which keeps the divisor in
// TempoEvent from becoming zero through this factor.
uint32_t RelativeTempo() {
  uint8_t v = tempo_offsets.value[tempo_offsets.current % 3];
  return v ? v : 64;
}

// Adding half the divisor rounds to the nearest microsecond. Tempo 120 at relative tempo 64 gives
// 500000, at 128 it gives 250000. The tempo must not be 0.
SmfEvent TempoEvent(uint32_t tick, int tempo) {
  // Microseconds per quarter note at the tempo times the relative tempo.
  uint64_t us = (60000000ull * 64 + static_cast<uint64_t>(tempo) * RelativeTempo() / 2) /
                (static_cast<uint64_t>(tempo) * RelativeTempo());
  // The meta event has three data bytes, so slower tempos are held at the largest value that fits.
  us = std::min<uint64_t>(us, 0xFFFFFF);
  return {tick, 0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                    static_cast<uint8_t>(us)}};
}

// The third data byte counts MIDI clocks per beat, 24 for a quarter-note beat; the final 8 is the
// number of thirty-second notes in a quarter note.
SmfEvent MeterEvent(uint32_t tick, const MeterEntry& m) {
  return {tick, 0, {0xFF, 0x58, 0x04, m.numerator, m.denominator_log2,
                    static_cast<uint8_t>(TicksPerBeat(m) / TICKS_PER_MIDI_CLOCK), 8}};
}

// The runner's ports with every byte shown to the options' tap.
class TapPorts final : public MpuPorts {
 public:
  TapPorts(VirtualRunner& runner, const RenderOptions& options) : runner_(runner), options_(options) {
    SetStatusCell(runner.StatusCell());
  }
  void StartPlay() { start_tick_ = runner_.Ticks(); }
  uint8_t ReadStatus() override { return runner_.ReadStatus(); }
  uint8_t ReadData() override {
    uint8_t b = runner_.ReadData();
    // A byte read is shown once it is known, while written bytes are shown before the runner acts
    // on them, so anything a write sets off appears after it. Status reads are not shown.
    Tap(RenderOptions::PortByte::Read, b);
    return b;
  }
  void WriteData(uint8_t b) override {
    Tap(RenderOptions::PortByte::Data, b);
    runner_.WriteData(b);
  }
  void WriteCommand(uint8_t b) override {
    Tap(RenderOptions::PortByte::Command, b);
    runner_.WriteCommand(b);
  }
  InterruptHandler SetVector(InterruptHandler h) override { return runner_.SetVector(h); }
  void SetLineMasked(bool masked) override { runner_.SetLineMasked(masked); }
  void IrqLock() override { runner_.IrqLock(); }
  void IrqUnlock() override { runner_.IrqUnlock(); }
  void SetReplyPort(uint8_t port) override { runner_.SetReplyPort(port); }

 private:
  void Tap(RenderOptions::PortByte kind, uint8_t b) {
    uint64_t t = runner_.Ticks();
    uint64_t played = t > start_tick_ ? t - start_tick_ : 0;
    options_.tap(kind, b, static_cast<uint32_t>(options_.from + played));
  }

  VirtualRunner& runner_;
  const RenderOptions& options_;
  // Until StartPlay is called no tick exceeds this value, so bytes of the setup phase are reported
  // at the start tick.
  uint64_t start_tick_ = UINT64_MAX;
};

// MIDI Out straight into the result as it leaves the interface, with song
// ticks and microseconds counted from the start of play.
class ResultSink final : public MpuMidiOut {
 public:
  ResultSink(const VirtualRunner& runner, RenderResult& result, uint32_t from)
      : runner_(runner), result_(result), from_(from) {}
  void StartPlay() {
    start_tick_ = runner_.Ticks();
    start_ns_ = runner_.NowNs();
  }
  void MidiOut(const uint8_t* bytes, int n, int port) override {
    // Empty messages are dropped, so each stored message has a first byte for RenderResult::First
    // to read.
    if (n <= 0) return;
    uint64_t tick = runner_.Ticks();
    uint64_t played = tick >= start_tick_ ? tick - start_tick_ : 0;
    // The offset is the size of the byte store before this message is added, so the entry must be
    // made before its bytes are appended.
    result_.messages.push_back({static_cast<uint32_t>(from_ + played), (runner_.NowNs() - start_ns_) / 1000,
                                static_cast<uint32_t>(result_.bytes.size()), static_cast<uint32_t>(n),
                                static_cast<uint8_t>(port)});
    for (int i = 0; i < n; ++i) result_.bytes.push_back(bytes[i]);  // mostly 1-3 bytes
  }

 private:
  const VirtualRunner& runner_;
  RenderResult& result_;
  uint32_t from_;
  uint64_t start_tick_ = 0;
  int64_t start_ns_ = 0;
};

}  // namespace

bool RenderSong(const RenderOptions& options, RenderResult* result) {
  *result = RenderResult{};
  result->from = options.from;
  if (!LockPlaybackBlocks()) {
    UnlockPlaybackBlocks();
    return false;
  }
  MpuCoreOptions core_options;
  core_options.midi_clock_out = options.midi_clock_out;
  core_options.metronome = MetronomeSound::Off;
  VirtualRunner runner(core_options);
  ResultSink sink(runner, *result, options.from);
  sink.StartPlay();  // no time passes before play starts
  runner.SetMidiOut(&sink);
  TapPorts tap(runner, options);
  // The tap wrapper goes in only when a tap function was given, because it calls that function
  // without testing it.
  SetMpuPorts(options.tap ? static_cast<MpuPorts*>(&tap) : &runner);
  MpuInstall(RENDER_IRQ, RENDER_PORT);
  MpuReceivers receivers;
  SetPlaybackReceivers(receivers);
  SetMpuReceivers(receivers);
  MpuDetect();

  // The interface as start-up leaves it, then the song's relative tempo.
  MpuCommand(mpucmd::TIMEBASE_120);  // timebase 120
  MpuSendFixedSetup();
  ClearTempoCache();
  ClearMetronomeCache();
  SelectTempoOffset(tempo_offsets.current % 3, false);

  // Static, so the address handed to ArmPlayer stays valid after the function returns. Runs share
  // this one state and must not overlap.
  static PlayerState state;
  now = options.from;
  PreparePlayer(state, options.from);
  ArmPlayer(state);
  playing = true;
  // Both clocks are zeroed at the same virtual moment, just before the start command, so message
  // ticks and tapped bytes agree.
  sink.StartPlay();
  tap.StartPlay();
  MpuCommand(options.from && realtime.send_continues ? mpucmd::START_PLAY_MIDI_CONTINUE : mpucmd::START_PLAY_MIDI_START);
  MpuCommand(mpucmd::CLOCK_TO_HOST_ON);  // clock to host on

  // Bounds a run in which All End never comes. A song ending at tick 1000 may run 2000 + 262144 =
  // 264144 ticks; the sum is 64-bit so that doubling cannot overflow.
  uint64_t limit = uint64_t{song_end} * 2 + RENDER_SLACK_TICKS;
  if (options.thru != RENDER_NO_END) {
    // From 480 through 960 the limit is 480 ticks, and end_tick becomes 960. An end before the
    // start plays nothing.
    limit = options.thru >= options.from ? options.thru - options.from : 0;
  }
  // About two messages a note; grows past this when loops repeat.
  size_t events = 0;
  for (const Track& tr : tracks) events += tr.stream.count;
  result->messages.reserve(events * 2 + 16);
  result->bytes.reserve(events * 6 + 64);
  uint64_t ticks = 0;
  auto take_banks = [&] {
    for (int bank; (bank = TakeQueuedBank()) >= 0;) {
      ++result->banks;
      if (options.send_bank) options.send_bank(bank);
    }
  };
  // Single ticks let banks queued during one tick reach the sender before the next tick runs.
  while (!MpuAllEnd() && ticks < limit) {
    take_banks();
    runner.AdvanceTicks(1);
    ++ticks;
  }
  // Picks up what the last tick queued, as the loop may have ended before taking it.
  take_banks();
  result->all_end = MpuAllEnd();
  result->end_tick = static_cast<uint32_t>(options.from + ticks);
  MpuCommand(mpucmd::CLOCK_TO_HOST_OFF);  // clock to host off
  MpuCommand(mpucmd::STOP_PLAY_MIDI_STOP);  // stop with MIDI Stop
  playing = false;
  // The stop command above has already put its MIDI Stop into the result. The sink is destroyed
  // before the runner, so the runner must let go of it here.
  runner.SetMidiOut(nullptr);

  // The driver is removed while its ports still exist, then the pointers to the local objects are
  // cleared. The song blocks are unlocked last, when no handler can read them any more.
  MpuRemove();
  SetMpuReceivers({});
  SetMpuPorts(nullptr);
  UnlockPlaybackBlocks();
  return true;
}

std::string RenderText(const RenderResult& result) {
  std::string out = "# tick usec bytes\n";
  char buf[48];
  for (const RenderedMessage& m : result.messages) {
    std::snprintf(buf, sizeof buf, "%u %lld", m.tick, static_cast<long long>(m.usec));
    out += buf;
    // Ports are stored from 0 and shown from 1, so port 1 prints as P2 and port 0 prints nothing.
    if (m.port != 0) out += " P" + std::to_string(m.port + 1);
    for (uint8_t b : result.Bytes(m)) {
      std::snprintf(buf, sizeof buf, " %02X", b);
      out += buf;
    }
    out += '\n';
  }
  return out;
}

std::vector<uint8_t> RenderSmf(const RenderResult& result) {
  std::vector<SmfEvent> events;
  uint32_t from = result.from;
  uint32_t end = result.end_tick;
  const TempoEntry* tempos = TempoEntries();
  int tempo_count = tempo_map.handle == NULL_HANDLE ? 1 : tempo_map.count;
  int first = TempoIndexAtTick(from);
  // The entry in force at the start is written at file tick 0, even if it began earlier. Later
  // entries are shifted by from: with from 480, a change at 960 lands at 480.
  events.push_back(TempoEvent(0, tempos[first].tempo));
  for (int i = first + 1; i < tempo_count && tempos[i].start <= end; ++i) {
    events.push_back(TempoEvent(tempos[i].start - from, tempos[i].tempo));
  }
  const MeterEntry* meters = MeterEntries();
  int meter_count = meter_map.handle == NULL_HANDLE ? 1 : meter_map.count;
  first = MeterIndexAtTick(from);
  events.push_back(MeterEvent(0, meters[first]));
  for (int i = first + 1; i < meter_count && meters[i].start <= end; ++i) {
    events.push_back(MeterEvent(meters[i].start - from, meters[i]));
  }
  for (const RenderedMessage& m : result.messages) {
    uint8_t status = result.First(m);
    if (status >= 0xF8) continue;
    uint32_t tick = m.tick >= from ? m.tick - from : 0;
    const uint8_t* data = result.bytes.data() + m.offset;
    if (status == 0xF0) {
      SmfEvent e{tick, 1, {0xF0}};
      // In a file the length stands between 0xF0 and the rest of the message, and does not count
      // the 0xF0: F0 43 F7 becomes F0 02 43 F7.
      PutVarLen(e.bytes, m.length - 1);
      e.bytes.insert(e.bytes.end(), data + 1, data + m.length);
      events.push_back(std::move(e));
    } else if (status >= 0x80 && status < 0xF0) {
      events.push_back({tick, 1, {data, data + m.length}});
    }
  }
  // Delta times are unsigned, so the events must be in time order. The stable sort keeps messages
  // of the same tick in the order they left the interface.
  std::stable_sort(events.begin(), events.end(), [](const SmfEvent& a, const SmfEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });

  std::vector<uint8_t> track;
  uint32_t last = 0;
  for (const SmfEvent& e : events) {
    PutVarLen(track, e.tick - last);
    last = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  // Places the end of track at the tick where the run stopped: a run of 1000 ticks whose last
  // event is at 960 gets a delta of 40. The test avoids wrapping below zero.
  PutVarLen(track, end - from > last ? end - from - last : 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  Put32(file, 6);
  Put16(file, 0);  // format 0
  Put16(file, 1);  // one track
  Put16(file, TICKS_PER_QUARTER);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  // The chunk header needs the track's byte count, which is why the track is built in full before
  // the file.
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace quav
