// transport_cmds: the Realtime menu's commands that need the screen (the
// Chase mode window, the Auto-shuttle dialog, the tempo offsets) and the
// keyboard poll the transport's real-time loops use. Play and record
// themselves are the transport's (midi/transport.h) and the recorder's
// (midi/record.h). Foreground only.
#pragma once

namespace quav {

// Consumes a waiting key and says whether there was one, waiting a couple of
// milliseconds for it; redraws Now first (it moves during a count-in and
// while playing). The transport's take_key.
bool TransportTakeKey();
// The transport's and the recorder's view refreshes (RefreshView and
// RefreshViewForNow). Playback and recording also stop from the periodic job
// in any wait, under a menu, a dialog, help or the Chase mode window: the
// view repaints its rows over them, so the screen is composed again to put
// what is open back on top, with the cursor where that wait had it.
void TransportRefreshView();
void TransportRefreshViewForNow();
// Realtime / Tempo offset 1-3 (keys 1, 2, 3).
void TempoOffset1Command();
void TempoOffset2Command();
void TempoOffset3Command();

// Realtime / Chase mode (Sh-F4): follows an external sequencer's Start,
// Continue, Song Position and Stop until a key is pressed while standing by.
void ChaseModeCommand();
// Realtime / Auto-shuttle (Alt-F4): the dialog "Auto-shuttle settings".
void AutoShuttleCommand();

}  // namespace quav
