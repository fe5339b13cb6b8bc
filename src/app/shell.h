// shell: File / Shell, the user's shell run from inside the program.
//
// The shell is $SHELL (or /bin/sh), started as a child with an argument
// vector; an executable QUAVSHEL (or QUAVSHEL.BAT) in the current directory
// is offered instead and gets the work file's path without its extension as
// its one argument. Around it the song is offered for saving, the terminal
// goes back to line mode on its normal screen, the interface's clock stops
// and the heap gives its free top back; everything is taken back afterwards
// and a work file changed meanwhile may be loaded again. The child's
// environment holds QUAVERLY_SHELL, the hint a prompt can show.
// Foreground only, from the command loop while nothing plays or records.
#pragma once

namespace quav {

constexpr const char* SHELL_HINT_VARIABLE = "QUAVERLY_SHELL";
constexpr const char* SHELL_HINT = "Enter 'exit' to return to Quaverly";
constexpr const char* DEFAULT_SHELL = "/bin/sh";

// 1 when a shell ran, 0 when it did not (no shell, cancelled, or it could
// not be started).
int ShellCommand();
// The menu handler.
void ShellMenuCommand();

}  // namespace quav
