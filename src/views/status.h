// status: the 3 x 78 status window at screen row 19, column 1, with its
// fields (tempo, meter, key, event counts, run mark, work-file name, the
// auto-shuttle and punch marks) and its three buttons, Play, Record and
// Rewind, which answer the mouse and their letters.
//
// RefreshStatus (song/status_hook.h) reaches RefreshStatusFields through the
// hook the wiring installs; nothing is drawn before the window exists. Field positions are cells of the status
// window. Foreground only.
#pragma once

#include <cstdint>

#include "screen/window.h"

namespace quav {

// Creates the status window with the status colours. 0 when the window
// cannot be made.
int InstallStatusWindow();
Window* StatusWindow();
// Deletes the buttons and the window (tests).
void RemoveStatusWindow();

// Redraws the fields named by the STATUS_* bits in bit order, then updates
// the screen when update_screen is set. Nothing happens before the window
// exists.
void RefreshStatusFields(uint8_t bits, bool update_screen);

// Makes and draws the three buttons; stops the program (fatal error) when
// the status window is missing or a button cannot be made.
void CreateStatusButtons();
// Play, Record or Rewind from a mouse event (key -1) or their letter (P, R,
// W in either case). True if a button took the input.
bool HandleStatusButton(int key);

// The current work file's name or path, which the file commands above keep;
// the file field shows its base name in upper case without extension, cut
// to 8 characters; null or "" shows "<NoName>".
using WorkFileNameQuery = const char* (*)();
void SetWorkFileNameQuery(WorkFileNameQuery query);
WorkFileNameQuery InstalledWorkFileNameQuery();

// Periodic job step: every field redrawn after the conductor asked for it
// (RequestRedrawAll, at interrupt time).
void StatusPeriodicJob();

}  // namespace quav
