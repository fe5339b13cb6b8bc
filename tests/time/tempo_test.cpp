/*
 * Checks the tempo map and the clock built on it: ticks to SMPTE frames and back, the drop-frame
 * labels, edits, and the tempo and offset commands sent to the interface. A tick lasts 500000 /
 * tempo microseconds, and each entry stores the frame count at its start, so an edit or a new
 * frame rate must bring the counts of later entries up to date. Two tests compare those counts
 * with a separate floating-point sum to catch rounding that builds up along the map. Tests start
 * with tempo 100 at 30 frames a second.
 */
#include "time_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "time/tempo_fill.h"

namespace quav::test {
namespace {

using TempoTest = TimeTest;

// TempoEntry is packed: its fields are read by value, never bound to a
// reference (the assertion macros take references).
template <typename T>
T Copy(T v) {
  return v;
}

TEST_F(TempoTest, DefaultTempoAtThirtyFrames) {
  EXPECT_DOUBLE_EQ(Copy(TempoEntries()[0].usec_per_tick), 5000.0);
  // 480 ticks of 5000 microseconds are 2.4 seconds, or 72 frames at 30 a second, shown below as 2
  // seconds and 12 frames.
  EXPECT_EQ(TickToFrames(480), 72u);
  EXPECT_EQ(FramesToTick(72), 480u);
  ASSERT_TRUE(SetTimeFormat(TIME_SMPTE30));
  EXPECT_STREQ(FormatTime(480), " 00:00:02:12");
  EXPECT_STREQ(FormatTime(720000), " 01:00:00:00");  // one hour at tempo 100
  MusicalTime m{};
  // The typed text is read as SMPTE time but comes back as musical time: frame 72 is tick 480,
  // which is measure 2, beat 1.
  EXPECT_TRUE(ParseTime("0:0:2:12", &m));
  EXPECT_EQ(m.measure, 2);
  EXPECT_EQ(m.beat, 1);
  EXPECT_EQ(m.tick, 0);
}

TEST_F(TempoTest, AtTempo120ATickIsShorterThanAFrame) {
  ASSERT_TRUE(SetTempoAt(0, 120, false));
  EXPECT_NEAR(Copy(TempoEntries()[0].usec_per_tick), 4166.67, 0.01);
  for (uint32_t t = 0; t <= 7; ++t) EXPECT_EQ(TickToFrames(t), 0u) << t;
  // Eight ticks at tempo 120 last exactly 1/30 second. The tick sits right on the frame boundary,
  // so rounding must not leave it in frame 0.
  EXPECT_EQ(TickToFrames(8), 1u);
}

struct RateCase {
  int format;
  uint32_t frames_at_480, frames_at_960;
  const char* shown;
};

// At 2.4 seconds the four rates give 57.6, 60, 71.93 and 72 frames, and the fraction is dropped. A
// semicolon before the frames marks drop-frame time.
TEST_F(TempoTest, EachTimeFormatSetsItsFrameRate) {
  const RateCase cases[] = {
      {TIME_SMPTE24, 57, 115, " 00:00:02:09"},
      {TIME_SMPTE25, 60, 120, " 00:00:02:10"},
      {TIME_SMPTE29, 71, 143, " 00:00:02;11"},
      {TIME_SMPTE30, 72, 144, " 00:00:02:12"},
  };
  ASSERT_TRUE(InsertTempoChange(960, 120, false));
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_TRUE(SetTimeFormat(c.format));
    EXPECT_EQ(TickToFrames(480), c.frames_at_480);
    EXPECT_STREQ(FormatTime(480), c.shown);
    // The stored frame count of the later entry follows the new rate.
    EXPECT_EQ(Copy(TempoEntries()[1].frames), c.frames_at_960);
  }
}

// The change at tick 1000 comes 5 seconds in, frame 150 at 30 a second, so the 400 frames cover
// both sides of it at each rate. Checking the tick before as well proves that FramesToTick returns
// the earliest tick that qualifies.
TEST_F(TempoTest, TypedFramesShowAgainAsTyped) {
  const int rates[] = {24, 25, 29, 30};
  const int tempos[] = {TEMPO_MIN, 61, 100, 120, 173, TEMPO_MAX};
  for (int rate : rates) {
    for (int tempo : tempos) {
      SCOPED_TRACE(std::to_string(rate) + " fps, tempo " + std::to_string(tempo));
      ASSERT_TRUE(SetFrameRate(rate));
      ASSERT_TRUE(CreateTempoMap(100, false));
      ASSERT_TRUE(InsertTempoChange(1000, tempo, false));
      for (uint32_t f = 0; f < 400; ++f) {
        uint32_t t = FramesToTick(f);
        // The first tick shown as frame f, or the first one after it when a
        // tick lasts longer than a frame.
        ASSERT_GE(TickToFrames(t), f) << f;
        if (t > 0) {
          ASSERT_LT(TickToFrames(t - 1), f) << f;
        }
      }
    }
  }
}

TEST_F(TempoTest, OnlyKnownFrameRatesAreAccepted) {
  EXPECT_FALSE(SetFrameRate(31));
  EXPECT_FALSE(SetFrameRate(0));
  // A refused rate leaves the one in force.
  EXPECT_EQ(CurrentFrameRate().rate, 30);
}

struct SmpteCase {
  int rate;
  uint32_t frames;
  SmpteTime label;
};

// A drop-frame minute has 1798 frames, except each tenth with 1800, so ten minutes hold 17982 and
// an hour 107892. Hence minute 2 begins at 1800 + 1798 = 3598, labelled with frame 2. Each row is
// also joined back to its frame number.
TEST_F(TempoTest, SplitAndJoinFrames) {
  const SmpteCase cases[] = {
      {30, 0, {0, 0, 0, 0}},          {30, 1799, {0, 0, 59, 29}},
      {30, 1800, {0, 1, 0, 0}},       {30, 108000 + 1830, {1, 1, 1, 0}},
      {25, 90000, {1, 0, 0, 0}},      {25, 1524, {0, 1, 0, 24}},
      {24, 86400 + 23, {1, 0, 0, 23}},
      // 29.97 drop-frame: two labels skipped at each minute but every tenth.
      {29, 1799, {0, 0, 59, 29}},     {29, 1800, {0, 1, 0, 2}},
      {29, 3597, {0, 1, 59, 29}},     {29, 3598, {0, 2, 0, 2}},
      {29, 17981, {0, 9, 59, 29}},    {29, 17982, {0, 10, 0, 0}},
      {29, 17982 + 1800, {0, 11, 0, 2}}, {29, 107892, {1, 0, 0, 0}},
  };
  for (const SmpteCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " fps, frame " + std::to_string(c.frames));
    ASSERT_TRUE(SetFrameRate(c.rate));
    SmpteTime s = SplitFrames(c.frames);
    EXPECT_EQ(s.hours, c.label.hours);
    EXPECT_EQ(s.minutes, c.label.minutes);
    EXPECT_EQ(s.seconds, c.label.seconds);
    EXPECT_EQ(s.frames, c.label.frames);
    EXPECT_EQ(JoinFrames(s.hours, s.minutes, s.seconds, s.frames), c.frames);
  }
}

TEST_F(TempoTest, DropFrameClockKeepsPaceWithRealTime) {
  ASSERT_TRUE(SetTimeFormat(TIME_SMPTE29));
  EXPECT_STREQ(FormatTime(720000), " 01:00:00;00");  // one hour at tempo 100
  // A label that drop-frame skips names the frame after it.
  EXPECT_EQ(JoinFrames(0, 1, 0, 0), 1800u);
  EXPECT_EQ(JoinFrames(0, 1, 0, 1), 1800u);
  MusicalTime m{};
  ParseTime("1:0:0:0", &m);
  // Frame 107892 begins at 3599.9964 seconds, between ticks 719999 and 720000, so the later tick
  // is the first inside it.
  EXPECT_EQ(MusicalToTick(m.measure, m.beat, m.tick), 720000u);
  ParseTime("0:0:0:1", &m);
  EXPECT_STREQ(FormatTime(MusicalToTick(m.measure, m.beat, m.tick)), " 00:00:00;01");
}

TEST_F(TempoTest, ChangesSplitTheFrameCount) {
  ASSERT_TRUE(InsertTempoChange(960, 120, false));
  ASSERT_EQ(tempo_map.count, 2);
  EXPECT_EQ(Copy(TempoEntries()[1].frames), 144u);
  EXPECT_EQ(TempoAt(959), 100);
  EXPECT_EQ(TempoAt(960), 120);
  // The first 960 ticks take 144 frames and the next 480, at tempo 120, last 2 seconds or 60
  // frames more.
  EXPECT_EQ(TickToFrames(1440), 204u);
  EXPECT_EQ(FramesToTick(204), 1440u);
  EXPECT_EQ(TempoIndexAtFrames(143), 0);
  EXPECT_EQ(TempoIndexAtFrames(144), 1);
  // A change before it moves its frame count.
  ASSERT_TRUE(InsertTempoChange(480, 200, false));
  // At tempo 200 the second 480 ticks last 1.2 seconds, 36 frames instead of 72, so the entry at
  // 960 moves earlier. Deleting that change must bring it back to 144.
  EXPECT_EQ(Copy(TempoEntries()[2].frames), 72u + 36u);
  ASSERT_TRUE(DeleteTempoEntry(1));
  EXPECT_EQ(Copy(TempoEntries()[1].frames), 144u);
}

struct RampCase {
  int rate;
  int first_tempo, last_tempo;
  uint32_t step;  // ticks between changes
};

// Frames since the song start at tick t of the map, worked out afresh from
// the tempos alone (microseconds per tick = 500000 / tempo).
long double ElapsedFrames(uint32_t t) {
  long double usec = 0;
  for (int k = 0; k < tempo_map.count; ++k) {
    const TempoEntry e = TempoEntries()[k];
    if (e.start >= t) break;
    // An entry lasts until the next one starts or until t, whichever comes first; the last entry
    // has no end of its own.
    const uint32_t end = k + 1 < tempo_map.count ? std::min(t, Copy(TempoEntries()[k + 1].start)) : t;
    usec += static_cast<long double>(end - e.start) * 500000.0L / e.tempo;
  }
  // A drop-frame frame lasts 1001/30 milliseconds, slightly longer than 1/30 second.
  const long double usec_per_frame =
      CurrentFrameRate().drop_frame ? 1001000.0L / 30 : 1000000.0L / CurrentFrameRate().fps;
  return usec / usec_per_frame;
}

// The stored frame counts must not be summed from rounded spans. In the first row, 480 ticks at
// tempo 101 last 71.29 frames; losing such a fraction at each of a hundred changes would put the
// clock many frames behind.
TEST_F(TempoTest, ManyChangesKeepTheClockWithinAFrame) {
  const RampCase cases[] = {
      {30, 100, 200, 480},  // 101 entries, each span a fraction of a frame off the grid
      {30, 240, 40, 97},
      {25, 60, 180, 480},
      {24, 60, 200, 7},  // changes closer together than a frame
      {29, 120, 40, 1000},
  };
  for (const RampCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " fps, " + std::to_string(c.first_tempo) + " to " +
                 std::to_string(c.last_tempo) + " every " + std::to_string(c.step));
    ASSERT_TRUE(SetFrameRate(c.rate));
    ASSERT_TRUE(CreateTempoMap(c.first_tempo, false));
    const int dir = c.last_tempo > c.first_tempo ? 1 : -1;
    uint32_t at = 0;
    // Adding dir to the end condition includes the last tempo whether the ramp rises or falls.
    for (int g = c.first_tempo + dir; g != c.last_tempo + dir; g += dir) {
      at += c.step;
      ASSERT_TRUE(InsertTempoChange(at, g, false));
    }
    std::vector<uint32_t> probes;
    for (int k = 0; k < tempo_map.count; ++k) {
      probes.push_back(Copy(TempoEntries()[k].start));
      probes.push_back(TempoEntries()[k].start + c.step / 2);
    }
    // Points far beyond the last change show whether a small error in that entry grows with
    // distance.
    for (uint32_t past : {1u, 4800u, 480000u, 48000000u}) probes.push_back(at + past);
    for (uint32_t t : probes) {
      // Whole frames elapsed: never ahead of the clock, never a frame behind.
      const long double late = ElapsedFrames(t) - TickToFrames(t);
      // The small negative margin allows for rounding in the floating-point sum; a count that is
      // truly ahead misses by much more.
      ASSERT_GT(late, -1e-4L) << "tick " << t;
      ASSERT_LT(late, 1.0L) << "tick " << t;
    }
    for (int k = 0; k < tempo_map.count; ++k) {
      const TempoEntry& e = TempoEntries()[k];
      ASSERT_EQ(Copy(e.frames), TickToFrames(e.start)) << "entry " << k;
    }
    // Every frame over the ramp and past it shows again as typed (a tick is
    // shorter than a frame at these tempos).
    const uint32_t last = TickToFrames(at + 4800);
    for (uint32_t f = 0; f <= last; ++f) ASSERT_EQ(TickToFrames(FramesToTick(f)), f) << f;
  }
}

TEST_F(TempoTest, EditsInsideTheMapKeepTheClockWithinAFrame) {
  // The times of the entries before an edit are kept; each edit must still
  // give every later entry and tick the time of the map as it now is.
  ASSERT_TRUE(CreateTempoMap(100, false));
  for (uint32_t k = 1; k <= 40; ++k) ASSERT_TRUE(InsertTempoChange(k * 480, static_cast<int>(60 + k * 3), false));
  // Compares each stored count with a fresh conversion, then tests the clock at the start and 241
  // ticks on. That second point can lie in the next entry: from 4800 it reaches 5041, past the
  // change inserted at 4900.
  const auto check = [](const char* edit) {
    SCOPED_TRACE(edit);
    for (int k = 0; k < tempo_map.count; ++k) {
      const uint32_t start = Copy(TempoEntries()[k].start);
      ASSERT_EQ(Copy(TempoEntries()[k].frames), TickToFrames(start)) << "entry " << k;
      for (uint32_t t : {start, start + 241}) {
        const long double late = ElapsedFrames(t) - TickToFrames(t);
        ASSERT_GT(late, -1e-4L) << "tick " << t;
        ASSERT_LT(late, 1.0L) << "tick " << t;
      }
    }
  };
  ASSERT_TRUE(InsertTempoChange(10 * 480 + 100, 240, false));
  check("a change inserted");
  // Tempo 8 stretches these 480 ticks from 2 seconds to 30, so every later entry moves by 840
  // frames.
  ASSERT_TRUE(SetTempoAt(20 * 480, 8, false));
  check("a tempo changed");
  ASSERT_TRUE(DeleteTempoEntry(5));
  check("an entry deleted");
  // 150 tempo steps over 2393 ticks put the changes about 16 ticks apart.
  ASSERT_TRUE(TempoFill(200, 50, 25 * 480 + 7, 30 * 480));
  check("a fill");
  ASSERT_TRUE(SetFrameRate(25));
  check("another frame rate");
}

// Two entries may not share a start: the second insertion overwrites the tempo. Inserting at tick
// 0 likewise changes the first entry.
TEST_F(TempoTest, ChangeAtAnExistingStartIsReused) {
  ASSERT_TRUE(InsertTempoChange(960, 120, false));
  ASSERT_TRUE(InsertTempoChange(960, 90, false));
  ASSERT_TRUE(InsertTempoChange(0, 60, false));
  EXPECT_EQ(tempo_map.count, 2);
  EXPECT_EQ(TempoAt(0), 60);
  EXPECT_EQ(TempoAt(960), 90);
}

TEST_F(TempoTest, TempoLimits) {
  struct {
    int tempo;
    bool ok;
  } cases[] = {{7, false}, {8, true}, {250, true}, {251, false}, {-5, false}};
  for (auto c : cases) {
    EXPECT_EQ(SetTempoAt(0, c.tempo, false), c.ok) << c.tempo;
    EXPECT_EQ(InsertTempoChange(4800, c.tempo, false), c.ok) << c.tempo;
  }
  // 250 was the last value accepted. The insertions at 4800 reused one entry, so the count below
  // is 2, and the refused creation keeps the map.
  EXPECT_EQ(TempoAt(0), 250);
  EXPECT_FALSE(CreateTempoMap(300, true));
  EXPECT_EQ(tempo_map.count, 2);
}

TEST_F(TempoTest, TempoIsSentOnlyWhenItDiffers) {
  ASSERT_TRUE(InsertTempoChange(960, 120, true));
  std::vector<SentCommand> expected = {{0xE0, {120}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(status_refreshes, std::vector<uint8_t>{STATUS_TEMPO});
  sent.clear();
  // Tick 2000 lies behind the change at 960, so its tempo was the last one sent.
  SendTempo(2000);  // still 120
  EXPECT_TRUE(sent.empty());
  SendTempo(0);
  expected = {{0xE0, {100}}};
  EXPECT_EQ(sent, expected);
  sent.clear();
  // With the cache forgotten, even an unchanged tempo goes out again.
  ClearTempoCache();
  SendTempo(0);
  EXPECT_EQ(sent, expected);
}

TEST_F(TempoTest, DeletingTheOnlyEntryIsAnInternalError) {
  EXPECT_FALSE(DeleteTempoEntry(0));
  EXPECT_FALSE(DeleteTempoEntry(-1));
  EXPECT_EQ(internal_errors.size(), 2u);
  EXPECT_EQ(tempo_map.count, 1);
}

TEST_F(TempoTest, LoadedDamagedEntriesAreBroughtIntoRange) {
  ASSERT_TRUE(InsertTempoChange(960, 120, false));
  auto* e = static_cast<TempoEntry*>(HandlePtr(tempo_map.handle));
  e[0].start = 5;
  e[0].frames = 99;
  e[0].tempo = 0;
  e[0].usec_per_tick = 0.0;
  // A negative tick length would run the clock backwards; it is worked out again from the entry's
  // tempo of 120.
  e[1].usec_per_tick = -1.0;
  RecomputeTempoFrames(0);
  e = static_cast<TempoEntry*>(HandlePtr(tempo_map.handle));
  EXPECT_EQ(Copy(e[0].start), 0u);
  EXPECT_EQ(Copy(e[0].frames), 0u);
  EXPECT_EQ(Copy(e[0].tempo), TEMPO_MIN);
  EXPECT_DOUBLE_EQ(Copy(e[1].usec_per_tick), 60000000.0 / (120.0 * 120));
  // At the repaired tempo of 8, 960 ticks last 60 seconds, or 1800 frames, and convert back
  // exactly.
  EXPECT_EQ(FramesToTick(TickToFrames(960)), 960u);
}

TEST_F(TempoTest, HugeTimesSaturate) {
  ASSERT_TRUE(SetTempoAt(0, TEMPO_MIN, false));
  // At tempo 8 a tick spans almost two frames, so the largest tick would need about twice what 32
  // bits hold. The result must stop at the maximum, not wrap to a small number.
  EXPECT_EQ(TickToFrames(UINT32_MAX), UINT32_MAX);
  EXPECT_EQ(JoinFrames(UINT32_MAX, 0, 0, 0), UINT32_MAX);
  ASSERT_TRUE(SetTempoAt(0, TEMPO_MAX, false));
  EXPECT_EQ(FramesToTick(UINT32_MAX), UINT32_MAX);
}

TEST_F(TempoTest, TempoOffsets) {
  EXPECT_EQ(tempo_offsets.value[0], 32);
  EXPECT_EQ(tempo_offsets.value[1], 64);
  EXPECT_EQ(tempo_offsets.value[2], 128);
  EXPECT_EQ(tempo_offsets.current, 1);

  ASSERT_TRUE(SelectTempoOffset(2, true));
  std::vector<SentCommand> expected = {{0xE1, {128}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(status_refreshes, std::vector<uint8_t>{STATUS_TEMPO});
  EXPECT_EQ(tempo_offsets.current, 2);
  ASSERT_TRUE(SelectTempoOffset(0, false));
  // Without the flag the selection changes but the status line is not refreshed again.
  EXPECT_EQ(status_refreshes.size(), 1u);
  // There are three offsets, so index 3 is refused and the selection stays at 0.
  EXPECT_FALSE(SelectTempoOffset(3, true));
  EXPECT_EQ(tempo_offsets.current, 0);

  tempo_offsets.value[1] = 99;
  ResetTempoOffsets();
  EXPECT_EQ(tempo_offsets.value[1], 64);
  EXPECT_EQ(tempo_offsets.current, 1);
}

// Values are in 64ths and are cut, not rounded, to two decimals: 1 / 64 = 0.0156 shows as 0.01 and
// 255 / 64 = 3.984 as 3.98.
TEST_F(TempoTest, TempoOffsetFormats) {
  const std::pair<int, const char*> cases[] = {{0, "0.00"},  {1, "0.01"},   {32, "0.50"},
                                                {64, "1.00"}, {96, "1.50"},  {128, "2.00"},
                                                {255, "3.98"}};
  for (auto [v, text] : cases) EXPECT_STREQ(FormatTempoOffset(v), text) << v;
}

TEST_F(TempoTest, CreateSendsTheTempo) {
  ASSERT_TRUE(CreateTempoMap(140, true));
  std::vector<SentCommand> expected = {{0xE0, {140}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(tempo_map.count, 1);
  sent.clear();
  // Without the send flag the map is still replaced, but the interface hears nothing.
  ASSERT_TRUE(CreateTempoMap(100, false));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(TempoAt(0), 100);
}

}  // namespace
}  // namespace quav::test
