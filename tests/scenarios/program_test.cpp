// The whole program, as a musician meets it: start-up, keys, the screen and
// the bytes the interface gets.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/song_session.h"
#include "files/workfile.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/midiport/midi_port.h"
#include "platform/timer.h"
#include "scenarios/scenario.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/tempo.h"

namespace quav::scenario {
namespace {

// True if `part` occurs in `all` in this order without gaps.
bool Contains(const std::vector<uint8_t>& all, const std::vector<uint8_t>& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// A type-0 Standard MIDI File: 120 bpm (the default), eight quarter notes.
void WriteEightQuarters(const std::string& path) {
  std::string track;
  for (int i = 0; i < 8; ++i) {
    track += std::string("\x00\x90\x3C\x64", 4);
    track += std::string("\x83\x60\x80\x3C\x40", 5);  // 480 ticks later
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);  // 480 per quarter
  const uint32_t n = static_cast<uint32_t>(track.size());
  file += "MTrk";
  file += static_cast<char>(n >> 24);
  file += static_cast<char>(n >> 16);
  file += static_cast<char>(n >> 8);
  file += static_cast<char>(n);
  file += track;
  std::ofstream(path, std::ios::binary) << file;
}

TEST(Program, FreshStartConfiguresTheInterfaceAndPlaysInTime) {
  Script s;
  s.args = {"EIGHT.MID"};
  s.prepare = [](const std::string& dir) { WriteEightQuarters(dir + "/EIGHT.MID"); };
  // The sign-on key, then Play; eight quarters at 120 bpm take 4 seconds.
  s.keys = {{F(4)}, {"\x07", 6000}};  // Ctrl-G only beeps: time passes
  s.check = [](Live& run) {
    const std::vector<uint8_t> fixed = {0xEC, 0xFF, 0xE7, 0x04, 0x34, 0x8C, 0x96, 0x38,
                                        0x39, 0x8F, 0x98, 0x9A, 0x9C, 0x9E, 0x30};
    EXPECT_TRUE(Contains(run.host_bytes, fixed)) << "the start-up configuration";
    std::vector<uint8_t> notes;
    for (uint8_t b : run.MidiOut()) {
      if (b == 0x3C) notes.push_back(b);
    }
    EXPECT_EQ(notes.size(), 16u) << "eight notes on and off";
    EXPECT_GE(now, 8u * 120 - 5) << "Now reached the end of the song in the time it takes";
  };
  Play(s);
}

// A song with thru off, channels 1-4 and 9 accepted and tempo 90, written as
// a work file before the program starts.
void WriteSongWithSettings(const std::string& path) {
  ASSERT_TRUE(OpenSongSession(1u << 20));
  ASSERT_TRUE(SetTempoAt(0, 90, false));
  realtime.midi_thru = false;
  realtime.accept_mask = 0x010F;
  ASSERT_EQ(InsertEvent(tracks[0].stream, 0, MakeEvent(0, 0x90, 60, 100, 120)), 1);
  ASSERT_TRUE(SaveWorkFile(path.c_str()).ok());
  CloseSongSession();
  realtime = RealtimeSettings{};
}

TEST(Program, StoppingEndsTheNotesThatSound) {
  Script s;
  s.args = {"EIGHT.MID"};
  s.prepare = [](const std::string& dir) { WriteEightQuarters(dir + "/EIGHT.MID"); };
  s.keys = {{F(4)}, {F(4), 1250}};  // stop in the middle of the third note
  s.check = [](Live& run) {
    const std::vector<uint8_t> out = run.MidiOut();
    int sounding = 0;
    for (size_t i = 0; i + 2 < out.size(); ++i) {
      if ((out[i] & 0xF0) == 0x90 && out[i + 1] == 0x3C) sounding += out[i + 2] ? 1 : -1;
      if ((out[i] & 0xF0) == 0x80 && out[i + 1] == 0x3C) --sounding;
    }
    EXPECT_EQ(sounding, 0) << "every note started is ended";
    EXPECT_FALSE(playing);
  };
  Play(s);
}

// A type-1 file at 480 per quarter: a bass of half notes (key 36, channel
// 2) on its first track, quarter notes (key 60, channel 1) on its second.
void WriteBassAndMelody(const std::string& path) {
  auto chunk = [](const std::string& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::string c = "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8) c += static_cast<char>(n >> shift);
    return c + body;
  };
  std::string bass, melody;
  for (int i = 0; i < 4; ++i) {
    bass += std::string("\x00\x91\x24\x64", 4);
    bass += std::string("\x87\x40\x81\x24\x40", 5);  // 960 ticks later
  }
  for (int i = 0; i < 8; ++i) {
    melody += std::string("\x00\x90\x3C\x64", 4);
    melody += std::string("\x83\x60\x80\x3C\x40", 5);
  }
  const std::string end("\x00\xFF\x2F\x00", 4);
  std::string file("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xE0", 14);
  file += chunk(bass + end) + chunk(melody + end);
  std::ofstream(path, std::ios::binary) << file;
}

// Stopping in the middle of a half note of one track and a quarter note of
// another ends both, on their own channels.
TEST(Program, StoppingEndsTheNotesOfEveryTrack) {
  Script s;
  s.args = {"BASS.MID"};
  s.prepare = [](const std::string& dir) { WriteBassAndMelody(dir + "/BASS.MID"); };
  s.keys = {{F(4)}, {F(4), 800}};  // 1.6 beats in
  s.check = [](Live& run) {
    const std::vector<uint8_t> out = run.MidiOut();
    int sounding[16][128] = {};
    int started = 0;
    for (size_t i = 0; i + 2 < out.size(); ++i) {
      const int kind = out[i] & 0xF0, ch = out[i] & 0x0F, key = out[i + 1];
      if (kind != 0x80 && kind != 0x90) continue;
      if (out[i + 1] >= 0x80 || out[i + 2] >= 0x80) continue;
      const bool on = kind == 0x90 && out[i + 2] != 0;
      sounding[ch][key] += on ? 1 : -1;
      started += on;
      i += 2;
    }
    EXPECT_GE(started, 3) << "the first bass note and two melody notes";
    for (int ch = 0; ch < 16; ++ch)
      for (int key = 0; key < 128; ++key)
        EXPECT_EQ(sounding[ch][key], 0) << "channel " << ch + 1 << " key " << key;
  };
  Play(s);
}

TEST(Program, ALoadedSongsSettingsReachTheInterface) {
  Script s;
  s.args = {"SET.WRK"};
  s.prepare = [](const std::string& dir) { WriteSongWithSettings(dir + "/SET.WRK"); };
  s.check = [](Live& run) {
    // After the reset for the loaded song: its tempo, the meter, relative
    // tempo 1.00, bender on (an installation setting, not the song's), thru
    // off, the channel masks, the internal clock.
    EXPECT_TRUE(Contains(run.host_bytes,
                         {0xFF, 0xE0, 90, 0xE6, 4, 0xE4, 24, 0xE1, 64, 0x87, 0x88, 0xEE, 0x0F, 0xEF, 0x01, 0x80}));
  };
  Play(s);
}

TEST(Program, AShortDamagedRiffFileNamedAtStartIsRefusedWithAMessage) {
  Script s;
  s.args = {"BAD.MID"};
  s.prepare = [](const std::string& dir) {
    std::ofstream(dir + "/BAD.MID", std::ios::binary) << std::string("RIFF\x0d\0\0\0RMIDLIST\x01\0\0\0a", 21);
  };
  s.check = [](Live& run) {
    const std::string screen = run.Rows(0, 24);
    EXPECT_NE(screen.find("Not a Quaverly 2.0 file"), std::string::npos) << screen;
  };
  Play(s);
}

TEST(Program, SavingOverAReadOnlyWorkFileIsRefusedAndTheFileKept) {
  Script s;
  s.args = {"SET.WRK"};
  s.prepare = [](const std::string& dir) {
    WriteSongWithSettings(dir + "/SET.WRK");
    ASSERT_EQ(chmod((dir + "/SET.WRK").c_str(), 0444), 0);
  };
  s.keys = {{Alt('f')}, {"s", 100}};  // File / Save
  s.check = [](Live& run) {
    const std::string screen = run.Rows(0, 24);
    EXPECT_NE(screen.find("Cannot save file"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Permission denied"), std::string::npos) << screen;
    struct stat st {};
    ASSERT_EQ(stat((run.dir + "/SET.WRK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
  };
  Play(s);
}

TEST(Program, AnEndpointNoticeReachesTheMessageLine) {
  Script s;
  s.check = [](Live& run) {
    std::thread t([] { MidiNotice("MIDI Out: the endpoint went away"); });
    t.join();
    RunPeriodicJobs();
    EXPECT_EQ(run.term.Row(24).substr(0, 32), "MIDI Out: the endpoint went away");
  };
  Play(s);
}

TEST(Program, TheMemoryMapOpensWithThePassword) {
  Script s;
  s.prepare = [](const std::string&) {
    setenv("QUAV_DIAG_PASSWORD", "Sesame7", 1);
    setenv("QUAV_HEAP_KB", "256", 1);  // a map that fits on the screen
  };
  s.keys = {{Alt('d')}, {"y", 100}, {"Sesame7", 100}, {ENTER, 100}};
  s.check = [](Live& run) {
    // The map is a few rows longer than the screen (the help window is one
    // of its blocks): the heading has scrolled away, the handles follow one
    // another down to the free block and the end line.
    const std::string rows = run.Rows(0, 24);
    for (const char* line : {"Handle   1:", "Handle   2:", "Handle   3:", "End. Press a key to continue...."})
      EXPECT_NE(rows.find(line), std::string::npos) << line << "\n" << rows;
    EXPECT_LT(rows.find("Handle   1:"), rows.find("Handle   3:"));
  };
  Play(s);
}

TEST(Program, MarkKeysAndTheTimeWindowSetFromAndThru) {
  Script s;
  // Next measure (Ctrl-PgDn), From = Now (F9); next measure again, then a
  // click on the Thru field sets Thru = Now.
  s.args = {"EIGHT.MID"};
  s.prepare = [](const std::string& dir) { WriteEightQuarters(dir + "/EIGHT.MID"); };
  s.keys = {{"\x1b[6;5~"},
            {F(9), 100},
            {"\x1b[6;5~", 100},
            {"\x1b[<0;58;23M", 100},
            {"\x1b[<0;58;23m", 50}};
  s.check = [](Live& run) {
    // Next measure lands on a measure's last tick.
    EXPECT_EQ(from_time, 479u);
    EXPECT_EQ(now, 959u);
    EXPECT_EQ(thru_time, 959u);
    EXPECT_EQ(run.term.Row(22).substr(14, 8), "1:04:119") << "the From field";
  };
  Play(s);
}

// The song ends while the Track menu is pulled down over the Event view:
// the stop redraws the view, and the menu box stays on top of it.
TEST(Program, PlaybackEndingUnderAPulledDownMenuLeavesTheMenuOnTop) {
  Script s;
  s.args = {"EIGHT.MID"};
  s.prepare = [](const std::string& dir) { WriteEightQuarters(dir + "/EIGHT.MID"); };
  // The Event view, Play, the Track menu; the song (4 seconds) ends while
  // the menu is open (Ctrl-G, which the menu does not take, lets the time
  // pass).
  s.keys = {{CtrlF(6)}, {F(4), 100}, {Alt('t'), 100}, {"\x07", 6000}};
  s.check = [](Live& run) {
    EXPECT_FALSE(playing);
    EXPECT_EQ(run.Rows(1, 4),
              "                    TRK  CH  TIME   ┌─────────────────────────┐                 \n"
              "                      1   1      2:0│ Name...                 │0              ▲ \n"
              "                                 2:0│ Name2...                │               ░ \n"
              "                                    │ Active                  │               ░ \n");
  };
  Play(s);
}

// Track / Name while the song plays: Now is redrawn all the time, and the
// cursor stays, shown, in the name field being typed in.
TEST(Program, TheCursorStaysInAFieldWhileNowIsRedrawn) {
  Script s;
  s.args = {"EIGHT.MID"};
  s.prepare = [](const std::string& dir) { WriteEightQuarters(dir + "/EIGHT.MID"); };
  // Ctrl-G only beeps in the field: time passes.
  s.keys = {{F(4), 100}, {Alt('t'), 100}, {"n", 100}, {"Bass", 100}, {"\x07", 1000}};
  s.check = [](Live& run) {
    EXPECT_TRUE(playing);
    EXPECT_NE(run.term.Row(8).find("New name:│Bass"), std::string::npos) << run.term.Row(8);
    EXPECT_TRUE(run.term.CursorVisible());
    EXPECT_EQ(run.term.CursorRow(), 8);
    EXPECT_EQ(run.term.CursorCol(), 39) << "after \"Bass\"";
  };
  Play(s);
}

}  // namespace
}  // namespace quav::scenario
