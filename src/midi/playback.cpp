#include "midi/playback.h"

#include <algorithm>

#include "midi/bank_queue.h"
#include "midi/mpu.h"
#include "midi/noteoff_queue.h"
#include "midi/settings.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "song/timeindex.h"
#include "time/markers.h"

namespace quav {

std::atomic<bool> playing{false};
std::atomic<bool> recording{false};

namespace {

// A message about a note: a note-on (with the note-off it scheduled) or a
// note-off.
struct PendingNote {
  enum Kind : uint8_t { NONE, NOTE_ON, NOTE_OFF } kind;
  NoteOff note;
};

constexpr char SEARCH_BACK_TEXT[] = "Patch/wheel/controller search-back. . .searching";
constexpr int TRACKS_PER_CHANNEL = TRACK_COUNT / PLAY_CHANNELS;
constexpr uint32_t NO_CANDIDATE = UINT32_MAX;
constexpr int SLOT_BITS = 5;  // bits of a track's place on its channel in a merge key
static_assert(TRACKS_PER_CHANNEL == 1 << SLOT_BITS);

// What the handlers need besides the armed state. The addresses are taken
// when a state is armed, while the blocks are locked, so interrupt-time code
// never calls the heap.
struct Engine {
  PlayerState* active = nullptr;
  NoteOffQueue queues[PLAY_CHANNELS];
  const Event* events[TRACK_COUNT] = {};
  // Per channel, a knockout tree over its 32 tracks, kept with track_index.
  // Leaf TRACKS_PER_CHANNEL + j holds the key of the channel's j-th track:
  // the play time of its next event (loop and track offsets applied, never
  // below 0; NO_CANDIDATE when it has none or is archived) shifted up, with
  // j below. Node i holds the smaller of nodes 2i and 2i + 1, so node 1 is
  // the earliest time and, among equal times, the lowest track; a changed
  // leaf costs one compare per level, and the merge step reads node 1.
  uint64_t order[PLAY_CHANNELS][2 * TRACKS_PER_CHANNEL];
  const MeterEntry* meter_entries = nullptr;
  const TempoEntry* tempo_entries = nullptr;
  uint16_t meter_count = 0;
  uint16_t tempo_count = 0;
  std::atomic<bool> first_tick{false};
  // What each channel's note messages mean for the notes that sound: the
  // message prepared in the slot and the one handed to the interface, which
  // it plays at its time (it asks for the next only after playing it).
  PendingNote prepared[PLAY_CHANNELS] = {};
  PendingNote in_flight[PLAY_CHANNELS] = {};
};
Engine engine;

PlaybackMessageHook message_hook = nullptr;

// Handles locked by LockPlaybackBlocks, to be unlocked by UnlockPlaybackBlocks.
Handle locked[TRACK_COUNT + 2];
int locked_count = 0;

void ShowLine(const char* text) {
  if (message_hook) message_hook(text);
}

uint16_t MeterCount() { return meter_map.handle == NULL_HANDLE ? 1 : meter_map.count; }
uint16_t TempoCount() { return tempo_map.handle == NULL_HANDLE ? 1 : tempo_map.count; }

void Send(uint8_t b) { MpuWriteData(b); }

// The slot waits until t. A time before the last one prepared (a track
// offset reaching back past the start) goes out at once and leaves last_time
// where it is, so the times after it keep their distances.
void SetDelta(MpuTrackSlot& s, uint32_t t) {
  if (t > s.last_time) {
    s.delta = t - s.last_time;
    s.last_time = t;
  } else {
    s.delta = 0;
  }
}

// Starts the message with status unless running status covers it.
void PutStatus(MpuTrackSlot& s, uint8_t status) {
  s.length = 0;
  if (status != s.last_status || option_r) s.message[s.length++] = status;
  s.last_status = status;
}

void PutNoOp(MpuTrackSlot& s) {
  s.length = 1;
  s.message[0] = MPU_TIMING_OVERFLOW;
}

bool IsNoteKind(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0x90 || kind == 0x80;
}

// Note-off n, taken from channel ch's queue, goes out at t (its own time, or
// earlier when it is ended early to make room in a full queue).
void SendNoteOff(PlayerState& state, int ch, NoteOff n, uint32_t t) {
  MpuTrackSlot& s = state.slots[ch];
  engine.prepared[ch] = {PendingNote::NOTE_OFF, n};
  SetDelta(s, std::min(n.time, t));
  s.port = n.port;
  uint8_t kind = option_o ? 0x80 : 0x90;
  PutStatus(s, static_cast<uint8_t>(kind | n.channel));
  s.message[s.length++] = n.key;
  s.message[s.length++] = 0;
}

// The earliest note-off goes out at t.
void SendNoteOffAt(PlayerState& state, int ch, uint32_t t) { SendNoteOff(state, ch, PopNoteOff(engine.queues[ch]), t); }

// Transposed key: below 0 folds into octave 0, above 127 into 108-119.
uint8_t TransposeKey(int key, int plus) {
  int k = key + plus;
  if (k < 0) return static_cast<uint8_t>((k % 12 + 12) % 12);
  if (k > 127) return static_cast<uint8_t>(k % 12 + 108);
  return static_cast<uint8_t>(k);
}

uint8_t OffsetVelocity(int velocity, int plus) {
  return static_cast<uint8_t>(std::clamp(velocity + plus, 1, 127));
}

// The MIDI channel an event of the track goes out on.
uint8_t SentChannel(const Track& tr, const Event& e) {
  return tr.channel >= 0 && tr.channel <= 15 ? static_cast<uint8_t>(tr.channel) : static_cast<uint8_t>(e.status & 0x0F);
}

// The next play time of track k from its position.
uint32_t CandidateTime(const PlayerState& state, int k) {
  const Track& tr = tracks[k];
  uint16_t i = state.track_index[k];
  if (k > state.last_track || (tr.flags & TRACK_ARCHIVED) || i >= tr.stream.count || !engine.events[k]) {
    return NO_CANDIDATE;
  }
  int64_t t = int64_t{engine.events[k][i].time()} + state.loop_offset[k] + tr.offset;
  return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, NO_CANDIDATE - 1));
}

// Recomputes track k's key and the nodes above it on its channel.
void RefreshCandidate(const PlayerState& state, int k) {
  uint64_t* tree = engine.order[k % PLAY_CHANNELS];
  int j = k / PLAY_CHANNELS;
  int i = TRACKS_PER_CHANNEL + j;
  tree[i] = uint64_t{CandidateTime(state, k)} << SLOT_BITS | static_cast<uint64_t>(j);
  for (i >>= 1; i > 0; i >>= 1) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
}

// A track's pass is over: a looping track starts its next pass while the
// song goes on (or while recording); otherwise it has finished.
void StartNextPass(PlayerState& state, int track) {
  if (!(tracks[track].flags & TRACK_LOOP) || state.loop_length[track] == 0) return;
  state.loop_offset[track] += state.loop_length[track];
  if (recording.load(std::memory_order_relaxed) || state.loop_offset[track] < song_end) {
    state.track_index[track] = 0;
  }
}

// The latest program, wheel and controller 1/64/7 values of one MIDI channel.
struct ChaseValue {
  int64_t time = -1;  // -1: nothing seen
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};
constexpr uint8_t CHASED_CONTROLLERS[] = {1, 64, 7};
struct ChannelChase {
  ChaseValue program;
  ChaseValue wheel;
  ChaseValue controller[3];
};

void Remember(ChaseValue& v, const Event& e) {
  if (static_cast<int64_t>(e.time()) < v.time) return;  // equal times: the later look wins
  v.time = e.time();
  v.data1 = e.data1 & 0x7F;
  v.data2 = e.data2 & 0x7F;
}

void SearchBack(const PlayerState& state) {
  ShowLine(SEARCH_BACK_TEXT);
  ChannelChase chase[16];
  for (int k = 0; k <= state.last_track; ++k) {
    const Track& tr = tracks[k];
    const Event* ev = engine.events[k];
    if ((tr.flags & TRACK_MUTED) || !ev || state.track_index[k] >= tr.stream.count) continue;
    if (ev[0].time() > state.start) continue;
    for (int i = FindTimeIndexAfter(tr.stream, state.start) - 1; i >= 0; --i) {
      const Event& e = ev[i];
      int c = SentChannel(tr, e);
      switch (e.status & 0xF0) {
        case 0xC0: Remember(chase[c].program, e); break;
        case 0xE0: Remember(chase[c].wheel, e); break;
        case 0xB0:
          for (int j = 0; j < 3; ++j) {
            if (e.data1 == CHASED_CONTROLLERS[j]) Remember(chase[c].controller[j], e);
          }
          break;
        default: break;
      }
    }
  }
  for (int c = 0; c < 16; ++c) {
    const ChannelChase& cc = chase[c];
    if (cc.program.time >= 0) MpuCommand(MPU_WANT_TO_SEND, {static_cast<uint8_t>(0xC0 | c), cc.program.data1});
    if (cc.wheel.time >= 0) {
      MpuCommand(MPU_WANT_TO_SEND, {static_cast<uint8_t>(0xE0 | c), cc.wheel.data1, cc.wheel.data2});
    }
    for (int j = 0; j < 3; ++j) {
      if (cc.controller[j].time < 0) continue;
      MpuCommand(MPU_WANT_TO_SEND,
                 {static_cast<uint8_t>(0xB0 | c), CHASED_CONTROLLERS[j], cc.controller[j].data2});
    }
  }
  ShowLine("");
}

}  // namespace

void SetPlaybackMessageHook(PlaybackMessageHook hook) { message_hook = hook; }
PlaybackMessageHook InstalledPlaybackMessageHook() { return message_hook; }

bool LockPlaybackBlocks() {
  UnlockPlaybackBlocks();
  bool ok = true;
  auto lock = [&](Handle h) {
    if (h == NULL_HANDLE) return;
    if (LockHandle(h)) {
      locked[locked_count++] = h;
    } else {
      ok = false;
    }
  };
  for (const Track& tr : tracks) lock(tr.stream.handle);
  lock(meter_map.handle);
  lock(tempo_map.handle);
  if (!ok) InternalError("playback", __LINE__, "lock failed");
  return ok;
}

void UnlockPlaybackBlocks() {
  for (int i = 0; i < locked_count; ++i) UnlockHandle(locked[i]);
  locked_count = 0;
}

void PreparePlayer(PlayerState& state, uint32_t t) {
  state = PlayerState{};
  state.start = t;
  for (int k = 0; k < TRACK_COUNT; ++k) {
    const Track& tr = tracks[k];
    if (tr.stream.count == 0) continue;
    state.last_track = static_cast<uint16_t>(k);
    if (tr.flags & TRACK_LOOP) {
      const Event* ev = StreamEvents(tr.stream);
      uint32_t length = NextMeasureStart(ev[tr.stream.count - 1].time());
      state.loop_length[k] = length;
      state.loop_offset[k] = length ? t / length * length : 0;
    }
    state.track_index[k] = FindTimeIndex(tr.stream, t - state.loop_offset[k]);
    // Starting after a looping track's last event of this pass: the next
    // pass is the track's next event.
    if (state.track_index[k] == tr.stream.count) StartNextPass(state, k);
  }
}

void ArmPlayer(PlayerState& state) {
  engine.active = &state;
  // The endpoint makes the MIDI Out ports the tracks name before the first
  // message for one of them.
  uint16_t ports = 1;
  for (int k = 0; k <= state.last_track; ++k) {
    if (tracks[k].stream.count != 0) ports |= static_cast<uint16_t>(1u << (tracks[k].port & 0x0F));
  }
  MpuUseOutPorts(ports);
  for (int k = 0; k < TRACK_COUNT; ++k) {
    engine.events[k] = k <= state.last_track ? StreamEvents(tracks[k].stream) : nullptr;
    RefreshCandidate(state, k);
  }
  // The search-back looks at the positions as prepared, before the first
  // message of each channel is taken from them.
  if (realtime.search_back) {
    if (state.start != 0 && chase_needed && mpu_present) SearchBack(state);
    chase_needed = false;
  }
  for (int ch = 0; ch < PLAY_CHANNELS; ++ch) {
    ClearNoteOffs(engine.queues[ch]);
    engine.in_flight[ch] = PendingNote{};
    state.slots[ch].last_status = 0;
    state.slots[ch].last_time = state.start;
    SelectNext(state, ch);
  }
  SendMetronomeMeter(state.start);
  SendTempo(state.start);
  engine.meter_entries = MeterEntries();
  engine.tempo_entries = TempoEntries();
  engine.meter_count = MeterCount();
  engine.tempo_count = TempoCount();
  state.meter_index = static_cast<uint16_t>(MeterIndexAtTick(state.start) + 1);
  state.tempo_index = static_cast<uint16_t>(TempoIndexAtTick(state.start) + 1);
  state.meter_ref = engine.meter_entries + state.meter_index;
  state.tempo_ref = engine.tempo_entries + state.tempo_index;
  state.cond_time = state.start;
  state.cond_state = COND_NORMAL;
  NextConductorItem(state);
  MpuCommand(MPU_CLEAR_PLAY_COUNTERS);
  engine.first_tick = true;
}

PlayerState* ActivePlayer() { return engine.active; }

void SelectNext(PlayerState& state, int ch) {
  MpuTrackSlot& s = state.slots[ch];
  engine.prepared[ch] = PendingNote{};
  const NoteOffQueue& q = engine.queues[ch];
  // The earliest time, then the lowest track that has it.
  uint64_t key = engine.order[ch][1];
  uint32_t time = static_cast<uint32_t>(key >> SLOT_BITS);
  int best = time == NO_CANDIDATE ? -1 : ch + static_cast<int>(key & (TRACKS_PER_CHANNEL - 1)) * PLAY_CHANNELS;
  if (best < 0 && NoteOffsEmpty(q)) {
    s.delta = 0;
    s.length = 1;
    s.message[0] = MPU_DATA_END;
    return;
  }
  if (best < 0 || (!NoteOffsEmpty(q) && EarliestNoteOff(q).time < time)) {
    BuildNoteOff(state, ch);
    return;
  }
  const Event& e = engine.events[best][state.track_index[best]];
  const Track& tr = tracks[best];
  if (IsNoteKind(e.status) && !(tr.flags & TRACK_MUTED)) {
    // A note that starts where a note of the same key and channel ends: that
    // note-off goes first, or it would silence the new note at once. Other
    // note-offs of the tick still follow the event.
    NoteOff same;
    if (!NoteOffsEmpty(q) && EarliestNoteOff(q).time == time &&
        TakeNoteOff(engine.queues[ch], time, TransposeKey(e.data1 & 0x7F, tr.key_plus), SentChannel(tr, e), &same)) {
      SendNoteOff(state, ch, same, time);
      return;
    }
    // A note to start with every queue entry taken: the note that would end
    // first ends now instead, and the new note follows at the same tick.
    if (NoteOffsFull(q)) {
      SendNoteOffAt(state, ch, time);
      return;
    }
  }
  BuildEventMessage(state, ch, best, time);
}

void BuildNoteOff(PlayerState& state, int ch) { SendNoteOffAt(state, ch, UINT32_MAX); }

void BuildEventMessage(PlayerState& state, int ch, int track, uint32_t time) {
  MpuTrackSlot& s = state.slots[ch];
  const Track& tr = tracks[track];
  const Event& e = engine.events[track][state.track_index[track]];
  SetDelta(s, time);
  uint8_t kind = e.status & 0xF0;
  if (tr.flags & TRACK_MUTED) {
    PutNoOp(s);  // keeps the track's place on the channel, sends nothing
  } else if (e.status == 0xF0) {
    s.length = 2;
    s.message[0] = 0xF0;
    s.message[1] = e.data1;
  } else if (kind < 0x80 || kind == 0xF0) {
    PutNoOp(s);  // not a channel message: nothing the interface could play
  } else {
    uint8_t channel = SentChannel(tr, e);
    PutStatus(s, static_cast<uint8_t>(kind | channel));
    s.port = tr.port;
    if (IsNoteKind(kind)) {
      uint8_t key = TransposeKey(e.data1 & 0x7F, tr.key_plus);
      s.message[s.length++] = key;
      s.message[s.length++] = OffsetVelocity(e.data2 & 0x7F, tr.vel_plus);
      uint32_t end = time + (e.duration ? e.duration : 1u);
      PushNoteOff(engine.queues[ch], NoteOff{end, key, channel, tr.port});
      engine.prepared[ch] = {PendingNote::NOTE_ON, NoteOff{end, key, channel, tr.port}};
    } else {
      s.message[s.length++] = e.data1 & 0x7F;
      if (kind != 0xC0 && kind != 0xD0) s.message[s.length++] = e.data2 & 0x7F;
    }
  }
  if (++state.track_index[track] == tr.stream.count) StartNextPass(state, track);
  RefreshCandidate(state, track);
}

void NextConductorItem(PlayerState& state) {
  uint32_t delta = 0;
  switch (state.cond_state) {
    case COND_METER_SENT:
      state.cond_command = 0xE4;
      state.cond_data = static_cast<uint8_t>(TicksPerBeat(*state.meter_ref) / TICKS_PER_MIDI_CLOCK);
      state.cond_state = COND_CLOCKS_SENT;
      break;
    case COND_CLOCKS_SENT:
      state.cond_command = MPU_MEASURE_END;
      state.cond_state = COND_NORMAL;
      ++state.meter_ref;
      ++state.meter_index;
      break;
    default: {
      bool tempo_left = state.tempo_index < engine.tempo_count;
      bool meter_left = state.meter_index < engine.meter_count;
      if (tempo_left && (!meter_left || state.tempo_ref->start < state.meter_ref->start)) {
        const TempoEntry& t = *state.tempo_ref;
        state.cond_command = 0xE0;
        state.cond_data = static_cast<uint8_t>(std::clamp<int>(t.tempo, TEMPO_MIN, TEMPO_MAX));
        delta = t.start > state.cond_time ? t.start - state.cond_time : 0;
        ++state.tempo_ref;
        ++state.tempo_index;
      } else if (meter_left) {
        const MeterEntry& m = *state.meter_ref;
        state.cond_command = 0xE6;
        state.cond_data = m.numerator;
        delta = m.start > state.cond_time ? m.start - state.cond_time : 0;
        state.cond_state = COND_METER_SENT;
      } else {
        state.cond_command = MPU_DATA_END;
      }
      break;
    }
  }
  state.cond_delta = delta;
  state.cond_time += delta;
}

void OnTrackRequest(int n) {
  PlayerState* state = engine.active;
  if (!state || n < 0 || n >= PLAY_CHANNELS) {
    Send(0);
    Send(MPU_DATA_END);
    return;
  }
  // The interface asks only once it has played what it was handed last, so
  // that message no longer stands for a note to come, whatever goes out now
  // (a timing overflow or a wait for a bank keeps no note in flight).
  engine.in_flight[n] = PendingNote{};
  MpuTrackSlot& s = state->slots[n];
  if (s.delta >= TIMING_OVERFLOW_TICKS) {
    Send(MPU_TIMING_OVERFLOW);
    s.delta -= TIMING_OVERFLOW_TICKS;
    return;
  }
  if (s.message[0] == 0xF0) {
    if (!PutQueuedBank(s.message[1])) {
      // The foreground is a whole ring of banks behind: this channel waits a
      // tick at a time, keeping the bank, until there is room.
      if (s.delta == 0) ++s.last_time;
      Send(static_cast<uint8_t>(s.delta ? s.delta : 1));
      Send(MPU_TIMING_OVERFLOW);
      s.delta = 0;
      return;
    }
    Send(static_cast<uint8_t>(s.delta));
    Send(MPU_TIMING_OVERFLOW);
  } else {
    if (s.port != 0) MpuSetReplyPort(s.port);
    Send(static_cast<uint8_t>(s.delta));
    for (int i = 0; i < s.length; ++i) Send(s.message[i]);
  }
  engine.in_flight[n] = engine.prepared[n];
  SelectNext(*state, n);
}

int SoundingNotes(NoteOff* out, int max) {
  int count = 0;
  for (int ch = 0; ch < PLAY_CHANNELS; ++ch) {
    // The note-offs still owed, less those of note-ons that never played.
    NoteOff owed[NOTE_OFF_QUEUE_SIZE + 2];
    int n = 0;
    // Note-offs taken from the queue but not yet played count first: the
    // note-on in flight may be the very note whose end is already prepared.
    for (int i = 1; i <= engine.queues[ch].count; ++i) owed[n++] = engine.queues[ch].entry[i];
    for (const PendingNote* p : {&engine.in_flight[ch], &engine.prepared[ch]}) {
      if (p->kind == PendingNote::NOTE_OFF) owed[n++] = p->note;
    }
    for (const PendingNote* p : {&engine.in_flight[ch], &engine.prepared[ch]}) {
      if (p->kind != PendingNote::NOTE_ON) continue;
      for (int i = 0; i < n; ++i) {
        if (owed[i].time == p->note.time && owed[i].key == p->note.key && owed[i].channel == p->note.channel &&
            owed[i].port == p->note.port) {
          owed[i] = owed[--n];
          break;
        }
      }
    }
    for (int i = 0; i < n && count < max; ++i) out[count++] = owed[i];
  }
  return count;
}

void EndSoundingNotes() {
  NoteOff notes[PLAY_CHANNELS * (NOTE_OFF_QUEUE_SIZE + 2)];
  PicMaskPush();
  const int n = SoundingNotes(notes, static_cast<int>(std::size(notes)));
  for (int ch = 0; ch < PLAY_CHANNELS; ++ch) {
    ClearNoteOffs(engine.queues[ch]);
    engine.prepared[ch] = engine.in_flight[ch] = PendingNote{};
  }
  PicMaskPop();
  const uint8_t kind = option_o ? 0x80 : 0x90;
  for (int i = 0; i < n; ++i) {
    PicMaskPush();  // the port and its message go together
    MpuSetReplyPort(notes[i].port);
    MpuCommand(MPU_WANT_TO_SEND, {static_cast<uint8_t>(kind | notes[i].channel), notes[i].key, 0});
    PicMaskPop();
  }
}

void OnConductorRequest() {
  PlayerState* state = engine.active;
  if (!state) {
    Send(0);
    Send(MPU_DATA_END);
    return;
  }
  if (state->cond_delta >= TIMING_OVERFLOW_TICKS) {
    Send(MPU_TIMING_OVERFLOW);
    state->cond_delta -= TIMING_OVERFLOW_TICKS;
    return;
  }
  if (state->cond_delta > 0) {
    Send(static_cast<uint8_t>(state->cond_delta));
    Send(MPU_TIMING_OVERFLOW);
    state->cond_delta = 0;
    return;
  }
  Send(0);
  Send(state->cond_command);
  switch (state->cond_command) {
    case 0xE0:
      Send(state->cond_data);
      SetTempoCache(state->cond_data);
      break;
    case 0xE4:
    case 0xE6:
      Send(state->cond_data);
      SetMetronomeCache(state->meter_ref->numerator, static_cast<int>(TicksPerBeat(*state->meter_ref)));
      break;
    case MPU_MEASURE_END:
      NextConductorItem(*state);
      return;
    default:
      return;  // 0xFC: the conductor has ended
  }
  NextConductorItem(*state);
  RequestRedrawAll();
}

void OnClockTick() {
  if (engine.first_tick.exchange(false)) return;
  if (realtime.clock_source != CLOCK_MIDI ||
      (MpuInput().ExternalRunning() && (playing.load() || recording.load()))) {
    ++now;
  }
}

void SetPlaybackReceivers(MpuReceivers& receivers) {
  receivers.track_request = OnTrackRequest;
  receivers.conductor_request = OnConductorRequest;
  receivers.clock_tick = OnClockTick;
}

}  // namespace quav
