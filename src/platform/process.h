// process: running another program as a child and waiting for it (the
// shell of File / Shell, a user's QUAVSHEL script).
//
// The child gets an argument vector, never a command line built from text,
// and the program's environment with the given additions. While it runs the
// program ignores the terminal's interrupt, quit and stop keys (they belong
// to the child, whose signal dispositions are the defaults); they are taken
// back afterwards. Foreground only; the terminal should be handed back to
// line mode first (termdev.h) when the child uses it.
#pragma once

#include <string>
#include <vector>

namespace quav {

struct ChildResult {
  bool started = false;  // false: fork or exec failed, error says why
  int error = 0;         // errno of the failure
  int exit_code = -1;    // the child's exit status when it exited
  int signal = 0;        // the signal that ended it, 0 when it exited
};

// argv[0] is a path, or a name looked up along PATH. env: "NAME=value"
// entries added to (or replacing in) the program's environment.
ChildResult RunChildProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// True when path names an existing regular file that this user may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace quav
