// settings_cmds: the Settings menu's dialog commands: Clock, Metronome,
// MIDI In, MIDI Out, Record filter, Channel table, Key signature, Meter,
// Time format and Auto-Save (the Tempo window is views/tempo_window.h, the
// switch box ui/switchbox_dialog.h).
//
// Each opens its dialog with the values in force, and only when it is
// accepted stores them in their owners (midi/settings.h, the interface
// driver's record filter, the key signature, the meter map, the time
// format), sends what the interface must hear, marks the song changed and
// refreshes the status line. Cancel changes nothing. With the interface
// absent the settings are still stored. Foreground only.
#pragma once

namespace quav {

void ClockCommand();
void MetronomeCommand();
void MidiInCommand();
void MidiOutCommand();
void RecordFilterCommand();
void ChannelTableCommand();
void KeySignatureCommand();
void MeterCommand();
void TimeFormatCommand();
void AutoSaveCommand();

}  // namespace quav
