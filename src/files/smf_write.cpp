/*
 * Builds a type 1 Standard MIDI File in memory from the song's tracks, meter and tempo maps, key
 * signature and dump slots, then saves it. ExportMidiBytes writes the header, a conductor track
 * for key, meter and tempo, and one chunk for each track that Written accepts. All chunks go
 * through one Writer, which turns absolute ticks into deltas, so times within a chunk must not go
 * back. A song track is first collected as Pending messages and sorted, because a note's end may
 * fall after later events.
 */
#include "files/smf_write.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "files/smf_read.h"
#include "files/smf_song.h"
#include "platform/dosfs.h"
#include "song/stream.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Tonics whose names are spelled with flats: Db, Eb, F, Gb, Ab, Bb.
constexpr bool FLAT_TONIC[12] = {false, true, false, true, false, true,
                                 true,  false, true, false, true, false};

class Writer {
 public:
  void Raw(std::initializer_list<uint8_t> bytes) { out_.insert(out_.end(), bytes); }
  void Bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  void Be32(uint32_t v) {
    Raw({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
         static_cast<uint8_t>(v)});
  }
  // Seven bits to a byte, highest group first, with the top bit set on all but the last byte: 200
  // becomes 81 48 in hex. The groups are taken lowest first and written out backwards; zero still
  // gives one byte.
  void VarLen(uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    do {
      tmp[n++] = static_cast<uint8_t>(v & 0x7F);
      v >>= 7;
    } while (v);
    while (n-- > 1) out_.push_back(tmp[n] | 0x80);
    out_.push_back(tmp[0]);
  }
  // Opens an MTrk chunk; EndTrack fills in its length.
  void BeginTrack() {
    Bytes(reinterpret_cast<const uint8_t*>("MTrk"), 4);
    length_at_ = out_.size();
    Be32(0);
    last_ = 0;
  }
  void Delta(uint64_t t) {
    // 0x0FFFFFFF is the largest value that fits the four bytes MIDI allows. The subtraction is
    // unsigned, so t must not be before last_.
    VarLen(static_cast<uint32_t>(std::min<uint64_t>(t - last_, 0x0FFFFFFF)));
    last_ = t;
  }
  void Meta(uint64_t t, uint8_t type, const uint8_t* p, uint32_t n) {
    Delta(t);
    Raw({0xFF, type});
    VarLen(n);
    Bytes(p, n);
  }
  void EndTrack(uint64_t t) {
    Meta(std::max(t, last_), 0x2F, nullptr, 0);
    // The length leaves out its own four bytes, which BeginTrack wrote as zero and the loop below
    // overwrites, high byte first.
    const uint32_t len = static_cast<uint32_t>(out_.size() - length_at_ - 4);
    for (int i = 0; i < 4; ++i) out_[length_at_ + static_cast<size_t>(i)] = static_cast<uint8_t>(len >> (24 - 8 * i));
  }
  uint64_t last() const { return last_; }
  std::vector<uint8_t>& out() { return out_; }

 private:
  std::vector<uint8_t> out_;
  size_t length_at_ = 0;
  uint64_t last_ = 0;
};

void WriteConductor(Writer& w) {
  w.BeginTrack();
  const int8_t sf = static_cast<int8_t>(SmfSharpsForTonic(SongKeySignature()));
  // The second byte is the mode; 0 means major.
  const uint8_t key[2] = {static_cast<uint8_t>(sf), 0};
  w.Meta(0, 0x59, key, 2);

  // Meter and tempo changes merged by time; at equal times meter first.
  // Nothing here calls the heap, so the map addresses stay valid.
  const MeterEntry* meters = MeterEntries();
  const int mcount = meter_map.count ? meter_map.count : 1;
  const TempoEntry* tempos = TempoEntries();
  const int tcount = tempo_map.count ? tempo_map.count : 1;
  int mi = 0;
  int ti = 0;
  while (mi < mcount || ti < tcount) {
    if (ti >= tcount || (mi < mcount && meters[mi].start <= tempos[ti].start)) {
      const MeterEntry& m = meters[mi++];
      // The third byte is MIDI clocks per metronome click, at 24 to the quarter note: 6/8 has log2
      // 3, so 96 >> 3 gives 12. The 8 is thirty-second notes per quarter.
      const uint8_t sig[4] = {m.numerator, m.denominator_log2, static_cast<uint8_t>(96 >> m.denominator_log2), 8};
      w.Meta(m.start, 0x58, sig, 4);
    } else {
      const TempoEntry& t = tempos[ti++];
      const uint32_t bpm = static_cast<uint32_t>(std::max<int16_t>(t.tempo, 1));
      const uint32_t start = t.start;
      // Adding half the divisor rounds to the nearest microsecond: 120 gives 500000. The slowest
      // tempo of 8 gives 7500000, which still fits three bytes.
      const uint32_t usec = (60000000u + bpm / 2) / bpm;
      const uint8_t tempo[3] = {static_cast<uint8_t>(usec >> 16), static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)};
      w.Meta(start, 0x51, tempo, 3);
    }
  }
  w.EndTrack(w.last());
}

// One message of a track waiting to be written in time order.
struct Pending {
  uint64_t time;
  uint32_t order;  // note-offs sort before everything else at their time
  uint8_t bytes[3];
  uint8_t n;       // 0: the dumps of slot bytes[0]
};

// Folds a key outside 0-127 back by octaves, so the note name survives transposing: 130 becomes
// 118 and -1 becomes 11.
uint8_t ApplyKey(int key) {
  if (key < 0) return static_cast<uint8_t>((key % 12 + 12) % 12);
  if (key > 127) return static_cast<uint8_t>(key % 12 + 108);
  return static_cast<uint8_t>(key);
}

// A slot may hold several dumps, and each becomes its own event at the same time, so those after
// the first get delta 0. The length counts what follows F0, including F7: F0 7E F7 is written as
// F0 02 7E F7. An empty slot writes nothing.
void WriteSlot(Writer& w, uint64_t t, int slot) {
  uint32_t n;
  const uint8_t* p = SongSlotBytes(slot, &n);
  uint32_t i = 0;
  while (p && i < n && p[i] == 0xF0) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(p + i, 0xF7, n - i));
    const uint32_t stop = end ? static_cast<uint32_t>(end - p) + 1 : n;
    w.Delta(t);
    w.Raw({0xF0});
    w.VarLen(stop - i - 1);
    w.Bytes(p + i + 1, stop - i - 1);
    i = stop;
  }
}

// number: the song track, carried in our sequencer-specific mark.
void WriteTrack(Writer& w, int number, bool as_played, std::vector<Pending>& pend) {
  const Track& tr = tracks[static_cast<size_t>(number)];
  pend.clear();
  const Event* ev = StreamEvents(tr.stream);
  const uint32_t n = tr.stream.count;
  for (uint32_t i = 0; i < n; ++i) {
    const Event& e = ev[i];
    int64_t time = e.time();
    uint8_t kind = e.status & 0xF0;
    uint8_t ch = e.status & 0x0F;
    int d1 = e.data1 & 0x7F;
    int d2 = e.data2 & 0x7F;
    if (as_played) {
      time = std::max<int64_t>(time + tr.offset, 0);
      if (tr.channel >= 0 && tr.channel <= 15) ch = static_cast<uint8_t>(tr.channel);
    }
    // Odd, so it can never be the 0 that marks a note-off.
    const uint32_t order = 2 * i + 1;
    const uint64_t t = static_cast<uint64_t>(time);
    if (e.status == 0xF0) {
      pend.push_back({t, order, {e.data1, 0, 0}, 0});
    } else if (kind == 0x90 || kind == 0x80) {
      if (as_played) {
        d1 = ApplyKey(d1 + tr.key_plus);
        d2 = d2 + tr.vel_plus;
      }
      const uint8_t key = static_cast<uint8_t>(d1);
      // A note-on with velocity 0 would be read as a note-off, so the lowest is 1.
      const uint8_t vel = static_cast<uint8_t>(std::clamp(d2, 1, 127));
      pend.push_back({t, order, {static_cast<uint8_t>(0x90 | ch), key, vel}, 3});
      // A length of at least 1 keeps the note-off after its own note-on; at equal times it would
      // sort first and leave the note sounding.
      pend.push_back({t + std::max<uint16_t>(e.duration, 1), 0, {static_cast<uint8_t>(0x80 | ch), key, 0x40}, 3});
    } else if (kind >= 0xA0 && kind <= 0xE0) {
      const uint8_t len = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
      pend.push_back({t, order, {static_cast<uint8_t>(kind | ch), static_cast<uint8_t>(d1), static_cast<uint8_t>(d2)}, len});
    }
  }
  // Note-offs come first so that a repeated key ends before it starts again. Other messages at the
  // same time keep their stream order, which needs the stable sort.
  std::stable_sort(pend.begin(), pend.end(), [](const Pending& a, const Pending& b) {
    return a.time != b.time ? a.time < b.time : (a.order == 0) > (b.order == 0);
  });
  w.BeginTrack();
  const uint8_t mark[SMF_TRACK_MARK_LENGTH] = {SMF_TRACK_MARK[0], SMF_TRACK_MARK[1], SMF_TRACK_MARK[2],
                                               static_cast<uint8_t>(number)};
  w.Meta(0, 0x7F, mark, SMF_TRACK_MARK_LENGTH);
  if (tr.name) w.Meta(0, 0x03, reinterpret_cast<const uint8_t*>(tr.name), static_cast<uint32_t>(std::strlen(tr.name)));
  for (const Pending& p : pend) {
    if (p.n == 0) {
      WriteSlot(w, p.time, p.bytes[0]);
    } else {
      w.Delta(p.time);
      w.Bytes(p.bytes, p.n);
    }
  }
  w.EndTrack(w.last());
}

// A named track without events is kept too (it reads back on its number),
// except in a file meant to sound as played.
bool Written(const Track& t, bool as_played) {
  if (as_played) return t.stream.count > 0 && !(t.flags & (TRACK_MUTED | TRACK_ARCHIVED));
  return t.stream.count > 0 || t.name;
}

}  // namespace

int SmfSharpsForTonic(int tonic) {
  tonic = ((tonic % 12) + 12) % 12;
  // Each sharp moves the tonic up 7 semitones: D (2) gives 14 % 12 = 2 sharps. F (5) gives 11,
  // which the flat table turns into -1.
  int sf = tonic * 7 % 12;  // 7 is its own inverse modulo 12
  if (FLAT_TONIC[tonic] && sf > 0) sf -= 12;
  return sf;
}

std::vector<uint8_t> ExportMidiBytes(const SmfExportOptions& options) {
  Writer w;
  uint16_t ntrks = 1;
  // Starts from 1 for the conductor track. The same Written test picks the tracks below, so the
  // header's count matches the chunks.
  for (const Track& t : tracks) ntrks = static_cast<uint16_t>(ntrks + (Written(t, options.as_played) ? 1 : 0));
  w.Bytes(reinterpret_cast<const uint8_t*>("MThd"), 4);
  w.Be32(6);
  w.Raw({0, 1, static_cast<uint8_t>(ntrks >> 8), static_cast<uint8_t>(ntrks), 0, TICKS_PER_QUARTER});
  WriteConductor(w);
  std::vector<Pending> pend;
  for (int t = 0; t < TRACK_COUNT; ++t) {
    if (Written(tracks[static_cast<size_t>(t)], options.as_played)) WriteTrack(w, t, options.as_played, pend);
  }
  return std::move(w.out());
}

bool IsMidiFileName(const char* path) {
  // Only the last extension counts, so "a.mid.bak" is not a MIDI name.
  const char* dot = std::strrchr(path, '.');
  return dot && (strcasecmp(dot, ".mid") == 0 || strcasecmp(dot, ".midi") == 0 || strcasecmp(dot, ".smf") == 0);
}

int ExportMidiFile(const char* path, const SmfExportOptions& options, std::string* error) {
  const std::vector<uint8_t> bytes = ExportMidiBytes(options);
  // A short write counts as a failure, since the callback succeeds only when the full size was
  // written.
  const int saved = DosSaveFile(path, [&](DosFile* f) {
    return DosWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
  });
  if (!saved) {
    *error = std::string("Cannot write ") + path + ": " + std::strerror(errno ? errno : EIO);
    return 0;
  }
  return 1;
}

}  // namespace quav
