// setup_screen: the installation's own full-screen menu (option S), shown
// before the sign-on screens, that edits the in-memory configuration
// (app/config.h): the eight colour sets with a live sample, the default
// directory, the interface's IRQ and base port, and saves it to
// QUAVERLY.INI (WriteConfig: written beside the old file and renamed over
// it). On Linux the port and IRQ do not reach the built-in interface; they
// are kept in the file for compatibility, as the screens say.
// Foreground only, at start-up, on the screen manager's root window.
#pragma once

namespace quav {

// Returns when the user chose to start (choice 6); choice 7 ends the
// program with exit code 0 through its exit handlers.
void RunSetupScreen();
// Start-up step: the setup screen when option S was given, then the colours
// it may have changed put into use.
struct StartupContext;
void SetupScreenStep(StartupContext& ctx);

}  // namespace quav
