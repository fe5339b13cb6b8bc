/*
 * Checks what the status window shows on the fake terminal, how its three buttons react, and how
 * note names are written and parsed. The window tests set globals such as now, playing or
 * work_changed, call RefreshStatus with bits for the fields to redraw, then read the cells back
 * through Field and FieldAttr. The button tests hand HandleStatusButton a key or a mouse event and
 * look at its result, the beep count and the menu handlers that ran. Note names depend on the
 * global key signature, so the tests without the fixture set it themselves and put it back to 0.
 */
#include "views/status.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/timer.h"
#include "song/status_hook.h"
#include "song/stream.h"
#include "views/notename.h"
#include "views_fixture.h"

namespace quav {
namespace {

class StatusTest : public ViewsTest {
 protected:
  // PC codes of n cells at a position of the status window (row 19, column 1).
  std::string Field(int row, int col, int n) const {
    // Positions are relative to the window: Field(1, 19, 4) reads screen row 20, columns 20 to 23.
    // The codes are one byte per cell, so a column can serve directly as a string index.
    return term.RowCodes(19 + row).substr(static_cast<size_t>(1 + col), static_cast<size_t>(n));
  }
  uint8_t FieldAttr(int row, int col) const { return term.Attr(19 + row, 1 + col); }
};

TEST_F(StatusTest, EveryFieldAfterStartUp) {
  RefreshStatus(STATUS_ALL);
  // The literal is split after \x10 because a hex escape takes in every hex digit that follows;
  // joined, "\x10100" would be one oversized character.
  EXPECT_EQ(Field(0, 1, 15), "Tempo\x10" "100 x1.00");
  EXPECT_EQ(Field(1, 1, 12), "Meter\x10" "4/4   ");
  EXPECT_EQ(Field(2, 3, 6), "Key\x10" "C ");
  EXPECT_EQ(Field(0, 66, 11), " Main\x10" "    0");
  EXPECT_EQ(Field(1, 66, 11), "Scrap\x10" "    0");
  EXPECT_EQ(Field(2, 66, 6), " Free\x10");
  EXPECT_EQ(Field(2, 46, 1), " ");
  EXPECT_EQ(Field(2, 48, 9), " <NoName>");
  EXPECT_EQ(Field(2, 58, 2), "  ");
  EXPECT_EQ(Field(2, 61, 2), "  ");
}

TEST_F(StatusTest, CountsOfTracksAndClipboard) {
  // The first and last tracks are used so that a sum that misses either end of the table fails: 3
  // + 4 must show as 7. The clipboard's 2 events must appear in Scrap and not in Main.
  ASSERT_NE(AllocStream(tracks[0].stream, 3), nullptr);
  ASSERT_NE(AllocStream(tracks[255].stream, 4), nullptr);
  ASSERT_NE(AllocStream(clipboard[9], 2), nullptr);
  // Read after the allocations, so that it matches the heap state the refresh is about to see.
  const unsigned free_events = StreamFreeEvents(false);
  RefreshStatus(STATUS_COUNTS);
  EXPECT_EQ(Field(0, 72, 5), "    7");
  EXPECT_EQ(Field(1, 72, 5), "    2");
  char expected[8];
  std::snprintf(expected, sizeof expected, "%5u", free_events);
  EXPECT_EQ(Field(2, 72, 5), expected);
}

TEST_F(StatusTest, MainCountWrapsAtSixteenBits) {
  // Event counts of 300 on every track (the blocks themselves do not matter here).
  for (Track& t : tracks) t.stream.count = 300;
  RefreshStatus(STATUS_COUNTS);
  // The counts have no events behind them, so they go back to 0 as soon as the window has been
  // drawn, before anything else can rely on them.
  for (Track& t : tracks) t.stream.count = 0;
  EXPECT_EQ(Field(0, 72, 5), "11264");  // 76800 - 65536
}

TEST_F(StatusTest, TempoAndMeterAtNow) {
  // The last argument is the power of two of the lower number: 3 gives 8, hence 6/8. Two 4/4
  // measures of 480 ticks come first, which puts the start of measure 3 at 960, where the tempo
  // change also lies.
  ASSERT_TRUE(InsertMeterChange(3, 6, 3));  // 6/8 from measure 3
  ASSERT_TRUE(InsertTempoChange(960, 96, false));
  tempo_offsets.value[0] = 96;
  tempo_offsets.current = 0;
  now = 960;  // measure 3
  RefreshStatus(STATUS_TEMPO | STATUS_METER);
  EXPECT_EQ(Field(0, 7, 9), "096 x1.50");
  EXPECT_EQ(Field(1, 7, 6), "6/8   ");
}

TEST_F(StatusTest, FileNameRunShuttleAndPunchMarks) {
  // Static because the query is a lambda without captures, which can still reach a static local.
  // The loop below changes the name through it.
  static const char* name = nullptr;
  SetWorkFileNameQuery([] { return name; });
  const struct {
    const char* path;
    bool changed;
    // Nine cells: the change mark, then eight for the name. The directory and the extension are
    // dropped, letters become capitals, and the rest is cut or padded to eight, so "ballad.wrk"
    // gives "BALLAD" and two spaces.
    const char* shown;
  } files[] = {{nullptr, false, " <NoName>"},
               {"", true, "*<NoName>"},
               {"/home/me/songs/ballad.wrk", true, "*BALLAD  "},
               {"songs/Intermezzo.wrk", false, " INTERMEZ"}};
  for (const auto& f : files) {
    name = f.path;
    work_changed = f.changed;
    RefreshStatus(STATUS_FILE);
    EXPECT_EQ(Field(2, 48, 9), f.shown) << (f.path ? f.path : "null");
  }
  EXPECT_EQ(Field(2, 57, 1), " ") << "a long name stays inside its field";

  // Taken from the cell just left of the run mark, as the plain colour to compare with; the mark
  // must differ from it by the blink bit 0x80 alone.
  const uint8_t normal = FieldAttr(2, 45);
  playing = true;
  RefreshStatus(STATUS_RUN);
  EXPECT_EQ(Field(2, 46, 1), "P");
  EXPECT_EQ(FieldAttr(2, 46), normal | 0x80) << "the run mark blinks";
  playing = false;
  recording = true;
  RefreshStatus(STATUS_RUN);
  EXPECT_EQ(Field(2, 46, 1), "R");

  // Rewind and restart share the first cell, where both together give a two-way arrow instead of
  // two marks. Stop has the second cell to itself, so all three flags show as "\x1d|".
  const struct {
    uint8_t flags;
    const char* shown;
  } shuttles[] = {{0, "  "},
                  {SHUTTLE_REWIND, "\x1b "},
                  {SHUTTLE_RESTART, "\x1a "},
                  {SHUTTLE_RESTART | SHUTTLE_REWIND, "\x1d "},
                  {SHUTTLE_STOP, " |"},
                  {SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART, "\x1d|"}};
  for (const auto& s : shuttles) {
    shuttle_flags = s.flags;
    RefreshStatus(STATUS_SHUTTLE);
    // The flags are widened to int because a uint8_t would be printed as a character in the
    // failure message.
    EXPECT_EQ(Field(2, 58, 2), s.shown) << int{s.flags};
  }

  punch_enabled = true;
  RefreshStatus(STATUS_PUNCH);
  EXPECT_EQ(Field(2, 61, 2), "\x19\x18");
  punch_enabled = false;
  RefreshStatus(STATUS_PUNCH);
  EXPECT_EQ(Field(2, 61, 2), "  ");
}

TEST_F(StatusTest, RefreshWithoutScreenUpdateLeavesTheTerminalAlone) {
  RefreshStatus(STATUS_ALL);
  work_changed = true;
  RefreshStatusNoUpdate(STATUS_FILE);
  EXPECT_EQ(Field(2, 48, 1), " ");
  // This redraw computes no field, so the star it brings out shows that the call before it had
  // already written the mark into the window's contents.
  RefreshWindow(StatusWindow());
  EXPECT_EQ(Field(2, 48, 1), "*");
}

TEST_F(StatusTest, KeyFieldAndNoteNamesInEveryKey) {
  // Row k is the key k semitones above C. The three notes are black keys, whose spelling follows
  // the signature: 66 is F#5 in C but Gb5 in F. Note 64 is a white key and stays "E 5" throughout.
  const struct {
    const char* key_field;
    const char* name66;
    const char* name61;
    const char* name70;
  } keys[12] = {{"C ", "F#5", "C#5", "A#5"}, {"Db", "Gb5", "Db5", "Bb5"}, {"D ", "F#5", "C#5", "A#5"},
                {"Eb", "Gb5", "Db5", "Bb5"}, {"E ", "F#5", "C#5", "A#5"}, {"F ", "Gb5", "Db5", "Bb5"},
                {"Gb", "Gb5", "Db5", "Bb5"}, {"G ", "F#5", "C#5", "A#5"}, {"Ab", "Gb5", "Db5", "Bb5"},
                {"A ", "F#5", "C#5", "A#5"}, {"Bb", "Gb5", "Db5", "Bb5"}, {"B ", "F#5", "C#5", "A#5"}};
  for (int k = 0; k < 12; ++k) {
    SetKeySignature(k);  // refreshes the key field through the status hook
    EXPECT_EQ(Field(2, 7, 2), keys[k].key_field) << k;
    EXPECT_STREQ(NoteName(66), keys[k].name66) << k;
    EXPECT_STREQ(NoteName(61), keys[k].name61) << k;
    EXPECT_STREQ(NoteName(70), keys[k].name70) << k;
    EXPECT_STREQ(NoteName(64), "E 5") << k;
  }
  // The loop ended on 11, so an unchanged 11 shows that 12 was neither stored nor wrapped to 0.
  SetKeySignature(12);
  EXPECT_EQ(key_signature, 11) << "out of range is ignored";
}

TEST(NoteNames, OctavesAndTheAnyOctaveForm) {
  SetKeySignature(0);
  // The octave is the character '0' plus key / 12, so 120 gives ':', the character after '9'. With
  // 0x80 added, the low bits are a note within the octave and the octave prints as '?'.
  const struct {
    int key;
    const char* name;
  } cases[] = {{60, "C 5"}, {0, "C 0"}, {11, "B 0"}, {119, "B 9"}, {120, "C :"}, {127, "G :"},
               {0x80 + 1, "C#?"}, {0x80 + 11, "B ?"}};
  for (const auto& c : cases) EXPECT_STREQ(NoteName(c.key), c.name) << c.key;
  SetKeySignature(3);
  EXPECT_STREQ(NoteName(0x80 + 1), "Db?");
  SetKeySignature(0);
}

TEST(NoteNames, ParseNoteNameForms) {
  // An accidental may cross an octave: B#4 is 4 * 12 + 11 + 1 = 60, and Cb5 is 59. Cb0 would fall
  // below 0 and fails. Text after the octave digit is ignored, as in "G9x", but a missing digit
  // fails. '?' is accepted only when any is true, and F#? then gives 0x80 + 6.
  const struct {
    const char* text;
    bool any;
    int key;
  } cases[] = {{"C5", false, 60},   {"C 5", false, 60},  {"  c#5", false, 61}, {"Eb4", false, 51},
               {"Cb5", false, 59},  {"B#4", false, 60},  {"bb4", false, 58},  {"B#9", false, 120},
               {"G9x", false, 115}, {"F#?", true, 0x86}, {"F#?", false, -1},  {"C?", true, 0x80},
               {"C", false, -1},    {"H4", false, -1},   {"C#x", false, -1},  {"", false, -1},
               {"   ", false, -1},  {"Cb0", false, -1},  {"C# ", false, -1}};
  for (const auto& c : cases) EXPECT_EQ(ParseNoteName(c.text, c.any), c.key) << '"' << c.text << '"';
  EXPECT_EQ(ParseNoteName(nullptr, true), -1);
  for (int key = 0; key < 128; ++key) {
    // Signature 0 spells black keys with sharps and 1 with flats, so both spellings must read back
    // to the same key.
    for (int k : {0, 1}) {
      SetKeySignature(k);
      if (key >= 120) continue;  // octave ':' is shown but not typed
      EXPECT_EQ(ParseNoteName(NoteName(key), false), key) << key;
    }
  }
  SetKeySignature(0);
}

TEST_F(StatusTest, ButtonsAreDrawnAtTheirPlaces) {
  RefreshWindow(StatusWindow());
  EXPECT_EQ(Field(1, 19, 4), "Play");
  EXPECT_EQ(Field(1, 27, 6), "Record");
  EXPECT_EQ(Field(1, 37, 6), "Rewind");
  // The cast matters where char is signed: there the corner code 218 would compare as -38.
  EXPECT_EQ(static_cast<uint8_t>(Field(0, 17, 1)[0]), 218);
  EXPECT_EQ(static_cast<uint8_t>(Field(0, 24, 1)[0]), 191) << "Play is 8 columns wide";
  EXPECT_EQ(static_cast<uint8_t>(Field(2, 34, 1)[0]), 217) << "Record is 10 columns wide";
  const ColorSet& c = screen_colors[COLORS_STATUS];
  EXPECT_EQ(FieldAttr(1, 39), MakeAttribute(c.hot, c.bg)) << "the w of Rewind is its hot letter";
}

TEST_F(StatusTest, ButtonLettersRunTheirCommandsOrBeep) {
  // The handlers have no captures and so count in statics. These keep their values if the test is
  // run again in the same process, hence the reset on the next line.
  static int plays = 0, records = 0;
  plays = records = 0;
  SetMenuHandler(MENU_REALTIME, RT_PLAY, [] { ++plays; });
  SetMenuHandler(MENU_REALTIME, RT_RECORD, [] { ++records; });
  // Rewind needs a position other than 0, or the check of now further down would pass without it.
  SetNow(480);
  int beeps = BeepCount();
  // True means the key was taken, even when the command is refused with a beep; false is left for
  // keys that belong to no button.
  EXPECT_TRUE(HandleStatusButton('p'));
  EXPECT_TRUE(HandleStatusButton('r'));
  EXPECT_EQ(BeepCount(), beeps + 2) << "no interface";
  mpu_present = true;
  EXPECT_TRUE(HandleStatusButton('p'));
  EXPECT_TRUE(HandleStatusButton('R'));
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(records, 1);
  recording = true;
  beeps = BeepCount();
  EXPECT_TRUE(HandleStatusButton('P'));
  EXPECT_EQ(BeepCount(), beeps + 1) << "Play while recording";
  recording = false;
  playing = true;
  EXPECT_TRUE(HandleStatusButton('r'));
  EXPECT_EQ(BeepCount(), beeps + 2) << "Record while playing";
  playing = false;
  EXPECT_TRUE(HandleStatusButton('w'));
  EXPECT_EQ(now, 0u) << "Rewind goes back to the start";
  EXPECT_FALSE(HandleStatusButton('x'));
  EXPECT_FALSE(HandleStatusButton(KeyF(4)));
}

TEST_F(StatusTest, ClickOnAButtonRunsItOnlyWhenReleasedOnIt) {
  static int plays = 0;
  plays = 0;
  mpu_present = true;
  SetMenuHandler(MENU_REALTIME, RT_PLAY, [] { ++plays; });
  // Queues a left press and takes it off the input queue, so that HandleStatusButton starts as it
  // would after a real press, with the release still to come. The mask is pushed and popped to
  // leave the caller's setting as it was.
  auto press = [this](int col, int row) {
    term.Mouse(0, col, row, true);
    PushInputMask();
    SetInputMask(INPUT_LEFT_DOWN);
    EXPECT_EQ(WaitInput(), INPUT_MOUSE);
    PopInputMask();
  };
  // The Play button covers screen columns 18-25 of rows 19-21.
  press(20, 20);
  // Mouse reports count from 1, so 21;21 is column 20, row 20. A final 'm' is a release, and
  // adding 32 to the button number marks a move with the button held.
  term.Type("\x1b[<0;21;21m", 50);
  EXPECT_TRUE(HandleStatusButton(INPUT_MOUSE));
  EXPECT_EQ(plays, 1);

  press(20, 20);
  term.Type("\x1b[<32;60;11M", 50);  // dragged away
  term.Type("\x1b[<0;60;11m", 50);
  EXPECT_FALSE(HandleStatusButton(INPUT_MOUSE));
  EXPECT_EQ(plays, 1);

  press(5, 20);  // on the status window, not on a button
  term.Mouse(0, 5, 20, false);
  EXPECT_FALSE(HandleStatusButton(INPUT_MOUSE));
}

}  // namespace
}  // namespace quav
