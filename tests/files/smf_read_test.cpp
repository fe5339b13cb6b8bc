// Decoding of MIDI files into song terms: time conversion, note pairing,
// meta events, track layout by file type, system exclusive slots, limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>

#include "files/smf_read.h"
#include "smf_fixture.h"

namespace quav::test {
namespace {

// Checks how MIDI bytes built in memory decode into a song, with no song heap or file on disk
// involved. Most tests build tracks with Trk, wrap them with Smf, pass the bytes through Parse and
// compare the resulting tracks, maps, slots and summary counts. Parse expects success but does not
// stop on failure, so it still hands back whatever song was filled. The key table and the damaged
// wrappers bypass it, since they test a plain function and a refusal. Expected times are in song
// ticks, 120 to a quarter note, so a division of 120 leaves file ticks unchanged.
SmfSong Parse(const std::vector<uint8_t>& bytes) {
  SmfSong song;
  EXPECT_EQ(ParseSmf(bytes.data(), bytes.size(), &song), SMF_OK);
  return song;
}

// A note reduced to what the timing tests compare. The channel is left out, so tests that care
// about it look at the event's status byte as well. The defaulted equality is what lets whole
// vectors be compared in one expectation.
struct NoteSeen {
  uint32_t time;
  uint8_t key;
  uint16_t duration;
  bool operator==(const NoteSeen&) const = default;
};

// Keeps the track's event order and takes note-ons of all channels, because the mask drops the
// channel nibble. Note-offs need no handling: the decoder has already turned them into durations.
std::vector<NoteSeen> Notes(const SmfTrack& t) {
  std::vector<NoteSeen> out;
  for (const Event& e : t.events) {
    if ((e.status & 0xF0) == 0x90) out.push_back({e.time(), e.data1, e.duration});
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoteSeen. Without it a failed comparison would print raw bytes. The key is widened to int, or
// the stream would write it as a character.
void PrintTo(const NoteSeen& n, std::ostream* os) {
  *os << "{t " << n.time << " key " << int{n.key} << " len " << n.duration << "}";
}

// Start and end are each rounded, and the length is the difference between them. At division 480,
// ticks 2 and 6 are 0.5 and 1.5 song ticks, rounding to 1 and 2, so the length is 1. Ticks 3 and 5
// are 0.75 and 1.25, both rounding to 1, so the length is 0. Rounding the length by itself would
// give 1 there.
TEST(SmfRead, DivisionsConvertToNearestTickHalfUp) {
  struct Case {
    uint16_t division;
    uint32_t on, off;
    uint32_t start;
    uint16_t length;
  } cases[] = {
      {120, 7, 19, 7, 12},    {96, 96, 192, 120, 120}, {480, 1, 2, 0, 1},
      {480, 2, 6, 1, 1},      {480, 3, 5, 1, 0},       {1000, 4999, 10001, 600, 600},
      {7, 1, 2, 17, 17},      {32767, 32767, 65534, 120, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division);
    // The off is given as a delta from the on, so each case needs off to be no smaller than on.
    const SmfSong s = Parse(Smf(1, c.division, {Trk().On(c.on, 0, 60).Off(c.off - c.on, 0, 60).End()}));
    ASSERT_EQ(s.tracks.size(), 1u);
    EXPECT_EQ(Notes(s.tracks[0]), (std::vector<NoteSeen>{{c.start, 60, c.length}}));
  }
}

TEST(SmfRead, ConversionKeepsOrderAndNeverGivesNegativeLengths) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  Trk t;
  for (int i = 0; i < 2000; ++i) t.On(rng() % 5, 0, i % 128).Off(rng() % 3, 0, i % 128);
  t.End();
  // At 997 ticks a quarter, one file tick is about 0.12 song ticks, so many neighbouring events
  // round to the same tick. That is where order could be lost.
  const SmfSong s = Parse(Smf(1, 997, {t}));
  const auto& ev = s.tracks[0].events;
  ASSERT_EQ(ev.size(), 2000u);
  for (size_t i = 1; i < ev.size(); ++i) {
    ASSERT_LE(ev[i - 1].time(), ev[i].time());
    // Every note is at most 2 file ticks long: under one song tick, whole or none.
    ASSERT_LE(ev[i].duration, 1);
  }
}

// An SMPTE division counts real time, so the song tick of an event depends on the tempos before
// it. The high byte 0xE7 is -25 as a signed byte, the frame rate negated.
TEST(SmfRead, SmpteDivisionGoesThroughTheTempo) {
  // 25 frames of 40 ticks: 1000 file ticks a second.
  const uint16_t div = static_cast<uint16_t>(0xE7 << 8 | 40);
  // Default 120 per minute: one second is two quarter notes, 240 ticks.
  SmfSong s = Parse(Smf(1, div, {Trk().On(1000, 0, 60).Off(500, 0, 60).End()}));
  // The note starts at 1000 file ticks, one second or 240 song ticks, and lasts half a second, 120
  // ticks.
  EXPECT_EQ(Notes(s.tracks[0]), (std::vector<NoteSeen>{{240, 60, 120}}));
  // 60 per minute from the start, 240 from second 2: 120 + 4 x 120 ticks after 2 s.
  s = Parse(Smf(1, div, {Trk().Tempo(0, 1000000).Tempo(2000, 250000).On(1000, 0, 60).Off(1000, 0, 60).End()}));
  // The first two seconds at 60 per minute give 240 ticks. The third second at 240 per minute
  // gives 480, so the note starts at 720 and its one second lasts 480.
  EXPECT_EQ(Notes(s.tracks[0]), (std::vector<NoteSeen>{{240 + 480, 60, 480}}));
  // Two entries, not three: the tempo at tick 0 takes the place of the default.
  ASSERT_EQ(s.tempos.size(), 2u);
  EXPECT_EQ(s.tempos[1].tick, 240u);
  EXPECT_EQ(s.tempos[1].tempo, 240);
}

TEST(SmfRead, RunningStatusAndZeroVelocityOffs) {
  const SmfSong s = Parse(Smf(1, 120, {Trk().Msg(0, {0x91, 60, 100}).Msg(10, {62, 90}).Msg(10, {60, 0})
                                            .Msg(10, {62, 0}).Msg(0, {0xB1, 7, 99}).Msg(5, {10, 64}).End()}));
  // Two notes and two controllers. The zero-velocity note-ons end notes and leave no event of
  // their own.
  ASSERT_EQ(s.tracks[0].events.size(), 4u);
  EXPECT_EQ(Notes(s.tracks[0]), (std::vector<NoteSeen>{{0, 60, 20}, {10, 62, 20}}));
  EXPECT_EQ(s.tracks[0].events[0].status, 0x91);
  EXPECT_EQ(s.tracks[0].events[3].status, 0xB1);
  EXPECT_EQ(s.tracks[0].events[3].data1, 10);
  EXPECT_FALSE(s.summary.Lossy());
}

TEST(SmfRead, NotePairing) {
  // Two overlapping notes of one key end first in, first out; an off with
  // nothing sounding is dropped; a note still on at the end lasts to the
  // track's end. Channels are paired separately.
  const SmfSong s = Parse(Smf(1, 120, {Trk().On(0, 0, 60).On(10, 0, 60).On(0, 1, 60).Off(10, 0, 60)
                                            .Off(10, 0, 60).Off(0, 0, 60).Off(0, 1, 60).On(10, 0, 64).End(50)}));
  // The channel 0 offs at 20 and 30 end the notes begun at 0 and 10, 20 ticks each. A third off at
  // 30 finds nothing sounding. The last note starts at 40 and the track ends at 90, hence 50.
  EXPECT_EQ(Notes(s.tracks[0]),
            (std::vector<NoteSeen>{{0, 60, 20}, {10, 60, 20}, {10, 60, 20}, {40, 64, 50}}));
  EXPECT_EQ(s.tracks[0].events[2].status, 0x91);
  EXPECT_EQ(s.summary.count[SMF_OFF_WITHOUT_ON], 1u);
  EXPECT_EQ(s.summary.count[SMF_NOTE_NOT_ENDED], 1u);
}

TEST(SmfRead, EveryChannelMessageKind) {
  const SmfSong s = Parse(Smf(1, 120, {Trk().Msg(0, {0xA2, 60, 33}).Msg(1, {0xB3, 64, 127}).Msg(1, {0xC4, 19})
                                            .Msg(1, {0xD5, 77}).Msg(1, {0xE6, 0x12, 0x40}).End()}));
  // Program change and channel pressure carry one data byte, so their second is expected to be 0.
  const std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> want = {
      {0xA2, 60, 33}, {0xB3, 64, 127}, {0xC4, 19, 0}, {0xD5, 77, 0}, {0xE6, 0x12, 0x40}};
  std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> got;
  for (const Event& e : s.tracks[0].events) got.emplace_back(e.status, e.data1, e.data2);
  EXPECT_EQ(got, want);
}

// Each case follows a tempo of 120, so a case of 120 itself adds no entry. 428571 microseconds is
// the nearest whole value for 140 per minute and does not count as rounded, while 428000 is about
// 140.19 and does. 9000000 is about 6.67, so it is both rounded and clamped to 8.
TEST(SmfRead, TemposRoundAndClamp) {
  struct Case {
    uint32_t usec;
    int tempo;
    uint32_t rounded, clamped;
  } cases[] = {
      {500000, 120, 0, 0}, {600000, 100, 0, 0}, {428571, 140, 0, 0}, {454545, 132, 0, 0},
      {428000, 140, 1, 0}, {454000, 132, 1, 0},
      {10000000, 8, 0, 1}, {9000000, 8, 1, 1}, {200000, 250, 0, 1}, {7500000, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usec);
    const SmfSong s = Parse(Smf(1, 96, {Trk().Tempo(0, 500000).Tempo(96, c.usec).End()}));
    ASSERT_EQ(s.tempos.size(), c.tempo == 120 ? 1u : 2u);
    EXPECT_EQ(s.tempos.back().tick, c.tempo == 120 ? 0u : 120u);
    EXPECT_EQ(s.tempos.back().tempo, c.tempo);
    EXPECT_EQ(s.summary.count[SMF_TEMPO_ROUNDED], c.rounded);
    EXPECT_EQ(s.summary.count[SMF_TEMPO_CLAMPED], c.clamped);
  }
}

TEST(SmfRead, MeterChangesFallOnMeasureStarts) {
  // The second byte of a time signature is the power of two of the denominator: 3 means eighths.
  auto sig = [](int num, int dd) { return std::vector<uint8_t>{static_cast<uint8_t>(num), static_cast<uint8_t>(dd), 24, 8}; };
  // 3/4 at the start of measure 3 of 4/4 (tick 960); 6/8 at tick 1000 falls
  // inside measure 3 and moves to measure 4 (tick 1320).
  SmfSong s = Parse(Smf(1, 120, {Trk().Meta(0, 0x58, sig(4, 2)).Meta(960, 0x58, sig(3, 2)).Meta(40, 0x58, sig(6, 3)).End()}));
  ASSERT_EQ(s.meters.size(), 3u);
  EXPECT_EQ(s.meters[1].measure, 3u);
  EXPECT_EQ(s.meters[1].numerator, 3);
  EXPECT_EQ(s.meters[2].measure, 4u);
  EXPECT_EQ(s.meters[2].denominator_log2, 3);
  EXPECT_EQ(s.summary.count[SMF_METER_MOVED], 1u);
  // A meter the map cannot hold (1/128, 0/4) is left out and counted.
  s = Parse(Smf(1, 120, {Trk().Meta(0, 0x58, sig(3, 7)).Meta(0, 0x58, sig(0, 2)).End()}));
  ASSERT_EQ(s.meters.size(), 1u);
  // With both meters left out, the 4/4 at the start remains.
  EXPECT_EQ(s.meters[0].numerator, 4);
  EXPECT_EQ(s.summary.count[SMF_METER_BAD], 2u);
}

// Each row is sharps (flats negative), mode (0 major, 1 minor) and the tonic in semitones above C,
// or -1 when refused. A sharp raises the tonic by a fifth, 7 semitones, and minor adds 9: three
// sharps minor is 21 + 9 = 30, which is 6 modulo 12, F sharp.
TEST(SmfRead, KeyTonics) {
  const int cases[][3] = {{0, 0, 0}, {1, 0, 7}, {-1, 0, 5}, {-6, 0, 6}, {7, 0, 1}, {-7, 0, 11},
                          {0, 1, 9}, {-1, 1, 2}, {3, 1, 6}, {8, 0, -1}, {0, 2, -1}, {-8, 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(SmfKeyTonic(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(SmfRead, FirstSoundKeySignatureIsKept) {
  // Mode 5 makes the first signature bad, so the second, 0xFE or -2, is the one kept. Of the two
  // later ones, one repeats the kept key, and the count of changes is 1.
  const SmfSong s = Parse(Smf(1, 120, {Trk().Meta(0, 0x59, {0x00, 0x05}).Meta(0, 0x59, {0xFE, 0x00})
                                            .Meta(100, 0x59, {0x01, 0x00}).Meta(0, 0x59, {0xFE, 0x00}).End()}));
  EXPECT_EQ(s.key_signature, 10);  // two flats: B flat
  EXPECT_EQ(s.summary.count[SMF_KEY_BAD], 1u);
  EXPECT_EQ(s.summary.count[SMF_KEY_CHANGES], 1u);
}

TEST(SmfRead, TrackNames) {
  // Each track has a note because a track without music would be dropped and its name moved to the
  // comments.
  const SmfSong s = Parse(Smf(1, 120, {Trk().Name("  Piano  ").Name("Second").On(0, 0, 1).Off(1, 0, 1).End(),
                                       Trk().Name("A very long track name").On(0, 0, 1).Off(1, 0, 1).End(),
                                       Trk().Name(std::string("Gr\x01n", 4)).On(0, 0, 1).Off(1, 0, 1).End()}));
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[0].name, "Piano");
  // Names are cut to 15 characters; the spaces around "Piano" are trimmed and not counted as
  // shortening.
  EXPECT_EQ(s.tracks[1].name, "A very long tra");
  EXPECT_EQ(s.tracks[2].name, "Gr?n");
  EXPECT_EQ(s.summary.count[SMF_NAME_SHORTENED], 1u);
  EXPECT_EQ(s.summary.count[SMF_META_NOT_KEPT], 1u);  // the second name
}

TEST(SmfRead, ATrackWithoutMusicIsNoTrackAndItsNameGoesToTheComments) {
  // A type 1 file's usual first track: title, tempo and meter only.
  const SmfSong s = Parse(Smf(1, 120, {Trk().Name("My Song").Tempo(0, 500000).End(),
                                       Trk().Name("Bass").On(0, 1, 40).Off(60, 1, 40).End(),
                                       Trk().Name("Words").End(),
                                       Trk().Name("Drums").On(0, 9, 36).Off(60, 9, 36).End()}));
  ASSERT_EQ(s.tracks.size(), 2u);
  // The kept tracks close up, so the file's second and fourth become 0 and 1.
  EXPECT_EQ(s.tracks[0].name, "Bass");
  EXPECT_EQ(s.tracks[1].name, "Drums");
  EXPECT_EQ(s.comments, "My Song\nWords\n");
}

TEST(SmfRead, TypeZeroSplitsByChannel) {
  const SmfSong s = Parse(Smf(0, 120, {Trk().Name("Song").On(0, 9, 36).On(0, 0, 60).Msg(5, {0xC9, 3})
                                            .Sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).Off(5, 9, 36)
                                            .Off(0, 0, 60).End()}));
  // The size does not depend on which channels are used. A channel's events go to the track with
  // its number, and dumps get a track of their own.
  ASSERT_EQ(s.tracks.size(), 17u);
  EXPECT_EQ(Notes(s.tracks[0]), (std::vector<NoteSeen>{{0, 60, 10}}));
  EXPECT_EQ(Notes(s.tracks[9]), (std::vector<NoteSeen>{{0, 36, 10}}));
  ASSERT_EQ(s.tracks[9].events.size(), 2u);
  EXPECT_EQ(s.tracks[9].events[1].status, 0xC9);
  EXPECT_EQ(s.tracks[0].name, "Song");
  EXPECT_EQ(s.tracks[9].name, "Song");
  // A channel with no events does not receive the song name.
  EXPECT_EQ(s.tracks[1].name, "");
  ASSERT_EQ(s.tracks[SMF_SYSEX_TRACK].events.size(), 1u);
  EXPECT_EQ(s.tracks[SMF_SYSEX_TRACK].events[0].status, 0xF0);
}

TEST(SmfRead, TypeTwoPatternsFollowEachOther) {
  const SmfSong s = Parse(Smf(2, 120, {Trk().On(0, 0, 60).Off(100, 0, 60).End(20),
                                       Trk().Tempo(0, 1000000).On(10, 1, 62).Off(10, 1, 62).End()}));
  ASSERT_EQ(s.tracks.size(), 2u);
  // The first pattern ends at 120, not at its last note-off, because the delta before End of Track
  // counts. Times of the second pattern are shifted by that much.
  EXPECT_EQ(Notes(s.tracks[1]), (std::vector<NoteSeen>{{130, 62, 10}}));
  ASSERT_EQ(s.tempos.size(), 2u);
  EXPECT_EQ(s.tempos[1].tick, 120u);
  EXPECT_EQ(s.tempos[1].tempo, 60);
}

TEST(SmfRead, SysexDumpsShareSlotsUpToSixtyFour) {
  Trk t;
  t.Sysex(0, 0xF0, {0x41, 0x10, 0xF7}).Sysex(10, 0xF0, {0x41, 0x10, 0xF7});
  // A dump in three packets, a controller between them; the event goes
  // where the dump is complete.
  t.Sysex(10, 0xF0, {0x43, 0x01}).Msg(2, {0xB0, 1, 2}).Sysex(3, 0xF7, {0x02}).Sysex(5, 0xF7, {0x03, 0xF7});
  // Escaped bytes outside a dump are not kept.
  t.Sysex(0, 0xF7, {0xF8});
  // Two slots are already taken, so 62 of these 63 distinct dumps fit and the last is counted as
  // lost.
  for (int i = 0; i < 63; ++i) t.Sysex(1, 0xF0, {0x7D, static_cast<uint8_t>(i), 0xF7});
  const SmfSong s = Parse(Smf(1, 120, {t.End()}));
  ASSERT_EQ(s.slots.size(), 64u);
  // A slot holds the dump with its leading 0xF0, which the file stores as the status byte; the
  // 0xF7 that starts a later packet is left out.
  EXPECT_EQ(s.slots[0], (std::vector<uint8_t>{0xF0, 0x41, 0x10, 0xF7}));
  EXPECT_EQ(s.slots[1], (std::vector<uint8_t>{0xF0, 0x43, 0x01, 0x02, 0x03, 0xF7}));
  const auto& ev = s.tracks[0].events;
  ASSERT_EQ(ev.size(), 4u + 62u);
  // The event's data1 is the slot number, so equal dumps both point to slot 0.
  EXPECT_EQ(ev[0].data1, 0);
  EXPECT_EQ(ev[1].data1, 0);
  EXPECT_EQ(ev[2].status, 0xB0);
  EXPECT_EQ(ev[3].data1, 1);
  // The packets fall at 20, 25 and 30; the controller at 22 therefore comes before the dump's
  // event.
  EXPECT_EQ(ev[3].time(), 30u);
  EXPECT_EQ(s.summary.count[SMF_SYSEX_SLOTS_FULL], 1u);
  EXPECT_EQ(s.summary.count[SMF_SYSEX_INCOMPLETE], 1u);
}

TEST(SmfRead, LongNotesLateEventsAndFullTracksAreClampedAndCounted) {
  // 0x0FFFFFFF is the largest delta four bytes can hold. Added to the 70000 ticks before it, it
  // passes the largest song time, so the note and the program change both land on TIME_MASK.
  SmfSong s = Parse(Smf(1, 120, {Trk().On(0, 0, 60).Off(70000, 0, 60).On(0x0FFFFFFF, 0, 61).Off(0, 0, 61)
                                     .Msg(10, {0xC0, 1}).End()}));
  ASSERT_EQ(s.tracks[0].events.size(), 3u);
  EXPECT_EQ(s.tracks[0].events[0].duration, 0xFFFF);
  EXPECT_EQ(s.tracks[0].events[1].time(), TIME_MASK);
  EXPECT_EQ(s.tracks[0].events[2].time(), TIME_MASK);
  EXPECT_EQ(s.summary.count[SMF_DURATION_CLAMPED], 1u);
  EXPECT_EQ(s.summary.count[SMF_TIME_CLAMPED], 2u);

  Trk big;
  // The mask keeps the program number below 0x80, where it would read as a status byte.
  for (uint32_t i = 0; i < MAX_STREAM_EVENTS; ++i) big.Msg(1, {0xC0, static_cast<uint8_t>(i & 0x7F)});
  big.On(1, 0, 60).Off(1, 0, 60).End();
  s = Parse(Smf(1, 120, {big}));
  EXPECT_EQ(s.tracks[0].events.size(), MAX_STREAM_EVENTS);
  EXPECT_EQ(s.summary.count[SMF_TRACK_FULL], 1u);
  EXPECT_EQ(s.summary.count[SMF_OFF_WITHOUT_ON], 0u);  // the dropped note's off goes with it
}

TEST(SmfRead, TracksPastTwoHundredFiftySixAreDropped) {
  std::vector<Trk> many(257);
  for (Trk& t : many) t.On(0, 0, 60).Off(1, 0, 60).End();
  const SmfSong s = Parse(Smf(1, 120, many));
  EXPECT_EQ(s.tracks.size(), 256u);
  // The count from the file is kept as it was, even though one track is dropped.
  EXPECT_EQ(s.file_tracks, 257);
  EXPECT_EQ(s.summary.count[SMF_TRACKS_DROPPED], 1u);
}

TEST(SmfRead, RiffWrapperIsUnwrapped) {
  const std::vector<uint8_t> smf = Smf(1, 120, {Trk().On(0, 0, 60).Off(1, 0, 60).End()});
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
  const uint32_t n = static_cast<uint32_t>(smf.size());
  // RIFF lengths are little-endian, unlike the big-endian ones in the MIDI data they wrap.
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<uint8_t>(n >> (8 * i)));
  riff.insert(riff.end(), smf.begin(), smf.end());
  EXPECT_TRUE(LooksLikeSmf(riff.data(), riff.size()));
  const SmfSong s = Parse(riff);
  EXPECT_EQ(s.tracks[0].events.size(), 1u);
}

// Wrappers whose chunks end at or past the end of the data: none is MIDI,
// and none may read past the bytes given.
TEST(SmfRead, DamagedRiffWrappersAreNotMidi) {
  auto riff = [](std::vector<uint8_t> chunks) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'};
    v.insert(v.end(), chunks.begin(), chunks.end());
    return v;
  };
  // In the first case the chunk's data ends at byte 25, the end of the data, and stepping over a
  // pad byte would give 26. In the fourth, the length plus its pad byte wraps to 0 in 32-bit
  // arithmetic.
  const std::vector<std::vector<uint8_t>> cases = {
      riff({'L', 'I', 'S', 'T', 5, 0, 0, 0, 1, 2, 3, 4, 5}),         // odd chunk, no pad byte, at the end
      riff({'L', 'I', 'S', 'T', 5, 0, 0, 0, 1, 2, 3, 4, 5, 0}),      // odd chunk and its pad byte
      riff({'L', 'I', 'S', 'T', 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 'd'}), // a chunk name cut short
      riff({'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}),  // length past the end
      riff({'L', 'I', 'S', 'T', 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),  // length one past the end
  };
  for (const std::vector<uint8_t>& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    // Exactly sized copies, so a read past the end is caught by the sanitizer build.
    auto exact = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    EXPECT_FALSE(LooksLikeSmf(exact.get(), bytes.size()));
    SmfSong song;
    EXPECT_EQ(ParseSmf(exact.get(), bytes.size(), &song), SMF_NOT_MIDI);
  }
}

}  // namespace
}  // namespace quav::test
