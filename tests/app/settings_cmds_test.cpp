// The Settings menu's commands on the software MPU-401 in virtual time:
// what each dialog stores and sends, Cancel changing nothing, the Tempo
// window's keys and limits, the switch box, and the interface doing what
// the settings told it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/environment.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/switchbox.h"
#include "platform/temp_dir.h"
#include "time/mpu_send.h"
#include "ui/message.h"
#include "ui/switchbox_dialog.h"
#include "views/settings_cmds.h"
#include "views/tempo_window.h"
#include "app/wiring.h"
#include "views/views_fixture.h"

namespace quav {
namespace {

using Bytes = std::vector<uint8_t>;

// A terminal sends Alt-letter as Escape followed by the letter, so this is the same byte as ESC. A
// lone Escape therefore has to come last in a typed string, or the next key would be read together
// with it.
const std::string ALT = "\x1b";
const std::string DOWN = "\x1b[B";
const std::string UP = "\x1b[A";
const std::string TAB = "\t";
const std::string ENTER = "\r";
const std::string ESC = "\x1b";

// Tests queue keys in the fake terminal, then call a command, which reads them until its dialog
// closes. What the command sends passes through the hook set in SetUp, which notes it in sent and
// forwards it to the virtual interface. A test can thus check the stored setting, the bytes sent
// and the interface's own state.
class SettingsCommands : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    realtime = RealtimeSettings{};
    ResetSwitchBox();
    // The ports come first, so that installing and detecting the interface talk to the runner.
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    ASSERT_TRUE(MpuDetect());
    MpuSendFixedSetup();
    // A fresh interface: the time caches must not say it already has the meter.
    ClearTempoCache();
    ClearMetronomeCache();
    // Sending the tempo and meter once fills the caches cleared above. Later commands then send
    // only what they change, and sent can be compared exactly.
    SendTempo(now);
    SendMetronomeMeter(now);
    // Every command the settings send, then on to the interface.
    sent.clear();
    // The hook needs no capture because sent is static. A command without data is noted as a
    // single byte, and the result of MpuCommand is handed back so that callers see how the
    // interface really answered.
    SetMpuSendHook([](uint8_t cmd, const uint8_t* data, int n) {
      Bytes c{cmd};
      c.insert(c.end(), data, data + n);
      sent.push_back(c);
      return MpuCommand(cmd, n, data);
    });
    // The last step of the set-up, so a true value later comes from the command under test.
    work_changed = false;
  }
  void TearDown() override {
    // Playback is stopped first, while the interface and the program's wiring are still in place.
    if (playing) StopPlayback(false);
    UnwireProgram();
    EnablePeriodicJobs(false);
    MpuSetRecordFilter(RECORD_FILTER_DEFAULT);
    MpuRemove();
    SetMpuReceivers({});
    // runner is a member of the fixture, so the ports must let go of it before the fixture is
    // destroyed.
    SetMpuPorts(nullptr);
    SetSwitchBoxSaveHook(nullptr);
    // Back to 0, 1, 2, 3: the selectors are global and would carry over into the next test.
    for (int i = 0; i < SWITCH_PORTS; ++i) switch_selectors[i] = static_cast<uint8_t>(i);
    ResetSwitchBox();
    // A test's FakeEnvironment is a local variable, so its pointer must not stay installed for the
    // next test.
    InstallEnvironment(nullptr);
    realtime = RealtimeSettings{};
    // The time format is not part of realtime, so resetting that structure would not restore it.
    SetTimeFormat(TIME_MBT);
    ViewsTest::TearDown();
  }

  // The screen rows r0..r1, columns c..c+n-1, at the last idle pass of the
  // wait that was running when `keys` arrived.
  std::vector<std::string> ShownWhile(void (*command)(), const std::string& keys_then, int r0, int r1, int c,
                                      int n) {
    // The hook takes no capture and reaches this object and the wanted area through self, so both
    // must be set before the periodic jobs are enabled.
    shot.clear();
    self = this;
    area = {r0, r1, c, n};
    SetPeriodicHook(JOB_NOW_DISPLAY, [] {
      std::vector<std::string> rows;
      for (int r = self->area.r0; r <= self->area.r1; ++r) rows.push_back(self->Shown(r, self->area.c, self->area.n));
      // Rows are gathered on each pass, but only the first pass fills shot; later ones leave it
      // alone.
      if (self->shot.empty()) self->shot = rows;
    });
    EnablePeriodicJobs(true);
    // The keys have to be queued before the command starts, since the call does not return until
    // they have closed the dialog.
    term.Type(keys_then, 200);
    command();
    EnablePeriodicJobs(false);
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    return shot;
  }

  // Puts one note-on for key 60, channel 1, on the first track and recomputes the song end to take
  // it in. At 120 ticks per quarter, a note at 960 lies eight beats in, beyond the stretches the
  // playback tests run.
  static void OneNoteAt(uint32_t t) {
    ASSERT_EQ(InsertEvent(tracks[0].stream, 0, MakeEvent(t, 0x90, 60, 100, 30)), 1);
    tracks[0].flags = 0;
    ComputeSongEnd();
  }

  static inline std::vector<Bytes> sent;
  struct Area {
    int r0, r1, c, n;
  } area{};
  std::vector<std::string> shot;
  static inline SettingsCommands* self = nullptr;

  // Clicks are played as notes so that tests can find them in the MIDI output, and MIDI clock
  // output is off so that no clock bytes get in between the bytes being compared.
  VirtualRunner runner{[] {
    MpuCoreOptions o;
    o.metronome = MetronomeSound::Note;
    o.midi_clock_out = false;
    return o;
  }()};
};

TEST_F(SettingsCommands, ClockDialogSendsTheChosenSource) {
  struct Case {
    const char* keys;
    uint8_t source;
    uint8_t command;
    bool external;
  };
  // The internal clock comes last on purpose: the Cancel check below starts from it. FSK is
  // expected not to count as an external clock in the core.
  for (const Case& c : {Case{"m\r", CLOCK_MIDI, 0x82, true}, Case{"f\r", CLOCK_FSK, 0x81, false},
                        Case{"i\r", CLOCK_INTERNAL, 0x80, false}}) {
    sent.clear();
    work_changed = false;
    term.Type(c.keys);
    ClockCommand();
    EXPECT_EQ(realtime.clock_source, c.source) << c.keys;
    EXPECT_EQ(sent, std::vector<Bytes>{{c.command}}) << c.keys;
    EXPECT_EQ(runner.Core().ExternalClock(), c.external) << c.keys;
    EXPECT_TRUE(work_changed);
  }
  sent.clear();
  work_changed = false;
  // The choice has already moved to MIDI when Escape arrives, so this shows that the dialog works
  // on a copy until it is confirmed.
  term.Type("m" + ESC);
  ClockCommand();
  EXPECT_EQ(realtime.clock_source, CLOCK_INTERNAL) << "Cancel changes nothing";
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, MetronomeDialogStoresItsFlagsAndRefusesACountInOver16) {
  term.Type(ALT + "r" + ALT + "p" + ALT + "a");  // Recording off, Playback on, Accent on
  term.Type(ALT + "c" + "17" + ENTER);            // refused: "Invalid number", the field goes on
  // Ctrl-U (0x15) empties the field, which still holds the refused 17. The literal is split
  // because "\x152" would be read as one long hexadecimal escape.
  term.Type("\x15" "2" + ENTER);
  MetronomeCommand();
  EXPECT_FALSE(realtime.metronome_record);
  EXPECT_TRUE(realtime.metronome_play);
  EXPECT_TRUE(realtime.accent_primary);
  EXPECT_EQ(realtime.count_in, 2);
  EXPECT_TRUE(work_changed);
  EXPECT_TRUE(sent.empty()) << "the metronome is sent when play or record starts";

  work_changed = false;
  // Tab leaves the count-in field with a valid 5 in it, so Cancel has to discard a finished entry
  // and not just a half-typed one.
  term.Type(ALT + "p" + ALT + "c" + "5" + TAB + ESC);
  MetronomeCommand();
  EXPECT_TRUE(realtime.metronome_play);
  EXPECT_EQ(realtime.count_in, 2);
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, MidiInDialogSendsThruAndBothMaskBytes) {
  // Alt-U: thru off; Alt-B and Alt-J: channels 2 and 10 off.
  term.Type(ALT + "u" + ALT + "b" + ALT + "j" + ENTER);
  MidiInCommand();
  EXPECT_FALSE(realtime.midi_thru);
  // Channel 1 is bit 0. Channel 2 clears bit 1 and channel 10 clears bit 9, so each byte goes from
  // 0xFF to 0xFD.
  EXPECT_EQ(realtime.accept_mask, 0xFDFD);
  // 0x88 turns thru off; 0xEE carries the mask for channels 1 to 8 and 0xEF the one for channels 9
  // to 16.
  const std::vector<Bytes> expected = {{0x88}, {0xEE, 0xFD}, {0xEF, 0xFD}};
  EXPECT_EQ(sent, expected);
  EXPECT_TRUE(work_changed);

  sent.clear();
  work_changed = false;
  // Thru is off by now, so Alt-U would turn it on again and Alt-A would drop channel 1 if Escape
  // did not discard both.
  term.Type(ALT + "u" + ALT + "a" + ESC);
  MidiInCommand();
  EXPECT_FALSE(realtime.midi_thru);
  EXPECT_EQ(realtime.accept_mask, 0xFDFD);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, MidiOutDialogStoresTheTransportSettings) {
  // The Alt keys toggle, so the expected values follow from the defaults SetUp restores: song
  // positions and Continues start on, the other two boxes start off.
  term.Type(ALT + "s" + ALT + "l" + "18" + TAB);      // no song positions; delay 18
  term.Type(ALT + "m" + ALT + "z" + ALT + "p" + ENTER);  // no Continues; zero controllers; search-back
  MidiOutCommand();
  EXPECT_FALSE(realtime.send_song_position);
  EXPECT_EQ(realtime.locate_delay, 18);
  EXPECT_FALSE(realtime.send_continues);
  EXPECT_TRUE(realtime.zero_controllers);
  EXPECT_TRUE(realtime.search_back);
  EXPECT_TRUE(work_changed);

  work_changed = false;
  // 999 is accepted when Tab leaves the field, so the 18 that remains is due to Cancel and not to
  // a second refusal.
  term.Type(ALT + "l" + "1001" + ENTER + "\x15" "999" + TAB + ESC);  // 1001 is refused
  MidiOutCommand();
  EXPECT_EQ(realtime.locate_delay, 18);
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, RecordFilterBecomesExactlyTheSevenBoxes) {
  MpuSetRecordFilter(0xDB);  // 1101 1011: bit 7 set, key and channel pressure off
  term.Type(ALT + "c" + ALT + "a" + ENTER);  // key pressure on, note-offs off
  RecordFilterCommand();
  // The bits follow the MIDI status bytes, from note-off in bit 0 to pitch bend in bit 6. Dropping
  // bit 7 turns 0xDB into 0x5B, key pressure (bit 2) makes it 0x5F, and taking out note-offs (bit
  // 0) leaves 0x5E. Channel pressure, bit 5, stays off.
  EXPECT_EQ(MpuGetRecordFilter(), 0x5E);
  EXPECT_TRUE(work_changed);
  work_changed = false;
  term.Type(ALT + "g" + ESC);
  RecordFilterCommand();
  EXPECT_EQ(MpuGetRecordFilter(), 0x5E);
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, ChannelTableLaysOutThreeColumnsAndStoresTracksMinusOne) {
  const std::vector<std::string> expected = {
      "╔══════════════════╡Channel to Track Translation Table╞══════════════════╗",
      "║                                                                        ║",
      "║[ ] Use translation table                                               ║",
      "║             ┌──────┐                ┌──────┐                 ┌──────┐  ║",
      "║A: Channel 1 │1     │   G: Channel 7 │1     │    K: Channel 11│1     │  ║",
      "║             ┌──────┐                ┌──────┐                 ┌──────┐  ║",
      "║B: Channel 2 │1     │   H: Channel 8 │1     │    L: Channel 12│1     │  ║",
      "║             ┌──────┐                ┌──────┐                 ┌──────┐  ║",
      "║C: Channel 3 │1     │   I: Channel 9 │1     │    M: Channel 13│1     │  ║",
      "║             ┌──────┐                ┌──────┐                 ┌──────┐  ║",
      "║D: Channel 4 │1     │   J: Channel 10│1     │    N: Channel 14│1     │  ║",
      "║             ┌──────┐                └──────┘                 ┌──────┐  ║",
      "║E: Channel 5 │1     │                            O: Channel 15│1     │  ║",
      "║             ┌──────┐                                         ┌──────┐  ║",
      "║F: Channel 6 │1     │                            P: Channel 16│1     │  ║",
      "║             └──────┘                                         └──────┘  ║",
      "║                                                                        ║",
      "║                          ╔══════╗ ┌────────┐                           ║",
      "║                          ║ Okay ║ │ Cancel │                           ║",
      "║                          ╚══════╝ └────────┘                           ║",
      "╚════════════════════════════════════════════════════════════════════════╝",
  };
  // Rows 1 to 21 and 74 columns from column 2 cover the whole dialog with its frame. Each track is
  // stored as 0 and shown as 1.
  EXPECT_EQ(ShownWhile(ChannelTableCommand, ESC, 1, 21, 2, 74), expected);
  EXPECT_FALSE(work_changed) << "Cancel";
  // Set behind the dialog's back, to check that a field nobody touches survives the trip of adding
  // one for display and taking it off again.
  realtime.channel_table[9] = 3;
  term.Type(ALT + "u" + ALT + "b" + "12" + ENTER);
  ChannelTableCommand();
  EXPECT_TRUE(realtime.channel_table_on);
  // The typed 12 replaces the 1 shown in the field, and 12 - 1 = 11 is stored.
  EXPECT_EQ(realtime.channel_table[1], 11);
  EXPECT_EQ(realtime.channel_table[9], 3) << "shown 4, kept 3";
  EXPECT_EQ(realtime.channel_table[0], 0);
  EXPECT_TRUE(work_changed);
}

TEST_F(SettingsCommands, KeySignatureRespellsNoteNames) {
  // A letter picks an option by its first character here, unlike the Alt keys of the check boxes.
  term.Type("e" + ENTER);  // the first option starting with E: Eb
  KeySignatureCommand();
  EXPECT_EQ(key_signature, 3);
  EXPECT_TRUE(use_flats);
  EXPECT_TRUE(work_changed);
  work_changed = false;
  // The highlight moves two options on, but Escape must leave both the signature and the changed
  // flag as they were.
  term.Type(DOWN + DOWN + ESC);
  KeySignatureCommand();
  EXPECT_EQ(key_signature, 3);
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, MeterDialogStartsAtTheMeterAtNowAndSendsTheMetronome) {
  SetNow(MusicalToTick(3, 1, 0));
  // Cleared after the move, so that anything sent on account of SetNow is not counted as the
  // dialog's.
  sent.clear();
  // The beat values run a = 1, b = 2, c = 4, d = 8, so the letter's place is also the power of two
  // that is stored: c gives 2.
  term.Type("3" + TAB + "c" + ENTER);  // 3/4
  MeterCommand();
  EXPECT_EQ(NumeratorAt(now), 3);
  EXPECT_EQ(DenominatorLog2At(now), 2);
  // 0xE6 sets the beats in a measure and 0xE4 the MIDI clocks in a beat; a quarter note has 24.
  const std::vector<Bytes> expected = {{0xE6, 3}, {0xE4, 24}};
  EXPECT_EQ(sent, expected);
  EXPECT_TRUE(work_changed);

  sent.clear();
  work_changed = false;
  term.Type(TAB + "f" + ESC);
  MeterCommand();
  EXPECT_EQ(DenominatorLog2At(now), 2);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(work_changed);
  // The 0 keeps the dialog open, Ctrl-U clears it, and d stores 3, since 2 to the power of 3 is 8.
  term.Type("0" + ENTER + "\x15" "7" + TAB + "d" + ENTER);  // 0 is refused, 7/8 taken
  MeterCommand();
  EXPECT_EQ(NumeratorAt(now), 7);
  EXPECT_EQ(DenominatorLog2At(now), 3);
}

TEST_F(SettingsCommands, TimeFormatChangesHowTimesAreShown) {
  term.Type("b" + ENTER);
  TimeFormatCommand();
  EXPECT_EQ(CurrentTimeFormat(), TIME_SMPTE24);
  // The text begins with a blank, which belongs to the format and is compared too.
  EXPECT_EQ(std::string(FormatTime(0)), " 00:00:00:00");
  EXPECT_TRUE(work_changed);
  work_changed = false;
  term.Type("a" + ESC);
  TimeFormatCommand();
  EXPECT_EQ(CurrentTimeFormat(), TIME_SMPTE24);
  EXPECT_FALSE(work_changed);
}

TEST_F(SettingsCommands, AutoSaveTakesZeroTo255Minutes) {
  // 256 is one past the limit and is refused with the dialog left open; Ctrl-U then makes room for
  // 10.
  term.Type("256" + ENTER + "\x15" "10" + ENTER);
  AutoSaveCommand();
  EXPECT_EQ(realtime.auto_save_minutes, 10);
  EXPECT_TRUE(work_changed);
  work_changed = false;
  // 0 is a valid entry, so only Escape can be the reason that 10 is kept.
  term.Type("0" + ESC);
  AutoSaveCommand();
  EXPECT_EQ(realtime.auto_save_minutes, 10);
  EXPECT_FALSE(work_changed);
}

// TempoWindowKey works on a plain state and answers with flags telling the caller what to do, so
// no fixture, screen or interface is needed here.
TEST(TempoWindowModel, KeysMoveTheFocusAndStopSilentlyAtTheLimits) {
  struct Case {
    TempoWindowState before;
    int key;
    TempoWindowState after;
    int answer;
  };
  // The fields are the tempo, the three offsets, the index of the picked offset and whether the
  // focus is on the offsets. t100 has the focus on the tempo, on2 on the third offset.
  const TempoWindowState t100{100, {32, 64, 128}, 1, false};
  const TempoWindowState on2{100, {32, 64, 128}, 2, true};
  // Plus and minus step by 1, the brackets by 10, and results are held to 8..240 for the tempo and
  // 0..255 for an offset. From 235, ']' would give 245 and stops at 240, which still counts as a
  // change; '+' at 240 changes nothing and answers 0. Up and Down go round the three offsets: Down
  // from index 2 leads to 0.
  const Case cases[] = {
      {t100, '+', {101, {32, 64, 128}, 1, false}, TW_TEMPO | TW_REDRAW},
      {t100, ']', {110, {32, 64, 128}, 1, false}, TW_TEMPO | TW_REDRAW},
      {t100, '[', {90, {32, 64, 128}, 1, false}, TW_TEMPO | TW_REDRAW},
      {{235, {32, 64, 128}, 1, false}, ']', {240, {32, 64, 128}, 1, false}, TW_TEMPO | TW_REDRAW},
      {{240, {32, 64, 128}, 1, false}, '+', {240, {32, 64, 128}, 1, false}, 0},
      {{12, {32, 64, 128}, 1, false}, '[', {8, {32, 64, 128}, 1, false}, TW_TEMPO | TW_REDRAW},
      {{8, {32, 64, 128}, 1, false}, '-', {8, {32, 64, 128}, 1, false}, 0},
      {t100, KEY_UP, t100, 0},  // Up and Down pick offsets only with the focus there
      {t100, 'x', t100, 0},
      {t100, KEY_TAB, {100, {32, 64, 128}, 1, true}, TW_REDRAW | TW_SELECT},
      {t100, KEY_RIGHT, {100, {32, 64, 128}, 1, true}, TW_REDRAW | TW_SELECT},
      {on2, KEY_SHIFT_TAB, {100, {32, 64, 128}, 2, false}, TW_REDRAW},
      {on2, KEY_LEFT, {100, {32, 64, 128}, 2, false}, TW_REDRAW},
      {on2, KEY_DOWN, {100, {32, 64, 128}, 0, true}, TW_REDRAW | TW_SELECT},
      {on2, KEY_UP, {100, {32, 64, 128}, 1, true}, TW_REDRAW | TW_SELECT},
      {on2, '+', {100, {32, 64, 129}, 2, true}, TW_REDRAW | TW_SELECT},
      {on2, '[', {100, {32, 64, 118}, 2, true}, TW_REDRAW | TW_SELECT},
      {{100, {32, 64, 250}, 2, true}, ']', {100, {32, 64, 255}, 2, true}, TW_REDRAW | TW_SELECT},
      {{100, {32, 64, 255}, 2, true}, '+', {100, {32, 64, 255}, 2, true}, TW_SELECT},
      {{100, {5, 64, 128}, 0, true}, '[', {100, {0, 64, 128}, 0, true}, TW_REDRAW | TW_SELECT},
      {on2, 'x', on2, TW_SELECT},  // every key makes the picked offset current
      {on2, KEY_ENTER, on2, TW_KEEP},
      {on2, KEY_ESCAPE, on2, TW_RESTORE},
  };
  for (const Case& c : cases) {
    // TempoWindowKey changes the state in place, so each case works on a copy and before stays
    // usable in the failure text.
    TempoWindowState s = c.before;
    EXPECT_EQ(TempoWindowKey(s, c.key), c.answer) << c.key << " at " << c.before.tempo;
    EXPECT_EQ(s.tempo, c.after.tempo) << c.key;
    EXPECT_EQ(s.picked, c.after.picked) << c.key;
    EXPECT_EQ(s.on_offsets, c.after.on_offsets) << c.key;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.offsets[i], c.after.offsets[i]) << c.key << " offset " << i;
  }
}

TEST_F(SettingsCommands, TempoWindowShowsTempoAndOffsets) {
  const std::vector<std::string> expected = {
      "╔════════════┤Tempo/Offsets├═══════════╗",
      "║                                      ║",
      "║                   Offset 1: 0.50     ║",
      "║                                      ║",
      "║ Tempo: 100        Offset 2: 1.00     ║",
      "║                                      ║",
      "║                   Offset 3: 2.00     ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  };
  // An offset is shown as its value divided by 64: 32 is 0.50, 64 is 1.00 and 128 is 2.00. Enter
  // keeps the values, but nothing differs, so the song does not count as changed.
  EXPECT_EQ(ShownWhile(TempoCommand, ENTER, 7, 16, 20, 40), expected);
  EXPECT_FALSE(work_changed) << "nothing was changed";
}

TEST_F(SettingsCommands, TempoWindowAppliesAtOnceAndEscapePutsEverythingBack) {
  // Plus gives 101, the bracket 111. Tab moves to the offsets with index 1 picked, Down picks
  // index 2, and plus raises that one from 128 to 129.
  term.Type("+]" + TAB + DOWN + "+" + ESC);
  TempoCommand();
  const std::vector<Bytes> expected = {
      {0x83},                                  // the metronome while the window is open
      {0xE0, 101}, {0xE0, 111},                // the tempo at once
      {0xE1, 64},  {0xE1, 128}, {0xE1, 129},   // the picked offset made current
      {0xE0, 100}, {0xE1, 64},                 // Escape: all back
      {0x84}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(TempoAt(0), 100);
  // Escape must undo three things: the tempo, the edited offset and which offset is current.
  EXPECT_EQ(tempo_offsets.value[2], 128);
  EXPECT_EQ(tempo_offsets.current, 1);
  EXPECT_FALSE(work_changed);

  sent.clear();
  // The tempo is changed in the song directly, close to the limit of 240; no command for it
  // appears in the list below.
  ASSERT_TRUE(SetTempoAt(0, 235, false));
  const int beeps = term.Bells();
  term.Type("]]" + TAB + DOWN + ENTER);
  TempoCommand();
  // The first ']' is cut to 240 and sent. The second changes nothing and sends nothing, so 240
  // appears once. Enter adds no restoring commands before the metronome goes off.
  const std::vector<Bytes> kept = {{0x83}, {0xE0, 240}, {0xE1, 64}, {0xE1, 128}, {0x84}};
  EXPECT_EQ(sent, kept);
  EXPECT_EQ(term.Bells(), beeps) << "the limit is silent";
  EXPECT_EQ(TempoAt(0), 240);
  EXPECT_EQ(tempo_offsets.current, 2);
  EXPECT_TRUE(work_changed);
}

TEST_F(SettingsCommands, SwitchBoxWritesTheSelectorsAndSavesThem) {
  // Static because the save hook has no capture to reach locals with.
  static uint8_t saved[SWITCH_PORTS];
  static int saves;
  saves = 0;
  SetSwitchBoxSaveHook([](const uint8_t sel[SWITCH_PORTS]) {
    std::copy(sel, sel + SWITCH_PORTS, saved);
    ++saves;
    return true;
  });
  TempDir dir;
  // The variable names the box's device. A file in the temporary directory takes its place, so the
  // bytes written can be read back at the end.
  FakeEnvironment env(std::map<std::string, std::string>{{SWITCH_BOX_VARIABLE, dir.Path("box")}});
  InstallEnvironment(&env);

  // Shown 2, 1, 4, 3: kept 1, 0, 3, 2, written as 0xB1.
  term.Type(ALT + "1" + "2" + ALT + "2" + "1" + ALT + "3" + "4" + ALT + "4" + "3");
  term.Type(ALT + "a" + ALT + "s" + ENTER);  // Activate, Save, Okay
  SwitchBoxCommand();
  EXPECT_EQ((Bytes{switch_selectors, switch_selectors + SWITCH_PORTS}), (Bytes{1, 0, 3, 2}));
  EXPECT_EQ((Bytes{saved, saved + SWITCH_PORTS}), (Bytes{1, 0, 3, 2}));
  EXPECT_EQ(saves, 1);
  // Each selector takes two bits, the first port lowest: 1 + 0 * 4 + 3 * 16 + 2 * 64 = 177, which
  // is 0xB1.
  EXPECT_EQ(SwitchBoxLastByte(), 0xB1);
  EXPECT_EQ(SwitchBoxWriteCount(), 2) << "Activate and the close";

  // Activate sends the box the new setting at once: selector 3 in the first port makes 0xB3.
  // Cancel therefore has to write the old byte again as well as restore the selectors.
  term.Type(ALT + "1" + "4" + ALT + "a" + ESC);  // Activate 3, then Cancel
  SwitchBoxCommand();
  EXPECT_EQ(switch_selectors[0], 1) << "Cancel puts the selectors back";
  EXPECT_EQ(saves, 1);
  FILE* f = std::fopen(dir.Path("box").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Room for more than the four bytes expected, so a surplus write would show up in the
  // comparison.
  char got[8] = {};
  const size_t n = std::fread(got, 1, sizeof got, f);
  std::fclose(f);
  EXPECT_EQ(Bytes(got, got + n), (Bytes{0xB1, 0xB1, 0xB3, 0xB1})) << "every byte reached the device";
}

TEST_F(SettingsCommands, RefusedSwitchBoxDeviceIsReported) {
  FakeEnvironment env(std::map<std::string, std::string>{{SWITCH_BOX_VARIABLE, "/nonexistent-dir/box"}});
  InstallEnvironment(&env);
  // The report goes to the message window, which has to exist before the command runs.
  ASSERT_EQ(CreateMessageWindow(), 1);
  term.Type(ENTER);
  SwitchBoxCommand();
  // The window must be refreshed before its text can be found on the screen's bottom row.
  RefreshWindow(MessageWindow());
  // The byte is remembered even though the device could not be opened: 0 + 1 * 4 + 2 * 16 + 3 * 64
  // = 228, or 0xE4.
  EXPECT_EQ(SwitchBoxLastByte(), 0xE4);  // 0, 1, 2, 3
  EXPECT_NE(SwitchBoxError().find("/nonexistent-dir/box"), std::string::npos);
  EXPECT_NE(Shown(24, 0, 80).find("Switch box not set: /nonexistent-dir/box"), std::string::npos);
  DeleteMessageWindows();
}

TEST_F(SettingsCommands, InterfaceEchoesOnlyAcceptedChannelsAndOnlyWithThru) {
  runner.ClearOut();
  // 0x91 is a note-on for channel 2. These checks look at what the interface does with its input,
  // not at the commands sent to it.
  runner.MidiIn({0x91, 60, 100});
  EXPECT_EQ(runner.OutBytes(), (Bytes{0x91, 60, 100})) << "thru on, all channels: echoed";
  term.Type(ALT + "b" + ENTER);  // channel 2 off
  MidiInCommand();
  runner.ClearOut();
  // Both notes arrive in one go, so dropping the first must not swallow the one for channel 1
  // behind it.
  runner.MidiIn({0x91, 60, 100, 0x90, 62, 100});
  EXPECT_EQ(runner.OutBytes(), (Bytes{0x90, 62, 100})) << "channel 2 dropped";
  term.Type(ALT + "u" + ENTER);  // thru off
  MidiInCommand();
  runner.ClearOut();
  runner.MidiIn({0x90, 64, 100});
  EXPECT_TRUE(runner.OutBytes().empty());
}

TEST_F(SettingsCommands, MidiClockSourceRunsTheInterfaceOnlyOnReceivedClocks) {
  term.Type("m" + ENTER);
  ClockCommand();
  ASSERT_TRUE(MpuCommand(0x0A));  // start play
  // On the internal clock, one second at the default tempo of 100 would have been 200 ticks.
  runner.AdvanceNs(1'000'000'000);
  EXPECT_EQ(runner.Core().PlayTick(), 0u) << "no clocks, no time";
  for (int i = 0; i < 4; ++i) {
    // 0xF8 is the MIDI timing clock, 24 to a quarter: 120 / 24 = 5 ticks each, 20 for the four.
    runner.MidiIn({0xF8});
    runner.AdvanceNs(20'000'000);
  }
  EXPECT_EQ(runner.Core().PlayTick(), 20u) << "5 ticks a clock at 120 per quarter";
  // Play was started by a raw command, so it is ended by one too.
  MpuCommand(0x05);
}

TEST_F(SettingsCommands, MetronomeFollowsItsFlagsAndAccents) {
  WireProgram();
  OneNoteAt(960);
  auto clicks = [this] {
    std::vector<int> keys;  // note-ons on channel 10
    const Bytes out = runner.OutBytes();
    // The scan may step byte by byte because MIDI data bytes are below 0x80 and cannot pass for
    // the status 0x99. A velocity of 0 means note-off and is left out.
    for (size_t i = 0; i + 2 < out.size(); ++i) {
      if (out[i] == 0x99 && out[i + 2] != 0) keys.push_back(out[i + 1]);
    }
    return keys;
  };
  runner.ClearOut();
  PlayCommand();
  runner.AdvanceTicks(480);
  StopPlayback(false);
  EXPECT_TRUE(clicks().empty()) << "off during playback by default";

  term.Type(ALT + "p" + ALT + "a" + ENTER);
  MetronomeCommand();
  runner.ClearOut();
  // The first run has moved the current time, and the accents are counted from the start of a
  // measure.
  SetNow(0);
  PlayCommand();
  // 599 ticks take in the beats at 0, 120, 240, 360 and 480 and stop just short of the one at 600.
  // In 4/4 the fifth click opens the second measure, hence the second 76.
  runner.AdvanceTicks(5 * 120 - 1);
  StopPlayback(false);
  EXPECT_EQ(clicks(), (std::vector<int>{76, 77, 77, 77, 76})) << "accent on each measure's first beat";
}

TEST_F(SettingsCommands, LocateDelayOf18WaitsAboutOneSecond) {
  WireProgram();
  OneNoteAt(960);
  // Measures how long PlayCommand itself takes in the terminal's virtual time, so the test does
  // not really wait.
  auto start_ms = [this](uint16_t delay) {
    realtime.locate_delay = delay;
    SetNow(480);
    const uint64_t before = term.NowMs();
    PlayCommand();
    const uint64_t took = term.NowMs() - before;
    StopPlayback(false);
    return took;
  };
  // Starting may take some time even without a delay; this share is subtracted below. The call
  // also leaves locate_delay at 0, so the 18 used later can only come from the dialog.
  const uint64_t base = start_ms(0);
  term.Type(ALT + "l" + "18" + ENTER);
  MidiOutCommand();
  const uint64_t waited = start_ms(realtime.locate_delay) - base;
  // The delay counts in steps of about 55 ms, the rate of the PC timer: 18 / 18.2 is roughly 989
  // ms.
  EXPECT_GE(waited, 950u);
  EXPECT_LE(waited, 1050u);
}

}  // namespace
}  // namespace quav
