#include "files/smf_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "time/tempo.h"

namespace quav {

namespace {

// One decoded message of a file track, in the file's own time units.
struct RawMsg {
  uint64_t time;   // file ticks from the song start (type 2: pattern offset included)
  uint32_t off;    // meta and system-exclusive payload: offset into the file
  uint32_t len;    // payload length
  uint8_t status;  // 0x80-0xEF channel message; 0xF0 / 0xF7 system exclusive; 0xFF meta
  uint8_t d1;      // channel data 1, or the meta type
  uint8_t d2;
};

struct RawTrack {
  std::vector<RawMsg> msgs;
  uint64_t end = 0;  // End of Track time, or the last event's
};

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Variable-length quantity, at most 4 bytes. 0 when the data ends first or the
// number runs past 4 bytes (bad), 1 on success.
int ReadVarLen(const uint8_t* d, size_t& p, size_t end, uint32_t* v) {
  uint32_t x = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return 0;
    const uint8_t b = d[p++];
    x = x << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      *v = x;
      return 1;
    }
  }
  return 0;
}

int ChannelDataBytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Decodes one MTrk body d[begin, end). Running status carries across meta
// and system-exclusive events, as many writers expect. A fault ends the
// track; what was decoded before it is kept.
void DecodeTrack(const uint8_t* d, size_t begin, size_t end, uint64_t offset, bool cut,
                 RawTrack* out, SmfSummary* summary) {
  size_t p = begin;
  uint64_t t = offset;
  out->msgs.reserve((end - begin) / 3);  // channel messages take 2-4 bytes
  uint8_t running = 0;
  bool fault = false;
  while (p < end) {
    uint32_t delta;
    if (!ReadVarLen(d, p, end, &delta)) {
      fault = true;
      break;
    }
    t += delta;
    if (p >= end) {
      fault = true;
      break;
    }
    uint8_t status = d[p];
    if (status & 0x80) {
      ++p;
    } else if (running) {
      status = running;
    } else {
      fault = true;
      break;
    }
    RawMsg m{t, 0, 0, status, 0, 0};
    if (status < 0xF0) {
      running = status;
      const int n = ChannelDataBytes(status);
      if (end - p < static_cast<size_t>(n)) {
        fault = true;
        break;
      }
      m.d1 = d[p];
      m.d2 = n == 2 ? d[p + 1] : 0;
      if ((m.d1 | m.d2) & 0x80) {
        fault = true;
        break;
      }
      p += static_cast<size_t>(n);
    } else if (status == 0xFF || status == 0xF0 || status == 0xF7) {
      if (status == 0xFF) {
        if (p >= end) {
          fault = true;
          break;
        }
        m.d1 = d[p++];
      }
      uint32_t len;
      if (!ReadVarLen(d, p, end, &len) || len > end - p) {
        fault = true;
        break;
      }
      m.off = static_cast<uint32_t>(p);
      m.len = len;
      p += len;
    } else {
      // System common and real-time bytes have no place in a file.
      fault = true;
      break;
    }
    out->msgs.push_back(m);
    if (status == 0xFF && m.d1 == 0x2F) break;  // End of Track
  }
  // A fault at the very end of a chunk that the file itself cut short is
  // already counted as the truncated chunk.
  if (fault && !(cut && p >= end)) summary->Add(SMF_BAD_DATA);
  out->end = t;
}

// File ticks to song ticks. Ticks per quarter note: exact rounding, half up,
// which never reverses two times. SMPTE: seconds through the song's own
// (rounded) tempo map, so the song plays at the file's real times.
class TimeConverter {
 public:
  static constexpr uint64_t HUGE_TIME = uint64_t{1} << 48;  // far past 24 bits in any unit

  void SetTicksPerQuarter(uint32_t ppq) { ppq_ = ppq; }
  // tempos: file-tick start and tempo, first at 0, starts strictly rising.
  void SetSmpte(double file_ticks_per_second, const std::vector<std::pair<uint64_t, int>>& tempos) {
    segs_.clear();
    double at = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
      const double rate = 2.0 * tempos[i].second / file_ticks_per_second;
      if (i > 0) at += static_cast<double>(tempos[i].first - segs_.back().start) * segs_.back().rate;
      segs_.push_back({tempos[i].first, at, rate});
    }
  }
  uint64_t Convert(uint64_t src) const {
    if (src >= HUGE_TIME) return HUGE_TIME;
    if (segs_.empty()) return (src * 240 + ppq_) / (2 * ppq_);
    auto it = std::upper_bound(segs_.begin(), segs_.end(), src,
                               [](uint64_t s, const Seg& g) { return s < g.start; });
    --it;
    return static_cast<uint64_t>(std::llround(it->ticks + static_cast<double>(src - it->start) * it->rate));
  }

 private:
  struct Seg {
    uint64_t start;  // file ticks
    double ticks;    // song ticks at start
    double rate;     // song ticks per file tick
  };
  uint32_t ppq_ = 120;
  std::vector<Seg> segs_;
};

// Meta events that shape the whole song, from every track, in time order.
struct ConductorMeta {
  uint64_t time;
  uint8_t type;
  uint32_t off;
  uint32_t len;
};

std::string CleanName(const uint8_t* p, uint32_t len, SmfSummary* summary) {
  std::string s;
  for (uint32_t i = 0; i < len; ++i) {
    const uint8_t c = p[i];
    s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  if (s.size() > 15) {
    s.resize(15);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    summary->Add(SMF_NAME_SHORTENED);
  }
  return s;
}

// Turns the decoded messages of one file track into song events.
class TrackBuilder {
 public:
  TrackBuilder(SmfSong* song, const TimeConverter* conv, const uint8_t* data)
      : song_(song), conv_(conv), data_(data) {}

  // All of raw goes to song track `target`, or for type 0 to the track of
  // each message's channel (target < 0).
  void Build(const RawTrack& raw, int target) {
    std::fill(std::begin(head_), std::end(head_), -1);
    std::fill(std::begin(tail_), std::end(tail_), -1);
    nodes_.clear();
    in_dump_ = false;
    bool named = false;
    for (const RawMsg& m : raw.msgs) {
      const uint8_t kind = m.status & 0xF0;
      const int track = target >= 0 ? target : m.status < 0xF0 ? (m.status & 0x0F) : SMF_SYSEX_TRACK;
      if (m.status < 0xF0) {
        const uint64_t tick = conv_->Convert(m.time);
        if (kind == 0x80 || (kind == 0x90 && m.d2 == 0)) {
          NoteOff(m.status & 0x0F, m.d1, tick);
        } else if (kind == 0x90) {
          NoteOn(track, m.status, m.d1, m.d2, tick);
        } else {
          Add(track, tick, m.status, m.d1, m.d2);
        }
      } else if (m.status == 0xFF) {
        if (m.d1 == 0x7F && IsTrackMark(m)) continue;
        if (m.d1 == 0x03 && !named) {
          named = true;
          NameTrack(target, data_ + m.off, m.len);
        } else if (m.d1 == 0x03 || (m.d1 != 0x2F && m.d1 != 0x51 && m.d1 != 0x58 && m.d1 != 0x59)) {
          song_->summary.Add(SMF_META_NOT_KEPT);
        }
      } else {
        SysexPacket(track, m);
      }
    }
    if (in_dump_) song_->summary.Add(SMF_SYSEX_INCOMPLETE);
    EndOpenNotes(conv_->Convert(raw.end));
  }

  // Type 0: the file track's name, which every channel track takes.
  const std::string& type0_name() const { return type0_name_; }

  bool IsTrackMark(const RawMsg& m) const {
    return m.len == SMF_TRACK_MARK_LENGTH && std::memcmp(data_ + m.off, SMF_TRACK_MARK, 3) == 0;
  }
  // The song track number our export marked the file track with, or -1.
  int MarkedNumber(const RawTrack& raw) const {
    for (const RawMsg& m : raw.msgs) {
      if (m.status == 0xFF && m.d1 == 0x7F && IsTrackMark(m)) return data_[m.off + 3];
    }
    return -1;
  }
  // The file track's first name, cleaned as a track name is.
  std::string FirstName(const RawTrack& raw) const {
    for (const RawMsg& m : raw.msgs) {
      if (m.status == 0xFF && m.d1 == 0x03) {
        SmfSummary ignored;
        return CleanName(data_ + m.off, m.len, &ignored);
      }
    }
    return "";
  }

 private:
  struct OpenNote {
    int track;      // song track, or -1 when the note-on was dropped
    int32_t index;  // event index in that track
    uint64_t on;    // song tick of the note-on
    int32_t next;   // next open note of the same channel and key
  };

  SmfTrack* TrackAt(int track) {
    if (static_cast<size_t>(track) >= song_->tracks.size()) song_->tracks.resize(static_cast<size_t>(track) + 1);
    return &song_->tracks[static_cast<size_t>(track)];
  }

  // Index of the new event, or -1 when the track is full.
  int32_t Add(int track, uint64_t tick, uint8_t status, uint8_t d1, uint8_t d2) {
    SmfTrack* t = TrackAt(track);
    if (t->events.size() >= MAX_STREAM_EVENTS) {
      song_->summary.Add(SMF_TRACK_FULL);
      return -1;
    }
    if (tick > TIME_MASK) {
      song_->summary.Add(SMF_TIME_CLAMPED);
      tick = TIME_MASK;
    }
    t->events.push_back(MakeEvent(static_cast<uint32_t>(tick), status, d1, d2, 0));
    return static_cast<int32_t>(t->events.size() - 1);
  }

  void NoteOn(int track, uint8_t status, uint8_t key, uint8_t vel, uint64_t tick) {
    const int32_t index = Add(track, tick, status, key, vel);
    const int slot = (status & 0x0F) << 7 | key;
    const int32_t n = static_cast<int32_t>(nodes_.size());
    nodes_.push_back({index < 0 ? -1 : track, index, tick, -1});
    if (tail_[slot] >= 0) {
      nodes_[static_cast<size_t>(tail_[slot])].next = n;
    } else {
      head_[slot] = n;
    }
    tail_[slot] = n;
  }

  void SetLength(const OpenNote& o, uint64_t off) {
    if (o.track < 0) return;
    uint64_t len = off - o.on;
    if (len > 0xFFFF) {
      song_->summary.Add(SMF_DURATION_CLAMPED);
      len = 0xFFFF;
    }
    song_->tracks[static_cast<size_t>(o.track)].events[static_cast<size_t>(o.index)].duration =
        static_cast<uint16_t>(len);
  }

  // Overlapping notes of one key end first-in, first-out.
  void NoteOff(int channel, uint8_t key, uint64_t tick) {
    const int slot = channel << 7 | key;
    const int32_t n = head_[slot];
    if (n < 0) {
      song_->summary.Add(SMF_OFF_WITHOUT_ON);
      return;
    }
    const OpenNote& o = nodes_[static_cast<size_t>(n)];
    head_[slot] = o.next;
    if (o.next < 0) tail_[slot] = -1;
    SetLength(o, tick);
  }

  void EndOpenNotes(uint64_t end) {
    for (int slot = 0; slot < 16 * 128; ++slot) {
      for (int32_t n = head_[slot]; n >= 0; n = nodes_[static_cast<size_t>(n)].next) {
        song_->summary.Add(SMF_NOTE_NOT_ENDED);
        SetLength(nodes_[static_cast<size_t>(n)], end);
      }
    }
  }

  void NameTrack(int target, const uint8_t* p, uint32_t len) {
    if (target >= 0) {
      TrackAt(target)->name = CleanName(p, len, &song_->summary);
    } else {
      type0_name_ = CleanName(p, len, &song_->summary);
    }
  }

  // A dump may come in several packets: F0 starts it, F7 packets continue it
  // until one ends with F7. An F7 packet outside a dump is escaped data. The
  // event goes where the dump is complete, which keeps the track in order.
  void SysexPacket(int track, const RawMsg& m) {
    const uint8_t* p = data_ + m.off;
    if (m.status == 0xF0) {
      if (in_dump_) song_->summary.Add(SMF_SYSEX_INCOMPLETE);
      in_dump_ = true;
      too_long_ = false;
      pending_.assign(1, 0xF0);
    } else if (!in_dump_) {
      song_->summary.Add(SMF_SYSEX_INCOMPLETE);
      return;
    }
    if (!too_long_ && pending_.size() + m.len > SMF_MAX_SLOT_BYTES) {
      too_long_ = true;
      pending_.clear();
    }
    if (!too_long_) pending_.insert(pending_.end(), p, p + m.len);
    if (m.len == 0 || p[m.len - 1] != 0xF7) return;
    in_dump_ = false;
    if (too_long_) {
      song_->summary.Add(SMF_SYSEX_TOO_LONG);
      return;
    }
    auto& slots = song_->slots;
    auto found = std::find(slots.begin(), slots.end(), pending_);
    if (found == slots.end()) {
      if (slots.size() >= static_cast<size_t>(SMF_MAX_SLOTS)) {
        song_->summary.Add(SMF_SYSEX_SLOTS_FULL);
        return;
      }
      slots.push_back(pending_);
      found = slots.end() - 1;
    }
    Add(track, conv_->Convert(m.time), 0xF0, static_cast<uint8_t>(found - slots.begin()), 0);
  }

  SmfSong* song_;
  const TimeConverter* conv_;
  const uint8_t* data_;
  int32_t head_[16 * 128];
  int32_t tail_[16 * 128];
  std::vector<OpenNote> nodes_;
  std::vector<uint8_t> pending_;
  bool in_dump_ = false;
  bool too_long_ = false;
  std::string type0_name_;
};

// Finds the MIDI data inside a RIFF RMID wrapper; false when there is none.
// p never passes size: an odd chunk's pad byte may be missing at the end.
bool UnwrapRiff(const uint8_t*& data, size_t& size) {
  if (size < 20 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "RMID", 4) != 0) return false;
  size_t p = 12;
  while (size - p >= 8) {
    const uint32_t len = uint32_t{data[p + 4]} | uint32_t{data[p + 5]} << 8 | uint32_t{data[p + 6]} << 16 |
                         uint32_t{data[p + 7]} << 24;
    const size_t left = size - p - 8;
    if (std::memcmp(data + p, "data", 4) == 0) {
      data += p + 8;
      size = std::min<size_t>(len, left);
      return true;
    }
    if (len >= left) return false;
    p += 8 + len + (len & 1);
  }
  return false;
}

void BuildTempos(const std::vector<ConductorMeta>& metas, const uint8_t* d, bool smpte,
                 double file_ticks_per_second, TimeConverter* conv, SmfSong* song) {
  // Tempo changes in file time first: SMPTE files need them to place events.
  std::vector<std::pair<uint64_t, int>> changes{{0, 120}};  // the format's default, 500000 us
  for (const ConductorMeta& m : metas) {
    if (m.type != 0x51) continue;
    if (m.len != 3) {
      song->summary.Add(SMF_META_NOT_KEPT);
      continue;
    }
    const uint32_t usec = uint32_t{d[m.off]} << 16 | uint32_t{d[m.off + 1]} << 8 | d[m.off + 2];
    if (usec == 0) {
      song->summary.Add(SMF_META_NOT_KEPT);
      continue;
    }
    long tempo = std::lround(60000000.0 / usec);
    // A whole tempo is written as the nearest whole microseconds; anything
    // else was not a whole tempo.
    if (std::lround(60000000.0 / static_cast<double>(tempo)) != static_cast<long>(usec))
      song->summary.Add(SMF_TEMPO_ROUNDED);
    if (tempo < TEMPO_MIN || tempo > TEMPO_MAX) {
      song->summary.Add(SMF_TEMPO_CLAMPED);
      tempo = std::clamp<long>(tempo, TEMPO_MIN, TEMPO_MAX);
    }
    if (changes.back().first == m.time) {
      changes.back().second = static_cast<int>(tempo);
    } else {
      changes.push_back({m.time, static_cast<int>(tempo)});
    }
  }
  if (smpte) conv->SetSmpte(file_ticks_per_second, changes);
  for (const auto& [time, tempo] : changes) {
    const uint64_t tick = std::min<uint64_t>(conv->Convert(time), TIME_MASK);
    if (!song->tempos.empty() && song->tempos.back().tick == tick) {
      song->tempos.back().tempo = tempo;
    } else {
      song->tempos.push_back({static_cast<uint32_t>(tick), tempo});
    }
    // Drop a change that repeats the tempo before it.
    const size_t n = song->tempos.size();
    if (n >= 2 && song->tempos[n - 1].tempo == song->tempos[n - 2].tempo) song->tempos.pop_back();
  }
}

void BuildMeters(const std::vector<ConductorMeta>& metas, const uint8_t* d, const TimeConverter& conv,
                 SmfSong* song) {
  struct Placed {
    SmfMeter meter;
    uint64_t start;
    uint32_t measure_ticks;
  };
  std::vector<Placed> placed{{{1, 4, 2}, 0, 4 * 120}};  // the format's default, 4/4
  for (const ConductorMeta& m : metas) {
    if (m.type != 0x58) continue;
    const int num = m.len >= 2 ? d[m.off] : 0;
    const int den = m.len >= 2 ? d[m.off + 1] : 99;
    if (num < 1 || num > 99 || den > 5) {
      song->summary.Add(SMF_METER_BAD);
      continue;
    }
    const uint64_t tick = conv.Convert(m.time);
    const Placed& cur = placed.back();
    uint64_t measure = cur.meter.measure;
    if (tick < cur.start) {
      // Inside the measure that an earlier change was moved past.
      song->summary.Add(SMF_METER_MOVED);
    } else {
      const uint64_t d_ticks = tick - cur.start;
      measure += d_ticks / cur.measure_ticks;
      if (d_ticks % cur.measure_ticks) {
        song->summary.Add(SMF_METER_MOVED);
        ++measure;
      }
    }
    if (measure > 0xFFFF) {
      song->summary.Add(SMF_METER_BAD);
      continue;
    }
    const uint32_t mt = (480u >> den) * static_cast<uint32_t>(num);
    const Placed next{{static_cast<uint32_t>(measure), num, den},
                      cur.start + (measure - cur.meter.measure) * cur.measure_ticks, mt};
    if (measure == cur.meter.measure) {
      placed.back() = next;
    } else if (num != cur.meter.numerator || den != cur.meter.denominator_log2) {
      placed.push_back(next);
    }
    // A change back to the meter before it is no change at all.
    const size_t n = placed.size();
    if (n >= 2 && placed[n - 1].meter.numerator == placed[n - 2].meter.numerator &&
        placed[n - 1].meter.denominator_log2 == placed[n - 2].meter.denominator_log2)
      placed.pop_back();
  }
  for (const Placed& p : placed) song->meters.push_back(p.meter);
}

void BuildKey(const std::vector<ConductorMeta>& metas, const uint8_t* d, SmfSong* song) {
  for (const ConductorMeta& m : metas) {
    if (m.type != 0x59) continue;
    const int tonic = m.len == 2 ? SmfKeyTonic(static_cast<int8_t>(d[m.off]), d[m.off + 1]) : -1;
    if (tonic < 0) {
      song->summary.Add(SMF_KEY_BAD);
    } else if (song->key_signature < 0) {
      song->key_signature = tonic;
    } else if (tonic != song->key_signature) {
      song->summary.Add(SMF_KEY_CHANGES);
    }
  }
}

}  // namespace

int SmfKeyTonic(int sf, int minor) {
  if (sf < -7 || sf > 7 || minor < 0 || minor > 1) return -1;
  // Each sharp moves the major tonic a fifth (7 semitones) up; the minor
  // tonic lies 9 semitones above its relative major's.
  return ((sf * 7 + (minor ? 9 : 0)) % 12 + 12) % 12;
}

bool LooksLikeSmf(const uint8_t* data, size_t size) {
  UnwrapRiff(data, size);
  return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

const char* SmfResultText(SmfResult r) {
  switch (r) {
    case SMF_OK: return "";
    case SMF_NOT_MIDI: return "Not a MIDI file";
    case SMF_BAD_HEADER: return "MIDI file header is damaged";
    case SMF_BAD_DIVISION: return "MIDI file has no usable time division";
  }
  return "";
}

SmfResult ParseSmf(const uint8_t* data, size_t size, SmfSong* out) {
  *out = SmfSong{};
  UnwrapRiff(data, size);
  if (size < 4 || std::memcmp(data, "MThd", 4) != 0) return SMF_NOT_MIDI;
  if (size < 14) return SMF_BAD_HEADER;
  const uint32_t hlen = Be32(data + 4);
  if (hlen < 6 || hlen > size - 8) return SMF_BAD_HEADER;
  out->format = Be16(data + 8);
  const uint16_t ntrks = Be16(data + 10);
  out->division = Be16(data + 12);

  TimeConverter conv;
  const bool smpte = out->division & 0x8000;
  double file_ticks_per_second = 0;
  if (smpte) {
    const int fps = -static_cast<int8_t>(out->division >> 8);
    const int tpf = out->division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0) return SMF_BAD_DIVISION;
    file_ticks_per_second = (fps == 29 ? 29.97 : fps) * tpf;
  } else {
    if (out->division == 0) return SMF_BAD_DIVISION;
    conv.SetTicksPerQuarter(out->division);
  }

  // Chunks: tracks are decoded, anything else is skipped.
  std::vector<RawTrack> raws;
  size_t p = 8 + hlen;
  uint64_t pattern_start = 0;
  while (size - p >= 8) {
    const uint32_t len = Be32(data + p + 4);
    const bool is_track = std::memcmp(data + p, "MTrk", 4) == 0;
    p += 8;
    const bool cut = len > size - p;
    const size_t body = cut ? size - p : len;
    if (cut) out->summary.Add(SMF_CHUNK_TRUNCATED);
    if (is_track) {
      raws.emplace_back();
      DecodeTrack(data, p, p + body, out->format == 2 ? pattern_start : 0, cut, &raws.back(), &out->summary);
      pattern_start = raws.back().end;
    } else {
      out->summary.Add(SMF_CHUNK_UNKNOWN);
    }
    p += body;
  }
  // A file that ends inside the header of a track it promised was cut short.
  if (p < size && raws.size() < ntrks) out->summary.Add(SMF_CHUNK_TRUNCATED);
  out->file_tracks = static_cast<int>(raws.size());
  if (out->file_tracks != ntrks) out->summary.Add(SMF_TRACK_COUNT);

  std::vector<ConductorMeta> metas;
  for (const RawTrack& r : raws) {
    for (const RawMsg& m : r.msgs) {
      if (m.status == 0xFF && (m.d1 == 0x51 || m.d1 == 0x58 || m.d1 == 0x59))
        metas.push_back({m.time, m.d1, m.off, m.len});
    }
  }
  std::stable_sort(metas.begin(), metas.end(),
                   [](const ConductorMeta& a, const ConductorMeta& b) { return a.time < b.time; });
  BuildTempos(metas, data, smpte, file_ticks_per_second, &conv, out);
  BuildMeters(metas, data, conv, out);
  BuildKey(metas, data, out);

  // A type 0 file with several tracks is read like type 1.
  const bool split_channels = out->format == 0 && raws.size() == 1;
  auto builder = std::make_unique<TrackBuilder>(out, &conv, data);
  int next_track = 0;
  for (size_t i = 0; i < raws.size(); ++i) {
    if (split_channels) {
      out->tracks.resize(16);
      builder->Build(raws[i], -1);
      for (size_t c = 0; c < 16; ++c) {
        if (!out->tracks[c].events.empty()) out->tracks[c].name = builder->type0_name();
      }
      continue;
    }
    // Our own export says where each track belongs; other files fill the
    // song's tracks in order, and a file track without any music (a title
    // or tempo track) is no song track: its name goes to the comments.
    const bool music = std::any_of(raws[i].msgs.begin(), raws[i].msgs.end(),
                                   [](const RawMsg& m) { return m.status < 0xFF; });
    int number = builder->MarkedNumber(raws[i]);
    if (number < 0 && !music) {
      const std::string name = builder->FirstName(raws[i]);
      if (!name.empty()) out->comments += name + "\n";
      continue;
    }
    if (number < 0) number = next_track;
    if (number >= SMF_MAX_TRACKS) {
      out->summary.Add(SMF_TRACKS_DROPPED);
      continue;
    }
    builder->Build(raws[i], number);
    next_track = std::max(next_track, number + 1);
  }
  return SMF_OK;
}

}  // namespace quav
