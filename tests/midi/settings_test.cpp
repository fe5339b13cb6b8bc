// Real-time settings: what a new song resets and sends, and what the
// interface set-up takes from the song.
#include <gtest/gtest.h>

#include <vector>

#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/progstate.h"
#include "platform/switchbox.h"
#include "song/keysig.h"
#include "time/markers.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav {
namespace {

// One entry per command sent, the command byte first and its data bytes after it. It sits at
// namespace scope because the hook's lambda captures nothing.
std::vector<std::vector<uint8_t>> sent;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();  // work_changed as a fresh program has it
    sent.clear();
    SetMpuSendHook([](uint8_t cmd, const uint8_t* data, int n) {
      std::vector<uint8_t> c{cmd};
      c.insert(c.end(), data, data + n);
      sent.push_back(c);
      return true;
    });
  }
  // The settings are globals that outlive the fixture, so they go back to their defaults here,
  // with the selectors at 0, 1, 2, 3. The hook goes first, which keeps the clean-up out of the
  // log.
  void TearDown() override {
    SetMpuSendHook(nullptr);
    realtime = RealtimeSettings{};
    for (int i = 0; i < SWITCH_PORTS; ++i) switch_selectors[i] = static_cast<uint8_t>(i);
    ResetSwitchBox();
    ResetProgramState();
  }
};

// Sets the settings to recognisable values, resets once, then checks two groups: those that must
// survive against the literals set here, the others against a default-constructed
// RealtimeSettings.
TEST_F(SettingsTest, NewSongResetsItsSettingsAndKeepsTheInstallationOnes) {
  RealtimeSettings& r = realtime;
  r.clock_source = CLOCK_FSK;
  r.accent_primary = true;
  r.search_back = true;
  r.channel_table_on = true;
  r.channel_table[3] = 9;
  r.auto_save_minutes = 5;
  r.metronome_record = false;
  r.metronome_play = true;
  r.count_in = 4;
  r.midi_thru = false;
  r.accept_mask = 1;
  r.bender = false;
  r.send_song_position = false;
  r.locate_delay = 18;
  r.send_continues = false;
  r.zero_controllers = true;
  from_time = 5;
  thru_time = 9;
  punch_enabled = true;
  playing = true;
  recording = true;
  // Current starts at 0 and value[1] at 2, so the 1 and 64 checked below can only come from the
  // reset.
  tempo_offsets = TempoOffsets{{1, 2, 3}, 0};
  SetKeySignature(7);

  ResetRealtimeSettings();

  const RealtimeSettings fresh;
  EXPECT_EQ(r.clock_source, CLOCK_FSK);
  EXPECT_TRUE(r.accent_primary);
  EXPECT_TRUE(r.search_back);
  EXPECT_TRUE(r.channel_table_on);
  EXPECT_EQ(r.channel_table[3], 9);
  EXPECT_EQ(r.auto_save_minutes, 5);
  EXPECT_EQ(r.metronome_record, fresh.metronome_record);
  EXPECT_EQ(r.metronome_play, fresh.metronome_play);
  EXPECT_EQ(r.count_in, fresh.count_in);
  EXPECT_EQ(r.midi_thru, fresh.midi_thru);
  EXPECT_EQ(r.accept_mask, fresh.accept_mask);
  EXPECT_EQ(r.bender, fresh.bender);
  EXPECT_EQ(r.send_song_position, fresh.send_song_position);
  EXPECT_EQ(r.locate_delay, fresh.locate_delay);
  EXPECT_EQ(r.send_continues, fresh.send_continues);
  EXPECT_EQ(r.zero_controllers, fresh.zero_controllers);
  EXPECT_EQ(from_time, 0u);
  EXPECT_EQ(thru_time, 0u);
  EXPECT_FALSE(punch_enabled);
  EXPECT_FALSE(playing);
  EXPECT_FALSE(recording);
  EXPECT_EQ(key_signature, 0);
  EXPECT_FALSE(use_flats);
  EXPECT_EQ(tempo_offsets.current, 1);
  EXPECT_EQ(tempo_offsets.value[1], 64);
  // The comparison covers order and count as well as content. The 64 is the reset
  // tempo_offsets.value[1], and the two 0xFF bytes are the halves of the full accept mask. The
  // clock source is kept, so no command for it appears.
  const std::vector<std::vector<uint8_t>> expected = {
      {0xE1, 64}, {0x87}, {0x89}, {0xEE, 0xFF}, {0xEF, 0xFF}};
  EXPECT_EQ(sent, expected);
}

TEST_F(SettingsTest, ClockSourceAndMidiInAreStoredAndSent) {
  EXPECT_TRUE(SetClockSource(CLOCK_MIDI));
  // The refused value must leave both the stored source and the log alone: expected holds a single
  // clock command, 0x82.
  EXPECT_FALSE(SetClockSource(3)) << "no such source";
  EXPECT_EQ(realtime.clock_source, CLOCK_MIDI);
  // The thru command goes out first, then the 16-bit mask split in two: 0x8001 gives 0xEE with the
  // low byte 0x01 and 0xEF with the high byte 0x80.
  SetMidiIn(false, 0x8001);
  EXPECT_FALSE(realtime.midi_thru);
  EXPECT_EQ(realtime.accept_mask, 0x8001);
  SetMidiIn(true, 0xFFFF);
  const std::vector<std::vector<uint8_t>> expected = {
      {0x82}, {0x88}, {0xEE, 0x01}, {0xEF, 0x80}, {0x89}, {0xEE, 0xFF}, {0xEF, 0xFF}};
  EXPECT_EQ(sent, expected);
  EXPECT_FALSE(work_changed) << "the commands decide when the song changed";
  MarkSettingsChanged();
  EXPECT_TRUE(work_changed);
}

TEST_F(SettingsTest, WithoutTheInterfaceSettingsAreStillStored) {
  SetMpuSendHook(nullptr);
  EXPECT_TRUE(SetClockSource(CLOCK_FSK));
  SetMidiIn(false, 0x00FF);
  EXPECT_EQ(realtime.clock_source, CLOCK_FSK);
  EXPECT_FALSE(realtime.midi_thru);
  EXPECT_EQ(realtime.accept_mask, 0x00FF);
}

TEST_F(SettingsTest, SwitchBoxByteHoldsTwoBitsPerPort) {
  struct Case {
    uint8_t selectors[SWITCH_PORTS];
    uint8_t byte;
  };
  // Port i takes bits 2i and 2i+1, so the first port is lowest: {1, 0, 3, 2} gives 1 + 0 + 3 * 16
  // + 2 * 64 = 177, which is 0xB1.
  for (const Case& c : {Case{{0, 1, 2, 3}, 0xE4}, Case{{1, 0, 3, 2}, 0xB1}, Case{{3, 3, 3, 3}, 0xFF},
                        Case{{0, 0, 0, 0}, 0x00}, Case{{2, 0, 0, 1}, 0x42}}) {
    // The cast makes a failure print a number; a uint8_t would print as a character.
    EXPECT_EQ(SwitchBoxByte(c.selectors), c.byte) << int(c.byte);
  }
  // Selectors count from zero, so 1, 0, 3, 2 reads 2143 when counted from one.
  const uint8_t shown_2143[SWITCH_PORTS] = {1, 0, 3, 2};
  std::copy(shown_2143, shown_2143 + SWITCH_PORTS, switch_selectors);
  EXPECT_TRUE(WriteSwitchBox()) << "no device named: the byte is only remembered";
  EXPECT_EQ(SwitchBoxLastByte(), 0xB1);
}

}  // namespace
}  // namespace quav
