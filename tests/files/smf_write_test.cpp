// The MIDI file writer: what it writes reads back to the same song, and
// --as-played applies the playback modifiers.
#include <gtest/gtest.h>

#include <tuple>

#include "files/smf_import.h"
#include "files/smf_read.h"
#include "files/smf_write.h"
#include "smf_fixture.h"
#include "song/ownstring.h"

namespace quav::test {
namespace {

// Checks the MIDI file writer by reading its bytes back, with no file on disk. A test fills the
// global track table and song settings, exports them to a byte vector, and either parses that into
// a separate SmfSong or imports it over the live song. Events are then compared as tuples of time,
// status, two data bytes and duration. The as-played test loads one event at a time with one set
// of track modifiers, so the table must be cleared between its cases.
class SmfWrite : public SmfSongTest {
 protected:
  // The live song is not touched, so a test can go on using the tracks it filled. The expectations
  // here hold for every export: format 1, 120 ticks per quarter note, and nothing lost in parsing.
  // They do not stop the test, so the caller still gets whatever was parsed.
  SmfSong Reread(bool as_played = false) {
    const std::vector<uint8_t> bytes = ExportMidiBytes({as_played});
    SmfSong s;
    EXPECT_EQ(ParseSmf(bytes.data(), bytes.size(), &s), SMF_OK);
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.division, 120);
    EXPECT_FALSE(s.summary.Lossy()) << SmfSummaryLine(s.summary);
    return s;
  }
};

using EventTuple = std::tuple<uint32_t, uint8_t, uint8_t, uint8_t, uint16_t>;

// Tuples compare field by field with ==, so whole event lists can be checked in one expectation.
std::vector<EventTuple> Tuples(const std::vector<Event>& ev) {
  std::vector<EventTuple> out;
  for (const Event& e : ev) out.emplace_back(e.time(), e.status, e.data1, e.data2, e.duration);
  return out;
}

// Copies the events out at once; the pointer is into the stream's own storage and is not kept.
std::vector<EventTuple> Tuples(const Stream& s) {
  const Event* ev = StreamEvents(s);
  return Tuples(std::vector<Event>(ev, ev + s.count));
}

TEST_F(SmfWrite, SongReadsBackUnchanged) {
  // Two complete messages in one slot, F0 41 10 42 F7 and F0 7E F7. The event at tick 401 plays
  // slot 3 and so stands for both.
  const std::vector<uint8_t> dump = {0xF0, 0x41, 0x10, 0x42, 0xF7, 0xF0, 0x7E, 0xF7};
  ASSERT_EQ(SongSetSlot(3, dump.data(), static_cast<uint32_t>(dump.size())), 1);
  SongSetKeySignature(3);  // E flat
  ASSERT_TRUE(InsertMeterChange(3, 7, 3));
  ASSERT_TRUE(InsertMeterChange(5, 2, 0));
  ASSERT_TRUE(InsertTempoChange(0, 132, false));
  ASSERT_TRUE(InsertTempoChange(500, 61, false));
  const std::vector<Event> a = {MakeEvent(0, 0x90, 60, 100, 120), MakeEvent(0, 0x90, 64, 90, 0),
                                MakeEvent(10, 0xB0, 7, 127), MakeEvent(20, 0xE0, 0x00, 0x40),
                                MakeEvent(120, 0x90, 60, 1, 5), MakeEvent(300, 0xA0, 60, 20),
                                MakeEvent(400, 0xC0, 12), MakeEvent(400, 0xD0, 99), MakeEvent(401, 0xF0, 3)};
  // Extremes of the fields: the longest duration 16 bits can hold, and a note that starts 10 ticks
  // before the largest event time but lasts 20, so its end lies past what an event time can
  // express.
  const std::vector<Event> b = {MakeEvent(7, 0x99, 36, 127, 65535), MakeEvent(TIME_MASK - 10, 0x95, 40, 50, 20)};
  for (const Event& e : a) ASSERT_EQ(InsertEvent(tracks[0].stream, tracks[0].stream.count, e), 1);
  for (const Event& e : b) ASSERT_EQ(InsertEvent(tracks[7].stream, tracks[7].stream.count, e), 1);
  SetString(&tracks[0].name, "Lead");
  SetString(&tracks[3].name, "Named only");

  // Every track reads back on its own number; the tempo track is none.
  const SmfSong s = Reread();
  // Track 7 is the highest one in use, so 8 tracks come back, with the unused ones between kept as
  // empty places.
  ASSERT_EQ(s.tracks.size(), 8u);
  std::vector<EventTuple> want = Tuples(a);
  std::get<4>(want[1]) = 1;  // a length of 0 plays, and is written, as 1
  // Each dump of the slot is a message of its own; they read back as two
  // slots, numbered in the order the file uses them.
  std::get<2>(want.back()) = 0;
  // The copy has the same tick, 401, and differs only in its slot number, 1 instead of 0.
  want.push_back(want.back());
  std::get<2>(want.back()) = 1;
  EXPECT_EQ(Tuples(s.tracks[0].events), want);
  EXPECT_EQ(Tuples(s.tracks[7].events), Tuples(b));
  EXPECT_EQ(s.tracks[0].name, "Lead");
  EXPECT_EQ(s.tracks[3].name, "Named only");
  EXPECT_TRUE(s.tracks[3].events.empty());
  EXPECT_EQ(s.tracks[7].name, "");
  EXPECT_TRUE(s.tracks[1].events.empty() && s.tracks[1].name.empty());
  EXPECT_EQ(s.comments, "");
  ASSERT_EQ(s.slots.size(), 2u);  // the slot's two dumps, each its own event
  EXPECT_EQ(s.slots[0], std::vector<uint8_t>(dump.begin(), dump.begin() + 5));
  EXPECT_EQ(s.slots[1], std::vector<uint8_t>(dump.begin() + 5, dump.end()));
  EXPECT_EQ(s.key_signature, 3);
  // The first entry is the meter the song starts with; the two inserted changes follow it.
  ASSERT_EQ(s.meters.size(), 3u);
  EXPECT_EQ(std::make_tuple(s.meters[1].measure, s.meters[1].numerator, s.meters[1].denominator_log2),
            std::make_tuple(3u, 7, 3));
  EXPECT_EQ(std::make_tuple(s.meters[2].measure, s.meters[2].numerator, s.meters[2].denominator_log2),
            std::make_tuple(5u, 2, 0));
  // The change at tick 0 takes the place of the starting tempo, so there are two entries and not
  // three.
  ASSERT_EQ(s.tempos.size(), 2u);
  EXPECT_EQ(std::make_tuple(s.tempos[0].tick, s.tempos[0].tempo), std::make_tuple(0u, 132));
  EXPECT_EQ(std::make_tuple(s.tempos[1].tick, s.tempos[1].tempo), std::make_tuple(500u, 61));
}

TEST_F(SmfWrite, ReimportGivesTheSameSong) {
  ASSERT_EQ(InsertEvent(tracks[2].stream, 0, MakeEvent(30, 0x92, 70, 80, 40)), 1);
  ASSERT_EQ(InsertEvent(tracks[2].stream, 1, MakeEvent(30, 0x92, 72, 81, 10)), 1);
  // The first key 72 runs from 30 to 40, so its end and the new strike share tick 40. The end has
  // to come first in the file, or it would cut off the new note and leave the old one sounding.
  ASSERT_EQ(InsertEvent(tracks[2].stream, 2, MakeEvent(40, 0x92, 72, 82, 5)), 1);  // restruck as it ends
  const auto before = Tuples(tracks[2].stream);
  SetString(&tracks[2].name, "Bells");
  const std::vector<uint8_t> bytes = ExportMidiBytes({});
  SmfSummary summary;
  std::string error;
  // Import replaces the live song, which is why the tuples were taken beforehand.
  ASSERT_EQ(ImportMidiBytes(bytes.data(), bytes.size(), &summary, &error), 1) << error;
  EXPECT_FALSE(summary.Lossy()) << SmfSummaryLine(summary);
  EXPECT_EQ(Tuples(tracks[2].stream), before) << "back on its own number";
  EXPECT_STREQ(tracks[2].name, "Bells");
  EXPECT_FALSE(tracks[2].flags & TRACK_MUTED);
  EXPECT_EQ(tracks[0].stream.count, 0);  // the tempo track is no track
  EXPECT_EQ(tracks[1].stream.count, 0);
}

// A channel of -1 keeps the event's own. Keys out of range move by octaves: 120 + 20 = 140 comes
// down to 116, and 60 - 70 = -10 goes up to 2. Velocities are clamped to 1 to 127, so a note never
// turns into velocity 0, which MIDI reads as a note off. Times stop at 0.
TEST_F(SmfWrite, AsPlayedAppliesThePlaybackModifiers) {
  struct Case {
    const char* what;
    int8_t channel, key_plus, vel_plus;
    int16_t offset;
    uint8_t flags;
    Event in;
    std::vector<EventTuple> out;  // empty: the track is not written
  } cases[] = {
      {"plain", -1, 0, 0, 0, 0, MakeEvent(50, 0x93, 60, 100, 10), {{50, 0x93, 60, 100, 10}}},
      {"forced channel", 9, 0, 0, 0, 0, MakeEvent(50, 0xB3, 7, 100), {{50, 0xB9, 7, 100, 0}}},
      {"key up", -1, 5, 0, 0, 0, MakeEvent(50, 0x90, 60, 100, 10), {{50, 0x90, 65, 100, 10}}},
      {"key past 127", -1, 20, 0, 0, 0, MakeEvent(50, 0x90, 120, 100, 10), {{50, 0x90, 128 % 12 + 108, 100, 10}}},
      {"key below 0", -1, -70, 0, 0, 0, MakeEvent(50, 0x90, 60, 100, 10), {{50, 0x90, 2, 100, 10}}},
      {"velocity floor", -1, 0, -127, 0, 0, MakeEvent(50, 0x90, 60, 100, 10), {{50, 0x90, 60, 1, 10}}},
      {"velocity ceiling", -1, 0, 100, 0, 0, MakeEvent(50, 0x90, 60, 100, 10), {{50, 0x90, 60, 127, 10}}},
      // Data bytes with the top bit set (a file may hold them) play as
      // their seven bits.
      {"top bits", -1, 5, 10, 0, 0, MakeEvent(50, 0x90, 0x80 | 60, 0x80 | 100, 10), {{50, 0x90, 65, 110, 10}}},
      {"offsets leave controllers alone", -1, 12, 12, 0, 0, MakeEvent(50, 0xB0, 60, 100), {{50, 0xB0, 60, 100, 0}}},
      {"later", -1, 0, 0, 30, 0, MakeEvent(50, 0xC0, 4), {{80, 0xC0, 4, 0, 0}}},
      {"earlier than 0", -1, 0, 0, -80, 0, MakeEvent(50, 0xC0, 4), {{0, 0xC0, 4, 0, 0}}},
      {"muted", -1, 0, 0, 0, TRACK_MUTED, MakeEvent(50, 0xC0, 4), {}},
      {"archived", -1, 0, 0, 0, TRACK_ARCHIVED, MakeEvent(50, 0xC0, 4), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTrackTable();
    Track& t = tracks[5];
    ASSERT_EQ(InsertEvent(t.stream, 0, c.in), 1);
    t.channel = c.channel;
    t.key_plus = c.key_plus;
    t.vel_plus = c.vel_plus;
    t.offset = c.offset;
    t.flags = c.flags;
    const SmfSong s = Reread(true);
    // Track 5 is the only one with events, so leaving it out leaves no tracks at all.
    if (c.out.empty()) {
      EXPECT_TRUE(s.tracks.empty());
      continue;
    }
    // The index stays 5 in the file, with five empty tracks before it.
    ASSERT_EQ(s.tracks.size(), 6u);
    EXPECT_EQ(Tuples(s.tracks[5].events), c.out);
  }
}

TEST(SmfKeys, EveryTonicRoundTripsInItsSpelling) {
  // Indexed by semitones above C; positive counts are sharps, negative ones flats. Each sharp
  // moves the tonic up 7 semitones modulo 12, so -5 gives -35, which is 1. Tonic 6 could be six
  // sharps or six flats, and the flats are chosen.
  const int want[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(SmfSharpsForTonic(k), want[k]) << k;
    EXPECT_EQ(SmfKeyTonic(SmfSharpsForTonic(k), 0), k);
  }
}

}  // namespace
}  // namespace quav::test
