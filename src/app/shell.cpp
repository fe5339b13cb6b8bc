#include "app/shell.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/file_cmds.h"
#include "midi/settings.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/environment.h"
#include "platform/mpu401/system_mpu.h"
#include "platform/process.h"
#include "platform/term/termdev.h"
#include "screen/display.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/undo.h"
#include "ui/errbox.h"
#include "ui/message.h"

namespace quav {

namespace {

// The user's own script, in the order looked for.
constexpr const char* SHELL_SCRIPTS[] = {"QUAVSHEL", "QUAVSHEL.BAT"};

std::string ShellPath() {
  const std::optional<std::string> shell = EnvGet("SHELL");
  return shell && !shell->empty() ? *shell : DEFAULT_SHELL;
}

// A shell named without a directory is looked for along PATH by the start.
bool ShellExists(const std::string& shell) {
  return shell.find('/') == std::string::npos || IsExecutableFile(shell);
}

// The script's path in the current directory (in any case), or "".
std::string FindShellScript(const char** name) {
  for (const char* script : SHELL_SCRIPTS) {
    const std::string path = DosResolveCase(script);
    if (IsExecutableFile(path)) {
      *name = script;
      return path;
    }
  }
  return "";
}

// The work file's path without the extension of its last part.
std::string WorkFileStem() {
  if (work_file_name.empty()) return "";
  const DosPathParts parts = SplitPath(work_file_name);
  return parts.dir + parts.name;
}

// In nanoseconds: a script rewrites the file within the second it started.
bool ModificationTime(int64_t* mtime) {
  DosFileInfo info;
  if (work_file_name.empty() || !DosStat(work_file_name.c_str(), &info)) return false;
  *mtime = info.mtime_ns;
  return true;
}

void Print(TermDevice* dev, const std::string& text) {
  if (dev) dev->Write(text.data(), text.size());
}

}  // namespace

int ShellCommand() {
  const std::string shell = ShellPath();
  if (!ShellExists(shell)) {
    const std::string line1 = "Cannot find " + shell;
    ShowError(line1.c_str(), "Unable to load command shell");
    return 0;
  }
  std::vector<std::string> argv = {shell};
  const char* script_name = nullptr;
  const std::string script = FindShellScript(&script_name);
  if (!script.empty()) {
    char question[64];
    std::snprintf(question, sizeof question, "I found a %s file.  Run it?", script_name);
    if (AskYesNo(question, 1) == 1) argv = {script.find('/') == std::string::npos ? "./" + script : script, WorkFileStem()};
  }
  if (ReportCritError("Cannot open shell")) return 0;
  if (!SaveChangesPrompt()) return 0;

  int64_t before = 0;
  const bool had_time = ModificationTime(&before);
  HideMouse();
  ClearUndo();  // the heap is given back: the copies could not be kept
  TermDevice* dev = ActiveTerminal();
  PauseSystemMpu();
  if (dev) dev->LeaveScreen();
  Print(dev, std::string(2 * SCREEN_ROWS, '\n'));
  Print(dev, "Starting the shell " + argv[0] + "...\n");
  Print(dev, "Enter 'exit' at the shell prompt to return to Quaverly\n\n");

  HeapGiveBack();
  const ChildResult child = RunChildProgram(argv, {std::string(SHELL_HINT_VARIABLE) + "=" + SHELL_HINT});

  // The screen first, so that a box about the heap shows on it.
  if (dev) {
    dev->ReturnToScreen();
    dev->TakeRepaintRequest();  // repainted here
  }
  HeapTakeBack();
  DisplayRepaint();
  ShowMouse();
  ResumeSystemMpu();
  MpuSetup();
  RedrawScreen();
  if (!child.started) {
    ShowError("Cannot open shell", std::strerror(child.error));
    return 0;
  }

  int64_t after = 0;
  if (ModificationTime(&after) && (!had_time || after > before) &&
      AskYesNo("Your work file changed in the shell.  Re-load it?", 0) == 1) {
    LoadCommand(nullptr);
  }
  return 1;
}

void ShellMenuCommand() { ShellCommand(); }

}  // namespace quav
