/*
 * Checks the meter map: ticks to measure, beat and tick and back, steps by beat and measure, the
 * parser for typed times, and edits that move later changes. Tests start from a single 4/4 entry
 * with 120 ticks to a beat. What the code sends to the interface, which status fields it refreshes
 * and which internal errors it raises pile up in shared lists, so a test clears a list before the
 * call it wants to observe. Refused edits must leave both the map and the list of sent commands
 * untouched.
 */
#include <cstring>

#include "time_fixture.h"

namespace quav::test {
namespace {

using MeterTest = TimeTest;

// 4/4 with a change to 3/4 at measure 5 (tick 1920, 360 ticks per measure).
class FourFourThenThreeFour : public TimeTest {
 protected:
  void SetUp() override {
    TimeTest::SetUp();
    // Denominators are given as powers of two, so 3, 2 means 3/4. Measure 5 follows four measures
    // of 480 ticks, hence tick 1920.
    ASSERT_TRUE(InsertMeterChange(5, 3, 2));
    // The insertion may itself send commands and refresh the status line; the tests should see
    // only their own effects.
    sent.clear();
    status_refreshes.clear();
  }
};

// Measures and beats count from 1, ticks within a beat from 0.
struct MbtCase {
  uint32_t tick;
  uint16_t measure, beat, tick_in_beat;
};

// Tick 2100 is 180 past the change at 1920: one beat of 120 and 60 ticks more, so 5:02:060. Every
// row is converted back as well, which pins the two directions to each other.
TEST_F(FourFourThenThreeFour, TicksAndMusicalTimeConvertBothWays) {
  ASSERT_EQ(meter_map.count, 2);
  EXPECT_EQ(MeterEntries()[1].start, 1920u);
  EXPECT_EQ(MeterEntries()[1].ticks_per_measure, 360);
  const MbtCase cases[] = {
      {0, 1, 1, 0},    {119, 1, 1, 119}, {480, 2, 1, 0},   {1919, 4, 4, 119},
      {1920, 5, 1, 0}, {2100, 5, 2, 60}, {2280, 6, 1, 0},  {2340, 6, 1, 60},
  };
  for (const MbtCase& c : cases) {
    SCOPED_TRACE(c.tick);
    MusicalTime m = TickToMusical(c.tick);
    EXPECT_EQ(m.measure, c.measure);
    EXPECT_EQ(m.beat, c.beat);
    EXPECT_EQ(m.tick, c.tick_in_beat);
    EXPECT_EQ(MusicalToTick(c.measure, c.beat, c.tick_in_beat), c.tick);
  }
  // A change rules from its own start tick on: 1919 is still the last tick of 4/4.
  EXPECT_EQ(NumeratorAt(1919), 4);
  EXPECT_EQ(NumeratorAt(1920), 3);
  EXPECT_EQ(TicksPerMeasureAt(5000), 360u);
}

// The measure is padded with blanks to five places, the beat with zeros to two and the tick to
// three; with two colons that makes twelve.
TEST_F(FourFourThenThreeFour, FormatTimeIsTwelveCharacters) {
  EXPECT_STREQ(FormatTime(0), "    1:01:000");
  EXPECT_STREQ(FormatTime(2100), "    5:02:060");
}

TEST_F(FourFourThenThreeFour, BeatsAndTicksPastTheMeasureSpill) {
  EXPECT_EQ(MusicalToTick(1, 5, 0), 480u);     // beat 5 of a 4/4 measure
  // The overflow is plain addition in the length of the measure named: 1920 + 3 * 120 = 2280,
  // which is 6:01:000.
  EXPECT_EQ(MusicalToTick(5, 4, 0), 2280u);    // beat 4 of a 3/4 measure
  EXPECT_EQ(MusicalToTick(1, 1, 500), 500u);
  EXPECT_EQ(MusicalToTick(0, 0, 0), 0u);       // measure 0 and beat 0 count as 1
}

using Step = uint32_t (*)(uint32_t);
// The name serves as the failure message, since a function pointer would tell the reader nothing.
struct StepCase {
  const char* name;
  Step step;
  uint32_t in, out;
};

// The rows cluster around the change at 1920, where the beat or measure stepped into belongs to
// another meter than the one left. MeasureStartBack gives the start of the current measure, but
// from a measure start it goes back one whole measure, and tick 0 stays at 0. NextBeat at 2200 is
// in beat 3 of 3/4, so it lands on the next measure at 2280.
TEST_F(FourFourThenThreeFour, NavigationSteps) {
  const StepCase cases[] = {
      {"PreviousBeat at 1:01:000", PreviousBeat, 0, 0},
      {"PreviousBeat at 3:01:000", PreviousBeat, 960, 840},      // 2:04:000
      {"PreviousBeat at 5:01:000", PreviousBeat, 1920, 1800},    // 4:04:000 of 4/4
      {"PreviousBeat at 6:01:000", PreviousBeat, 2280, 2160},    // 5:03:000 of 3/4
      {"PreviousBeat inside a beat", PreviousBeat, 2100, 2040},
      {"PreviousBeat at beat 2", PreviousBeat, 2040, 1920},
      {"MeasureStart", MeasureStart, 2100, 1920},
      {"MeasureEnd", MeasureEnd, 2100, 2279},
      {"MeasureEnd 4/4", MeasureEnd, 0, 479},
      {"NextMeasureStart", NextMeasureStart, 2100, 2280},
      {"NextMeasureStart across the change", NextMeasureStart, 1500, 1920},
      {"MeasureStartBack inside", MeasureStartBack, 2100, 1920},
      {"MeasureStartBack at a measure start", MeasureStartBack, 1920, 1440},
      {"MeasureStartBack at the song start", MeasureStartBack, 0, 0},
      {"NextBeat", NextBeat, 2100, 2160},
      {"NextBeat spills into the next measure", NextBeat, 2200, 2280},
  };
  for (const StepCase& c : cases) EXPECT_EQ(c.step(c.in), c.out) << c.name;
}

struct ParseCase {
  const char* text;
  uint16_t measure, beat, tick;
};

// Text that cannot be read is no error: parsing stops there and the remaining fields take 1, 1 and
// 0. In 7::9 the empty beat ends the reading, so the 9 is ignored. Numbers too large for 16 bits
// stop at 65535, and a fourth field is dropped.
TEST_F(MeterTest, MusicalTimeParser) {
  const ParseCase cases[] = {
      {"12", 12, 1, 0},       {"3.2.15", 3, 2, 15},  {"", 1, 1, 0},        {"x", 1, 1, 0},
      {" 4:3", 4, 3, 0},      {"5 2 7", 5, 2, 7},    {"7::9", 7, 1, 0},    {"2:3:4:5", 2, 3, 4},
      {"99999", 65535, 1, 0}, {"1:1:99999999999", 1, 1, 65535},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Zeros go in so that the defaults of 1 must come from the parser.
    MusicalTime m{0, 0, 0};
    EXPECT_TRUE(ParseTime(c.text, &m));
    EXPECT_EQ(m.measure, c.measure);
    EXPECT_EQ(m.beat, c.beat);
    EXPECT_EQ(m.tick, c.tick);
  }
}

struct MeterCase {
  int numerator, denominator_log2;
  uint8_t metronome_beats, metronome_clocks;
  uint32_t ticks_per_beat, ticks_per_measure;
};

// A whole note is 480 ticks or 96 metronome clocks, and each step of the denominator's power
// halves both. For 7/8 that gives 480 / 8 = 60 ticks and 96 / 8 = 12 clocks per beat, and 7 * 60 =
// 420 ticks per measure.
TEST_F(MeterTest, MeterLengthsAndMetronomeBytes) {
  const MeterCase cases[] = {
      {7, 3, 7, 12, 60, 420},  {4, 2, 4, 24, 120, 480}, {3, 2, 3, 24, 120, 360},
      {2, 1, 2, 48, 240, 480}, {3, 5, 3, 3, 15, 45},    {5, 0, 5, 96, 480, 2400},
      {99, 0, 99, 96, 480, 47520},
  };
  for (const MeterCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(1 << c.denominator_log2));
    sent.clear();
    // With the cache emptied, both commands are due whatever the row before sent; 4/4 and 3/4
    // share the clock value 24.
    ClearMetronomeCache();
    ASSERT_TRUE(SetMeterAt(0, c.numerator, c.denominator_log2, true));
    std::vector<SentCommand> expected = {{0xE6, {c.metronome_beats}},
                                         {0xE4, {c.metronome_clocks}}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(TicksPerBeatAt(0), c.ticks_per_beat);
    EXPECT_EQ(TicksPerMeasureAt(0), c.ticks_per_measure);
    EXPECT_EQ(TickToMusical(c.ticks_per_measure).measure, 2);
    EXPECT_EQ(TickToMusical(c.ticks_per_beat).beat, 2);
  }
}

// The entry's twelve bytes are compared directly, low byte first. A beat of 480 ticks is 0x01E0,
// too large for one byte, so its high byte must be kept too.
TEST_F(MeterTest, WholeNoteBeatKeepsTheStoredLayout) {
  ASSERT_TRUE(SetMeterAt(0, 3, 0, false));
  uint8_t bytes[12];
  std::memcpy(bytes, MeterEntries(), sizeof bytes);
  const uint8_t expected[12] = {0, 0, 0, 0, 1, 0, 3, 0, 0xE0, 0x01, 0xA0, 0x05};  // 480, 1440
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

// Numerators run from 1 to 99, the denominator's power from 0 to 5 and measures from 1. The values
// here lie just outside.
TEST_F(MeterTest, OutOfRangeMetersAreRefused) {
  EXPECT_FALSE(SetMeterAt(0, 0, 2, true));
  EXPECT_FALSE(SetMeterAt(0, 100, 2, true));
  EXPECT_FALSE(SetMeterAt(0, 4, 6, true));
  EXPECT_FALSE(InsertMeterChange(0, 3, 2));
  EXPECT_FALSE(InsertMeterChange(3, 0, 2));
  EXPECT_EQ(meter_map.count, 1);
  EXPECT_EQ(NumeratorAt(0), 4);
  EXPECT_TRUE(sent.empty());
}

TEST_F(MeterTest, CreateSendsTimebaseThenMeterAndSelectsMusicalTime) {
  // Another time format is chosen first, so that the return to musical time can be seen.
  SetTimeFormat(TIME_SMPTE25);
  sent.clear();
  ASSERT_TRUE(CreateMeterMap(6, 3, true));
  std::vector<SentCommand> expected = {{0xC5, {}}, {0xE6, {6}}, {0xE4, {12}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(CurrentTimeFormat(), TIME_MBT);
  EXPECT_EQ(meter_map.count, 1);
  EXPECT_EQ(MeterEntries()[0].measure, 1);
}

TEST_F(MeterTest, MetronomeIsSentOnlyWhenTheMeterDiffers) {
  ASSERT_TRUE(InsertMeterChange(3, 7, 3));  // sends 7/8
  sent.clear();
  status_refreshes.clear();
  // Measure 3 starts at tick 960, so 1000 is inside the 7/8 stretch already sent.
  SendMetronomeMeter(1000);  // still 7/8: nothing
  EXPECT_TRUE(sent.empty());
  SendMetronomeMeter(0);  // 4/4
  std::vector<SentCommand> expected = {{0xE6, {4}}, {0xE4, {24}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(status_refreshes, std::vector<uint8_t>{STATUS_METER});
  sent.clear();
  SendMetronomeMeter(479);
  EXPECT_TRUE(sent.empty());
  ClearMetronomeCache();  // the interface was reset
  SendMetronomeMeter(479);
  EXPECT_EQ(sent, expected);
}

TEST_F(MeterTest, ChangeAtMeasureOneReplacesTheFirstEntry) {
  ASSERT_TRUE(InsertMeterChange(1, 3, 2));
  EXPECT_EQ(meter_map.count, 1);
  EXPECT_EQ(NumeratorAt(0), 3);
  EXPECT_EQ(TicksPerMeasureAt(0), 360u);
}

// 200 measures of 480 ticks are 96000, more than 16 bits hold, so a start computed in 16-bit
// arithmetic would wrap.
TEST_F(MeterTest, StartsUseFullWidthProducts) {
  ASSERT_TRUE(InsertMeterChange(201, 3, 2));
  EXPECT_EQ(MeterEntries()[1].start, 96000u);
  ASSERT_TRUE(SetMeterAt(0, 99, 0, false));  // 47520 ticks per measure
  EXPECT_EQ(MeterEntries()[1].start, 200u * 47520u);
  EXPECT_EQ(TickToMusical(200u * 47520u + 360u).measure, 202);
}

TEST_F(MeterTest, InsertAndSetRecomputeLaterStarts) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(InsertMeterChange(3, 7, 3));
  ASSERT_EQ(meter_map.count, 3);
  EXPECT_EQ(MeterEntries()[1].measure, 3);
  // Two 4/4 measures, then two of 7/8: 960 + 840 = 1800. Shortening the first meter to 2/4 below
  // must shift both later starts, the second to 480 + 840 = 1320.
  EXPECT_EQ(MeterEntries()[2].start, 2 * 480u + 2 * 420u);
  ASSERT_TRUE(SetMeterAt(0, 2, 2, true));
  EXPECT_EQ(MeterEntries()[1].start, 2 * 240u);
  EXPECT_EQ(MeterEntries()[2].start, 2 * 240u + 2 * 420u);
  EXPECT_NE(std::find(status_refreshes.begin(), status_refreshes.end(), STATUS_METER),
            status_refreshes.end());
}

// The map must always have an entry at measure 1, tick 0, so the 3/4 entry moves there from
// measure 5.
TEST_F(MeterTest, DeletingEntryZeroPromotesTheNextMeter) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  ASSERT_TRUE(DeleteMeterEntry(0));
  ASSERT_EQ(meter_map.count, 1);
  EXPECT_EQ(MeterEntries()[0].measure, 1);
  EXPECT_EQ(MeterEntries()[0].start, 0u);
  EXPECT_EQ(NumeratorAt(0), 3);
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(MeterTest, DeletingTheOnlyOrAMissingEntryIsAnInternalError) {
  EXPECT_FALSE(DeleteMeterEntry(0));
  EXPECT_FALSE(DeleteMeterEntry(5));
  EXPECT_EQ(internal_errors.size(), 2u);
  EXPECT_EQ(meter_map.count, 1);
}

TEST_F(MeterTest, LookupsAgreeWithALinearScanOnALargeMap) {
  // 300 changes, on the odd measures from 3 to 601, with numerators from 1 to 7.
  for (uint32_t m = 3; m < 3 + 2 * 300; m += 2) ASSERT_TRUE(InsertMeterChange(m, 1 + m % 7, m % 4));
  const MeterEntry* e = MeterEntries();
  const int n = meter_map.count;
  uint32_t end = e[n - 1].start + 5000;
  // Steps of 37 ticks share no factor with the beat lengths, so the samples fall at varying places
  // within the beats.
  for (uint32_t t = 0; t < end; t += 37) {
    int expect = 0;
    while (expect + 1 < n && e[expect + 1].start <= t) ++expect;
    ASSERT_EQ(MeterIndexAtTick(t), expect) << t;
    MusicalTime mt = TickToMusical(t);
    ASSERT_EQ(MusicalToTick(mt.measure, mt.beat, mt.tick), t);
  }
  // Runs past the last change at measure 601, where the last entry must go on applying.
  for (uint32_t m = 1; m < 700; ++m) {
    int expect = 0;
    while (expect + 1 < n && e[expect + 1].measure <= m) ++expect;
    ASSERT_EQ(MeterIndexAtMeasure(m), expect) << m;
  }
}

TEST_F(MeterTest, LoadedDamagedEntriesAreBroughtIntoRange) {
  ASSERT_TRUE(InsertMeterChange(5, 3, 2));
  auto* e = static_cast<MeterEntry*>(HandlePtr(meter_map.handle));
  // Start 77, measure 9, numerator 0 and denominator power 9 are all impossible for a first entry.
  // Start and measure return to 0 and 1, the numerator rises to 1 and the power drops to 5, which
  // gives beats of 15 ticks.
  e[0] = {77, 9, 0, 9, 0, 0, 0};  // as a damaged file might hold it
  e[1].ticks_per_measure = 0;
  RecomputeMeterStarts(0);
  e = static_cast<MeterEntry*>(HandlePtr(meter_map.handle));
  EXPECT_EQ(e[0].start, 0u);
  EXPECT_EQ(e[0].measure, 1);
  EXPECT_EQ(e[0].numerator, 1);
  EXPECT_EQ(TicksPerBeat(e[0]), 15u);
  EXPECT_EQ(e[1].start, 4 * 15u);
  EXPECT_EQ(e[1].ticks_per_measure, 360);
  // Four measures of 15 ticks put measure 5 at tick 60, and with 360 ticks it still covers tick
  // 100.
  EXPECT_EQ(TickToMusical(100).measure, 5);
}

TEST_F(MeterTest, NoRoomLeavesTheMapAsItWas) {
  std::vector<Handle> fill;
  // Takes the largest free block again and again until what remains is smaller than a paragraph.
  for (uint32_t big = HeapLargestFree(true); big >= PARAGRAPH; big = HeapLargestFree(true)) {
    Handle h = AllocHandle(big);
    if (h == NULL_HANDLE) break;
    fill.push_back(h);
  }
  // Use up the last small gaps too.
  for (Handle h; (h = AllocHandle(0)) != NULL_HANDLE;) fill.push_back(h);
  sent.clear();
  EXPECT_FALSE(InsertMeterChange(9, 3, 2));
  EXPECT_FALSE(CreateMeterMap(3, 2, true));
  EXPECT_EQ(meter_map.count, 1);
  EXPECT_EQ(NumeratorAt(0), 4);
  EXPECT_TRUE(sent.empty());
  for (Handle h : fill) FreeHandle(h);
}

TEST_F(MeterTest, UnknownTimeFormatIsAnInternalError) {
  ASSERT_TRUE(SetTimeFormat(TIME_SMPTE30));
  EXPECT_FALSE(SetTimeFormat(7));
  ASSERT_EQ(internal_errors.size(), 1u);
  EXPECT_EQ(internal_errors[0], "meter: Unknown time format");
  // The refused format must leave the earlier choice in force.
  EXPECT_EQ(CurrentTimeFormat(), TIME_SMPTE30);
}

}  // namespace
}  // namespace quav::test
