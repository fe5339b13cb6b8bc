// The damaged-file corpus: one file per kind of damage, each imported from
// disk. What is sound loads, the damage is reported, nothing crashes, and a
// refused file leaves the song as it was. The files are written to
// smf-damaged/ in the build folder, where the fuzz target can take them as
// seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "files/smf_import.h"
#include "smf_fixture.h"

namespace quav::test {
namespace {

struct DamagedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* refused;  // error text when the file is refused, else null
  SmfNote note;         // the reason reported (SMF_NOTE_COUNT: none)
  uint32_t events;      // events loaded over all tracks
};

std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t drop) {
  v.resize(v.size() - drop);
  return v;
}

std::vector<uint8_t> With(std::vector<uint8_t> v, size_t at, uint8_t byte) {
  if (at < v.size()) *(v.begin() + static_cast<std::ptrdiff_t>(at)) = byte;
  return v;
}

std::vector<uint8_t> Append(std::vector<uint8_t> v, std::initializer_list<uint8_t> more) {
  v.insert(v.end(), more);
  return v;
}

Trk TwoNotes() { return Trk().On(0, 0, 60).Off(10, 0, 60).On(0, 0, 62).Off(10, 0, 62); }

std::vector<DamagedCase> Corpus() {
  const std::vector<uint8_t> good = Smf(1, 96, {TwoNotes().End(), TwoNotes().End()});
  // Byte 7 is the header length, 12-13 the division, 21 the low byte of the
  // first track's length.
  return {
      {"not_midi", {'R', 'I', 'F', 'X', 1, 2, 3}, "Not a MIDI file", SMF_NOTE_COUNT, 0},
      {"short_header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "MIDI file header is damaged", SMF_NOTE_COUNT, 0},
      {"zero_division", With(good, 13, 0), "MIDI file has no usable time division", SMF_NOTE_COUNT, 0},
      {"smpte_bad_rate", With(With(good, 12, 0xE0), 13, 10), "MIDI file has no usable time division",
       SMF_NOTE_COUNT, 0},
      // The second track loses its last note-off and End of Track.
      {"truncated_track", Cut(good, 6), nullptr, SMF_CHUNK_TRUNCATED, 4},
      // The file ends four bytes into the second track's chunk header.
      {"cut_in_chunk_header", Cut(good, good.size() - Smf(1, 96, {TwoNotes().End()}).size() - 4), nullptr,
       SMF_CHUNK_TRUNCATED, 2},
      // The first track says 4 bytes: its second event cut short, the rest
      // of it read as a chunk of unknown name.
      {"track_length_short", With(good, 21, 4), nullptr, SMF_CHUNK_UNKNOWN, 1},
      {"unknown_chunk", Append(Smf(1, 96, {TwoNotes().End()}), {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2}), nullptr,
       SMF_CHUNK_UNKNOWN, 2},
      {"trailing_garbage_length", Append(good, {'M', 'T', 'r', 'k', 0x7F, 0, 0, 0, 0, 0x90}), nullptr,
       SMF_CHUNK_TRUNCATED, 4},
      {"data_without_status", Smf(1, 96, {Trk().Msg(0, {60, 100}).End(), TwoNotes().End()}), nullptr,
       SMF_BAD_DATA, 2},
      {"status_byte_as_data", Smf(1, 96, {TwoNotes().On(0, 0, 0x90).End()}), nullptr, SMF_BAD_DATA, 2},
      {"delta_too_long", Smf(1, 96, {TwoNotes().Msg(0, {0x81, 0x81, 0x81, 0x81}).Msg(0, {0x01}).End()}), nullptr,
       SMF_BAD_DATA, 2},
      {"system_common_in_track", Smf(1, 96, {TwoNotes().Msg(0, {0xF2, 1, 2}).End()}), nullptr, SMF_BAD_DATA, 2},
      {"meta_length_past_track", Smf(1, 96, {TwoNotes().Msg(0, {0xFF, 0x01, 0x40, 'a'})}), nullptr, SMF_BAD_DATA,
       2},
      {"key_mode_byte", Smf(1, 96, {TwoNotes().Meta(0, 0x59, {0x01, 0x07}).End()}), nullptr, SMF_KEY_BAD, 2},
      {"key_sharps_range", Smf(1, 96, {TwoNotes().Meta(0, 0x59, {0x09, 0x00}).End()}), nullptr, SMF_KEY_BAD, 2},
      {"key_length", Smf(1, 96, {TwoNotes().Meta(0, 0x59, {0x01}).End()}), nullptr, SMF_KEY_BAD, 2},
      {"meter_denominator", Smf(1, 96, {TwoNotes().Meta(0, 0x58, {3, 9, 24, 8}).End()}), nullptr, SMF_METER_BAD,
       2},
      {"meter_length", Smf(1, 96, {TwoNotes().Meta(0, 0x58, {3}).End()}), nullptr, SMF_METER_BAD, 2},
      {"tempo_length", Smf(1, 96, {TwoNotes().Meta(0, 0x51, {7, 0xA1}).End()}), nullptr, SMF_META_NOT_KEPT, 2},
      {"tempo_zero", Smf(1, 96, {TwoNotes().Tempo(0, 0).End()}), nullptr, SMF_META_NOT_KEPT, 2},
      {"sysex_unterminated", Smf(1, 96, {TwoNotes().Sysex(0, 0xF0, {0x41, 0x10}).End()}), nullptr,
       SMF_SYSEX_INCOMPLETE, 2},
      {"track_count", Smf(1, 96, {TwoNotes().End()}, 5), nullptr, SMF_TRACK_COUNT, 2},
      {"no_tracks", Smf(1, 96, {}, 2), nullptr, SMF_TRACK_COUNT, 0},
      {"empty_track_body", Smf(1, 96, {Trk()}), nullptr, SMF_NOTE_COUNT, 0},
      {"body_only_delta", Smf(1, 96, {Trk().Delta(0x80)}), nullptr, SMF_BAD_DATA, 0},
      {"header_longer", With(good, 7, 200), "MIDI file header is damaged", SMF_NOTE_COUNT, 0},
  };
}

uint32_t SongEvents() {
  uint32_t n = 0;
  for (const Track& t : tracks) n += t.stream.count;
  return n;
}

class SmfDamaged : public SmfSongTest {};

TEST_F(SmfDamaged, LoadsWhatIsSoundAndReportsTheRest) {
  const std::filesystem::path dir = std::filesystem::path(QUAV_BIN_DIR) / ".." / "smf-damaged";
  std::filesystem::create_directories(dir);
  for (const DamagedCase& c : Corpus()) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".mid")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);

    // A marker song that a refused file must leave alone.
    ClearTrackTable();
    Event marker = MakeEvent(5, 0xC0, 1);
    ASSERT_EQ(InsertEvent(tracks[200].stream, 0, marker), 1);

    SmfSummary summary;
    std::string error;
    const int ok = ImportMidiFile(path.c_str(), &summary, &error);
    if (c.refused) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(error, c.refused);
      EXPECT_EQ(tracks[200].stream.count, 1);
      continue;
    }
    EXPECT_EQ(ok, 1) << error;
    EXPECT_EQ(tracks[200].stream.count, 0);
    EXPECT_EQ(SongEvents(), c.events);
    if (c.note != SMF_NOTE_COUNT) {
      EXPECT_GE(summary.count[c.note], 1u) << SmfSummaryLine(summary);
      EXPECT_NE(SmfSummaryLine(summary, SIZE_MAX).find(SmfNoteText(c.note)), std::string::npos);
    } else {
      EXPECT_FALSE(summary.Damaged()) << SmfSummaryLine(summary);
    }
  }
}

TEST_F(SmfDamaged, EveryCutOfAGoodFileLoadsWithoutFaults) {
  const std::vector<uint8_t> good =
      Smf(1, 96, {Trk().Name("x").Tempo(0, 500000).Meta(0, 0x58, {3, 2, 24, 8}).Sysex(0, 0xF0, {1, 0xF7}).End(),
                  TwoNotes().Msg(0, {0xE0, 1, 2}).End()});
  for (size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(n);
    SmfSummary summary;
    std::string error;
    const int ok = ImportMidiBytes(good.data(), n, &summary, &error);
    EXPECT_EQ(ok, n >= 14 ? 1 : 0);
    if (ok && n < good.size()) {
      EXPECT_TRUE(summary.Damaged());
    }
  }
}

}  // namespace
}  // namespace quav::test

namespace quav::test {
namespace {

TEST(SmfSummaryText, TheLineFitsTheMessageLine) {
  SmfSummary s;
  s.Add(SMF_TEMPO_ROUNDED, 3);
  EXPECT_EQ(SmfSummaryLine(s), "3 x " + std::string(SmfNoteText(SMF_TEMPO_ROUNDED)));
  for (int i = 0; i < SMF_NOTE_COUNT; ++i) s.Add(static_cast<SmfNote>(i));
  s.Add(SMF_CHUNK_TRUNCATED);
  const std::string line = SmfSummaryLine(s);
  EXPECT_LE(line.size(), 79u);
  EXPECT_EQ(line.substr(line.size() - 10), "; and more");
  EXPECT_EQ(line.find("2 x chunk"), 0u) << "damage comes first";
}

}  // namespace
}  // namespace quav::test
