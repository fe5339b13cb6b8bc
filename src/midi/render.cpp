#include "midi/render.h"

#include <algorithm>
#include <cstdio>

#include "midi/bank_queue.h"
#include "midi/mpu.h"
#include "platform/mpu401/mpu_commands.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/clock.h"
#include "platform/mpu401/virtual_runner.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

namespace {

constexpr int RENDER_IRQ = 2;
constexpr uint16_t RENDER_PORT = 0x330;
// Beyond the last event, the longest offset, note and loop pass.
constexpr uint32_t RENDER_SLACK_TICKS = 0x40000;

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x >> 16);
  Put16(v, x & 0xFFFF);
}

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

uint32_t RelativeTempo() {
  uint8_t v = tempo_offsets.value[tempo_offsets.current % 3];
  return v ? v : 64;
}

SmfEvent TempoEvent(uint32_t tick, int tempo) {
  // Microseconds per quarter note at the tempo times the relative tempo.
  uint64_t us = (60000000ull * 64 + static_cast<uint64_t>(tempo) * RelativeTempo() / 2) /
                (static_cast<uint64_t>(tempo) * RelativeTempo());
  us = std::min<uint64_t>(us, 0xFFFFFF);
  return {tick, 0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                    static_cast<uint8_t>(us)}};
}

SmfEvent MeterEvent(uint32_t tick, const MeterEntry& m) {
  return {tick, 0, {0xFF, 0x58, 0x04, m.numerator, m.denominator_log2,
                    static_cast<uint8_t>(TicksPerBeat(m) / TICKS_PER_MIDI_CLOCK), 8}};
}

// The song tick of a byte crossing the interface: Now until play starts
// (the song position and search-back go out there), then the start tick plus
// the interface ticks played since.
class PlayClock {
 public:
  explicit PlayClock(const VirtualRunner& runner) : runner_(runner) {}
  void StartPlay(uint32_t start) {
    started_ = true;
    start_ = start;
    start_tick_ = runner_.Ticks();
    start_ns_ = runner_.NowNs();
  }
  uint32_t SongTick() const {
    if (!started_) return now;
    uint64_t t = runner_.Ticks();
    return static_cast<uint32_t>(start_ + (t > start_tick_ ? t - start_tick_ : 0));
  }
  int64_t Usec() const { return started_ ? (runner_.NowNs() - start_ns_) / 1000 : 0; }

 private:
  const VirtualRunner& runner_;
  bool started_ = false;
  uint32_t start_ = 0;
  uint64_t start_tick_ = 0;
  int64_t start_ns_ = 0;
};

// The runner's ports with every byte shown to the options' tap.
class TapPorts final : public MpuPorts {
 public:
  TapPorts(VirtualRunner& runner, const PlayClock& clock, const RenderOptions& options)
      : runner_(runner), clock_(clock), options_(options) {
    SetStatusCell(runner.StatusCell());
  }
  uint8_t ReadStatus() override { return runner_.ReadStatus(); }
  uint8_t ReadData() override {
    uint8_t b = runner_.ReadData();
    options_.tap(RenderOptions::PortByte::Read, b, clock_.SongTick());
    return b;
  }
  void WriteData(uint8_t b) override {
    options_.tap(RenderOptions::PortByte::Data, b, clock_.SongTick());
    runner_.WriteData(b);
  }
  void WriteCommand(uint8_t b) override {
    options_.tap(RenderOptions::PortByte::Command, b, clock_.SongTick());
    runner_.WriteCommand(b);
  }
  InterruptHandler SetVector(InterruptHandler h) override { return runner_.SetVector(h); }
  void SetLineMasked(bool masked) override { runner_.SetLineMasked(masked); }
  void IrqLock() override { runner_.IrqLock(); }
  void IrqUnlock() override { runner_.IrqUnlock(); }
  void SetReplyPort(uint8_t port) override { runner_.SetReplyPort(port); }

 private:
  VirtualRunner& runner_;
  const PlayClock& clock_;
  const RenderOptions& options_;
};

// MIDI Out straight into the result as it leaves the interface.
class ResultSink final : public MpuMidiOut {
 public:
  ResultSink(const PlayClock& clock, RenderResult& result) : clock_(clock), result_(result) {}
  void MidiOut(const uint8_t* bytes, int n, int port) override {
    if (n <= 0) return;
    result_.messages.push_back({clock_.SongTick(), clock_.Usec(), static_cast<uint32_t>(result_.bytes.size()),
                                static_cast<uint32_t>(n), static_cast<uint8_t>(port)});
    for (int i = 0; i < n; ++i) result_.bytes.push_back(bytes[i]);  // mostly 1-3 bytes
  }

 private:
  const PlayClock& clock_;
  RenderResult& result_;
};

// Time that passes at once when waited for: the locate delay after the song
// position costs no real time in a virtual-time run. Installed for the run.
class NoWaitClock final : public Clock {
 public:
  NoWaitClock() : base_(CurrentClock()) { InstallClock(this); }
  ~NoWaitClock() override { InstallClock(&base_ == &SystemClock() ? nullptr : &base_); }
  NoWaitClock(const NoWaitClock&) = delete;
  NoWaitClock& operator=(const NoWaitClock&) = delete;
  uint64_t MonotonicNs() override { return base_.MonotonicNs() + skipped_ns_; }
  int64_t RealtimeSeconds() override { return base_.RealtimeSeconds(); }
  void SleepUntilNs(uint64_t deadline_ns) override {
    uint64_t t = MonotonicNs();
    if (deadline_ns > t) skipped_ns_ += deadline_ns - t;
  }

 private:
  Clock& base_;
  uint64_t skipped_ns_ = 0;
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
  PlayClock clock(runner);
  ResultSink sink(clock, *result);
  runner.SetMidiOut(&sink);
  TapPorts tap(runner, clock, options);
  SetMpuPorts(options.tap ? static_cast<MpuPorts*>(&tap) : &runner);
  MpuInstall(RENDER_IRQ, RENDER_PORT);
  MpuReceivers receivers;
  SetPlaybackReceivers(receivers);
  SetMpuReceivers(receivers);
  MpuDetect();
  NoWaitClock no_wait;

  // The interface as start-up leaves it, then the song's relative tempo.
  MpuCommand(mpucmd::TIMEBASE_120);  // timebase 120
  MpuSendFixedSetup();
  ClearTempoCache();
  ClearMetronomeCache();
  SelectTempoOffset(tempo_offsets.current % 3, false);

  // As F4 after Now was moved to the start: the chase is due, the song
  // position may round the start down to a MIDI beat.
  now = options.from;
  chase_needed = true;
  playing = true;
  MpuInput().ClearAllEnd();
  const uint32_t start = StartInternalPlay(false);
  clock.StartPlay(start);
  result->from = start;

  uint64_t limit = uint64_t{song_end} * 2 + RENDER_SLACK_TICKS;
  if (options.thru != RENDER_NO_END) limit = options.thru >= start ? options.thru - start : 0;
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
  while (!MpuAllEnd() && ticks < limit) {
    take_banks();
    runner.AdvanceTicks(1);
    ++ticks;
  }
  take_banks();
  result->all_end = MpuAllEnd();
  result->end_tick = static_cast<uint32_t>(start + ticks);
  StopInterfacePlay();
  runner.SetMidiOut(nullptr);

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
      PutVarLen(e.bytes, m.length - 1);
      e.bytes.insert(e.bytes.end(), data + 1, data + m.length);
      events.push_back(std::move(e));
    } else if (status >= 0x80 && status < 0xF0) {
      events.push_back({tick, 1, {data, data + m.length}});
    }
  }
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
  PutVarLen(track, end - from > last ? end - from - last : 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  Put32(file, 6);
  Put16(file, 0);  // format 0
  Put16(file, 1);  // one track
  Put16(file, TICKS_PER_QUARTER);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace quav
