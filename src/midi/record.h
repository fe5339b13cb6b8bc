// record: the record commands around the live recorder (midi/liverec.h).
//
// StartRecording backs up the punch region, starts the recorder, plays the
// song with the metronome and an optional count-in (or stands by for an
// external MIDI clock); StopRecording stops the interface, asks "Keep
// take?", and on Yes cuts the take to the punch region and merges it into
// the record track or spreads it over tracks by MIDI channel. The same
// recorder serves the pitch fields that take a note played on MIDI In
// (NoteListen*).
//
// Units: ticks; the take holds at most what memory allows (liverec).
// Foreground only; the screen and keyboard through TransportUi
// (midi/transport.h). The conditions that stop a recording without a key
// are checked by RecordingPeriodicJob, the periodic job's second step.
#pragma once

#include <cstdint>

#include "song/stream.h"

namespace quav {

// The events of the record track that were in the punch region when
// recording began (empty otherwise).
extern Stream punch_backup;
// The song time the running recording started at.
extern uint32_t record_start;

// Beeps when there is no record track (not exactly one target track); false
// when the recording did not start or was stopped at once (a key during the
// count-in or the stand-by).
bool StartRecording();
// may_restart lets the auto-shuttle's Restart record again.
void StopRecording(bool may_restart);
// Puts the punch backup back into the record track and frees it.
void RestorePunchBackup();

void RecordCommand();        // F3 and the status button "Record"
void RewindRecordCommand();  // Ctrl-F3

// Periodic job step: MIDI Stop (MIDI clock), a full take (two beeps) or the
// auto-shuttle stop time end the recording.
void RecordingPeriodicJob();

// Note entry from MIDI In for pitch fields. Begin listens (a two-event take
// and MIDI In data while stopped): 1, or 0 when the take could not be had
// ("Not enough memory" has been shown). Poll gives the key of a Note that
// arrived since the last call, or -1 (the take is started again after
// anything arrived; other messages are passed over). End stops listening.
int NoteListenBegin();
int NoteListenPoll();
void NoteListenEnd();

}  // namespace quav
