/*
 * Runs a recording in the foreground from setup to the merged result, and undoes its setup when
 * nothing is kept. StartRecording moves the punch region out of the track into punch_backup,
 * starts the live recorder on take, then arms the player and sends the start command.
 * StopRecording halts the interface, closes the take and either passes it to KeepTake or frees it
 * and calls RestorePunchBackup. The steps hang on that order: whatever fails after the backup must
 * put the region back. The note listener further down uses the recorder with a small stream of its
 * own.
 */
#include "midi/record.h"

#include <cstdio>
#include <cstring>

#include "midi/liverec.h"
#include "midi/mpu.h"
#include "platform/mpu401/mpu_commands.h"
#include "midi/playback.h"
#include "midi/settings.h"
#include "platform/timer.h"
#include "midi/transport.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "song/status_hook.h"
#include "song/timeindex.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/mpu_send.h"

namespace quav {

Stream punch_backup;
uint32_t record_start = 0;

namespace {

Stream take;
// Not reset when a recording stops, so RestorePunchBackup still finds the right track after the
// recorder has finished.
int record_track = -1;  // the track of the running recording

// How long StopRecording waits for the interface's data end mark: about a
// second of timer ticks. The mark comes at once from a working interface;
// one that lost contact must not hang the program.
constexpr uint32_t DATA_END_WAIT_TICKS = 19;

// The punch region is punch_in_time up to (not including) this tick; an out
// time of 0 means through tick 0.
uint32_t PunchEnd() { return punch_out_time == 0 ? 1 : punch_out_time; }

// Moves the region rather than copying it: with a punch from 480 to 960, events at 480 through 959
// leave the track and the one at 960 stays. An empty or reversed region succeeds with no backup
// made.
bool BackUpPunchRegion(Stream& s) {
  uint16_t first = FindTimeIndex(s, punch_in_time);
  uint16_t end = FindTimeIndex(s, PunchEnd());
  if (end <= first) return true;
  // The copy is allocated before anything is deleted, so a failure here leaves the track as it
  // was.
  Event* copy = AllocStream(punch_backup, static_cast<uint16_t>(end - first));
  if (!copy) return false;
  std::memcpy(copy, StreamEvents(s) + first, sizeof(Event) * (end - first));
  DeleteEventRange(s, first, end);
  return true;
}

void SendMetronomeOn() { MpuSend(realtime.accent_primary ? mpucmd::METRONOME_ACCENTED : mpucmd::METRONOME_ON); }

// Counts n measures in on the interface's clock with MIDI In passed to the
// recorder; false when a key cut it short (the key is consumed).
bool CountIn(int n) {
  char text[48];
  std::snprintf(text, sizeof text, " %d Measure Count-In. . . .", n);
  ShowTransportMessage(text);
  // The count-in borrows now as its clock, starting from 0, so the song position is kept here and
  // put back on both ways out of the loop.
  uint32_t saved = now;
  // Two measures of 4/4 at 120 ticks per quarter note give 2 * 480 = 960 ticks.
  uint32_t length = static_cast<uint32_t>(n) * TicksPerMeasureAt(record_start);
  SetCountIn(true);
  // now also moves at interrupt time, so the interrupt is masked while the foreground stores a new
  // value.
  PicMaskPush();
  now = 0;
  PicMaskPop();
  MpuSend(mpucmd::IN_STOP_MODE_ON);
  // The wait loop below ends by itself only if clock ticks from the interface advance now, so they
  // must be on before it starts.
  MpuSend(mpucmd::CLOCK_TO_HOST_ON);
  if (realtime.metronome_record) SendMetronomeOn();
  bool cut = false;
  while (now < length) {
    if (TransportKeyPressed()) {
      cut = true;
      break;
    }
  }
  PicMaskPush();
  now = saved;
  PicMaskPop();
  return !cut;
}

// Cuts the take to the punch region.
void CutTakeToPunch() {
  // For a punch from 480 to 960, a take with events at 400, 480, 959 and 960 keeps those at 480
  // and 959. The tail goes first; the front is then looked up in the shortened take, unless
  // nothing is left.
  uint16_t end = FindTimeIndex(take, PunchEnd());
  if (end < take.count) DeleteEventRange(take, end, take.count);
  if (punch_in_time != 0 && take.count != 0) {
    uint16_t first = FindTimeIndex(take, punch_in_time);
    if (first != 0) DeleteEventRange(take, 0, first);
  }
}

void ReportLost() { ShowErrorBox("Not enough memory", "Part or all of recorded material lost"); }

// Moves the take's events, in order, into the tracks the channel table
// names: each goes before the events a track already has at its tick, and
// after the ones this take put there, so a take keeps its own order.
void DistributeByChannel() {
  static int last_at[TRACK_COUNT];  // index of the last event placed, -1 none
  // The array is static and still holds the indexes of the previous call, so it must be reset each
  // time.
  for (int& i : last_at) i = -1;
  for (uint16_t i = 0; i < take.count; ++i) {
    // The event is copied out and the take's address fetched anew on each pass, so no pointer is
    // held across InsertEvent.
    Event e = StreamEvents(take)[i];
    int target = realtime.channel_table[e.status & 0x0F];
    Stream& s = tracks[target].stream;
    int at = FindTimeIndex(s, e.time());
    // Suppose the track's first event at tick 480 has index 3 and the take brings two events for
    // 480. The first goes in at 3; the lookup gives 3 again for the second, but last_at + 1 is 4,
    // so it lands behind the first.
    if (last_at[target] + 1 > at) at = last_at[target] + 1;
    if (!InsertEvent(s, static_cast<uint16_t>(at), e)) {
      ReportLost();
      break;
    }
    last_at[target] = at;
  }
  FreeStream(take);
  for (int c = 0; c < MIDI_CHANNELS; ++c) {
    Track& t = tracks[realtime.channel_table[c]];
    if (t.stream.count != 0) t.flags &= static_cast<uint8_t>(~TRACK_MUTED);
  }
}

void KeepTake() {
  PleaseWait();
  if (punch_enabled) {
    // Keeping the take makes the removal of the old region final, so its backup is dropped before
    // the merge.
    FreeStream(punch_backup);
    CutTakeToPunch();
  }
  if (realtime.channel_table_on) {
    DistributeByChannel();
  } else if (take.count != 0) {
    Track& t = tracks[record_track];
    if (MergeStreams(t.stream, t.stream, true, take, true, 0)) {
      t.flags &= static_cast<uint8_t>(~TRACK_MUTED);
    } else {
      FreeStream(take);
      ReportLost();
    }
  }
  // Also reached after DistributeByChannel has freed the take, so this relies on FreeStream
  // accepting a stream that is already empty.
  FreeStream(take);
  ComputeSongEnd();
  MarkWorkChanged();
}

}  // namespace

void RestorePunchBackup() {
  if (punch_backup.count == 0) return;
  int t = record_track >= 0 ? record_track : SingleTargetTrack();
  if (t < 0) {
    InternalError("record", __LINE__, "Punch backup without a record track");
    FreeStream(punch_backup);
    return;
  }
  Stream& s = tracks[t].stream;
  // The region was cut out as one unbroken run, so it goes back in one piece at the first index
  // for punch_in_time. The backup is freed afterwards whether or not this succeeds.
  if (!InsertStream(s, FindTimeIndex(s, punch_in_time), punch_backup)) {
    ShowErrorBox("Not enough memory", "Couldn't restore punch region");
  }
  FreeStream(punch_backup);
}

bool StartRecording() {
  record_track = SingleTargetTrack();
  if (record_track < 0 || playing || recording) {
    Beep();
    return false;
  }
  if (punch_enabled && !BackUpPunchRegion(tracks[record_track].stream)) {
    ShowErrorBox("Not enough memory", "Couldn't back up punch region");
    return false;
  }
  // From here on the region is already out of the track, so a failure has to restore it before
  // returning.
  if (!StartLiveRecord(take, now, MpuRunningStatus())) {
    RestorePunchBackup();
    ShowErrorBox("Not enough memory", "");
    return false;
  }
  record_start = now;
  recording = true;
  RefreshStatus(STATUS_RUN);
  ClearRealtimeFlags();
  LockPlaybackBlocks();
  if (realtime.clock_source == CLOCK_MIDI) {
    ArmStandbyAtZero();
    ShowTransportMessage("\aStanding by for MIDI Start or Continue...");
    ClearRealtimeFlags();
    MpuSend(mpucmd::RECORD_STANDBY);
    MpuSend(mpucmd::AFFECTION_ON);
    MpuSend(mpucmd::CLOCK_TO_HOST_ON);
    ExternalStart how = WaitForExternalStart();
    // Taken again after the wait, because the external start decides where the recording really
    // begins.
    record_start = now;
    ShowTransportMessage("");
    if (how == ExternalStart::Key) {
      // The recorder and the interface are already running, so a key press goes through the full
      // stop sequence instead of a bare return.
      StopRecording(false);
      return false;
    }
  } else {
    // Playback starts at the song position sent, so the take's clock does
    // too: recorded times line up with what was heard.
    uint32_t t = SendSongPosition();
    record_start = t;
    SetRecordClock(t);
    PreparePlayer(ActivePlayerState(), t);
    ArmPlayer(ActivePlayerState());
    int measures = realtime.count_in;
    bool counted = true;
    if (measures != 0) counted = CountIn(measures);
    SetCountIn(false);
    MpuSend(realtime.send_continues && now != 0 ? mpucmd::START_ALL_MIDI_CONTINUE : mpucmd::START_ALL_MIDI_START);
    // CountIn has already turned the clock on when there was a count-in; without one it is turned
    // on here.
    if (measures == 0) MpuSend(mpucmd::CLOCK_TO_HOST_ON);
    if (realtime.metronome_record) SendMetronomeOn();
    if (measures != 0) {
      MpuSend(mpucmd::IN_STOP_MODE_OFF);
      ShowTransportMessage("");
      // A count-in cut short is acted on only after the start command, so StopRecording finds the
      // same running state as for any other recording.
      if (!counted) {
        StopRecording(false);
        return false;
      }
    }
  }
  if (GetTransportUi().refresh_view_for_now) GetTransportUi().refresh_view_for_now();
  RefreshStatus(STATUS_RUN);
  return true;
}

void StopRecording(bool may_restart) {
  bool midi_clock = realtime.clock_source == CLOCK_MIDI;
  MpuSend(mpucmd::CLOCK_TO_HOST_OFF);
  if (midi_clock) {
    MpuSend(mpucmd::STOP_ALL_NO_MSG);
    MpuSend(mpucmd::AFFECTION_OFF);
  } else {
    MpuSend(mpucmd::STOP_ALL_MIDI_STOP);
    if (realtime.metronome_record) MpuSend(mpucmd::METRONOME_OFF);
  }
  // Must follow the stop command: the notes still sounding are ended directly, outside the normal
  // playback requests.
  EndSoundingNotes();
  recording = false;
  ClearRealtimeFlags();
  RefreshStatus(STATUS_RUN);
  uint32_t waited_from = TimerTicks();
  // Waits for the recorder to see the data end mark, but gives up on a full take, a missing
  // interface or the time limit. The unsigned difference stays right when the timer count wraps.
  while (!EndSeen() && !TakeFull() && mpu_present &&
         TimerTicks() - waited_from < DATA_END_WAIT_TICKS) {
  }
  if (realtime.zero_controllers) ZeroControllers();
  // The playback handlers read the song blocks by address, so the locks are held until the
  // interface has been stopped.
  UnlockPlaybackBlocks();
  uint16_t n = StopLiveRecord();
  if (n == 0) {
    FreeStream(take);
    RestorePunchBackup();
  } else {
    if (n < take.count && !ResizeStream(take, n)) {
      InternalError("record", __LINE__, "Stream reallocation");
    }
    const TransportUi& ui = GetTransportUi();
    // With no question hook installed the take is kept.
    int keep = ui.ask_yes_no ? ui.ask_yes_no("Keep take?", 1) : 1;
    if (keep == 1) {
      KeepTake();
    } else {
      FreeStream(take);
      RestorePunchBackup();
    }
  }
  if (!midi_clock) {
    ShuttleAfterStop();
    // Restarting needs both the shuttle flag and the caller's consent. The stops inside
    // StartRecording pass false, so the two functions cannot keep calling each other.
    if ((shuttle_flags & SHUTTLE_RESTART) && may_restart) StartRecording();
  }
  RefreshStatus(STATUS_COUNTS);
  if (GetTransportUi().refresh_view) GetTransportUi().refresh_view();
  UpdateMarkerDisplay();
}

void RecordCommand() {
  if (recording) {
    StopRecording(false);
  } else {
    StartRecording();
  }
}

void RewindRecordCommand() {
  if (recording) {
    StopRecording(true);
    return;
  }
  // StartRecording takes its start from now, so the rewind has to come first.
  SetNow(0);
  StartRecording();
}

// The conditions are tried in order and the first that holds ends the recording. Only the shuttle
// stop passes true, which lets the shuttle record again.
void RecordingPeriodicJob() {
  if (!recording) return;
  if (realtime.clock_source == CLOCK_MIDI && MpuInput().MidiStopReceived()) {
    StopRecording(false);
  } else if (TakeFull()) {
    Beep();
    Beep();
    StopRecording(false);
  } else if ((shuttle_flags & SHUTTLE_STOP) && now >= shuttle_stop_time) {
    StopRecording(true);
  }
}

namespace {
Stream note_take;

bool NoteListenRestart() {
  if (!StartLiveRecordSized(note_take, 2, 0, MpuRunningStatus())) return false;
  MpuSend(mpucmd::IN_STOP_MODE_ON);
  return true;
}
}  // namespace

int NoteListenBegin() {
  if (NoteListenRestart()) return 1;
  ShowErrorBox("Not enough memory", "");
  return 0;
}

int NoteListenPoll() {
  if (!RecorderRunning() || RecordedCount() == 0) return -1;
  // The recorder is stopped before its events are read, and a fresh take is started once they have
  // been searched.
  uint16_t n = StopLiveRecord();
  int key = -1;
  for (uint16_t i = 0; i < n && key < 0; ++i) {
    const Event& e = StreamEvents(note_take)[i];
    // Any channel matches, since only the high four bits are compared: status 0x93 with data1 60
    // returns 60.
    if ((e.status & 0xF0) == 0x90) key = e.data1;
  }
  FreeStream(note_take);
  if (!NoteListenRestart()) ShowErrorBox("Not enough memory", "");
  return key;
}

void NoteListenEnd() {
  MpuSend(mpucmd::IN_STOP_MODE_OFF);
  if (RecorderRunning()) StopLiveRecord();
  FreeStream(note_take);
}

}  // namespace quav
