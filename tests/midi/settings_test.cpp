// Real-time settings: what a new song resets and sends, and what the
// interface set-up takes from the song.
#include <gtest/gtest.h>

#include <vector>

#include "midi/mpu.h"
#include "midi/settings.h"
#include "song/keysig.h"
#include "time/markers.h"
#include "time/mpu_send.h"
#include "time/tempo.h"

namespace quav {
namespace {

std::vector<std::vector<uint8_t>> sent;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sent.clear();
    SetMpuSendHook([](uint8_t cmd, const uint8_t* data, int n) {
      std::vector<uint8_t> c{cmd};
      c.insert(c.end(), data, data + n);
      sent.push_back(c);
      return true;
    });
  }
  void TearDown() override {
    SetMpuSendHook(nullptr);
    realtime = RealtimeSettings{};
  }
};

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
  EXPECT_EQ(key_signature, 0);
  EXPECT_FALSE(use_flats);
  EXPECT_EQ(tempo_offsets.current, 1);
  EXPECT_EQ(tempo_offsets.value[1], 64);
  const std::vector<std::vector<uint8_t>> expected = {
      {0xE1, 64}, {0x87}, {0x89}, {0xEE, 0xFF}, {0xEF, 0xFF}};
  EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace quav
