// transport_cmds: the Realtime menu's play and record commands, the Chase
// mode window, the status-line buttons and the periodic jobs of playback
// and recording, wired to the transport (midi/transport.h) and the recorder
// (midi/record.h).
//
// InstallTransportCommands runs once at start-up, after the menu bar and
// the status buttons exist: it gives the transport its screen and keyboard
// (the message line, the question box, the waiting loop's keys), installs
// the menu handlers, the Rewind button, MIDI In for the pitch fields, the
// command loop's view of the real-time state, the periodic job steps and
// the interface's receivers.
// Foreground only.
#pragma once

namespace quav {

void InstallTransportCommands();

// Realtime / Chase mode (Sh-F4): follows an external sequencer's Start,
// Continue, Song Position and Stop until a key is pressed while standing by.
void ChaseModeCommand();
// Realtime / Auto-shuttle (Alt-F4): the dialog "Auto-shuttle settings".
void AutoShuttleCommand();

}  // namespace quav
