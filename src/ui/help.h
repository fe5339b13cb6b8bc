// help: F1 help on what the user is doing, read from the help file.
//
// The current topic is the top of the help topic stack (help_topic.h); the
// text comes from QUAVERLY.HLP (helpfile.h), which is read while help shows
// and closed again. The 20 x 70 help window at the top of the screen is made
// at start-up and stays hidden except while help runs; a topic's text is
// shown page by page, and at its end a list of related topics leads on.
// Help does not nest: F1 inside help does nothing. Foreground only.
#pragma once

#include <string>

#include "screen/window.h"

namespace quav {

constexpr int HELP_ROWS = 20;
constexpr int HELP_COLS = 70;

// Where the help file is: 1 with its path, 0 when it cannot be found. The
// start-up installs the support-file search.
using HelpFileFinder = int (*)(const char* name, std::string* path);
void SetHelpFileFinder(HelpFileFinder finder);
HelpFileFinder InstalledHelpFileFinder();

// 1, or 0 when the window cannot be made (start-up then stops the program
// with "Not enough memory").
int CreateHelpWindow();
Window* HelpWindow();
// Tests and shutdown: frees the window.
void DeleteHelpWindow();

// Help on the current topic; returns when the user leaves help. Called by
// the waiting loop and the command loop on F1.
void ShowHelp();
bool HelpRunning();

}  // namespace quav
