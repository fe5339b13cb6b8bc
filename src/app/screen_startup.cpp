/*
 * Brings up the terminal and root window, and gives the terminal back at exit. StartScreen ends
 * the program on failure, so the later steps can draw without checking for a screen.
 */
#include "app/screen_startup.h"

#include <string>

#include "app/support_file.h"
#include "platform/console.h"
#include "platform/exit_handlers.h"
#include "platform/report.h"
#include "platform/term/terminal.h"
#include "screen/display.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "ui/signon.h"

namespace quav {

namespace {

// Along the support-file search path; "" when not found.
std::string SupportFile(const char* name) {
  std::string path;
  return FindSupportFile(name, &path) ? path : "";
}

}  // namespace

void AllowMouse(StartupContext& ctx) { SetMouseEnabled(!ctx.options.no_mouse); }

void StartScreen(StartupContext&) {
  if (!OpenTerminal()) {
    ConsoleErr("Quaverly needs a terminal.\n");
    ProgramExit(1);
  }
  if (!InitScreen()) FatalError("Not enough memory", nullptr);
}

void RegisterScreenRestore(StartupContext&) { RegisterExitHandler(RestoreScreenAtExit); }

void SetUpCursorAndMouse(StartupContext&) {
  BlockCursor();
  HideCursor();
  MouseSetup();
  MouseMoveTo(RootWindow(), 0, 0);
}

void ShowSignOn(StartupContext&) {
  std::string first = SupportFile("QUAVERLY.SCD");
  std::string second = SupportFile("QUAVERLY.SCT");
  // An empty path means the file was not found and goes on as nullptr. Both strings are kept in
  // locals because c_str() points into them.
  ShowSignOnScreens(first.empty() ? nullptr : first.c_str(), second.empty() ? nullptr : second.c_str());
}

void RestoreScreenAtExit(void*) {
  Window* root = RootWindow();
  // Without a root window the drawing is skipped, but the terminal is still restored.
  if (root) {
    LineCursor();
    SetColors(root, 7, 0);
    ClearWindow(root);
    RefreshWindow(root);
    ShowCursor();
    PlaceDisplayCursor(SCREEN_ROWS - 1, 0);
    DisplayFlush();
  }
  RestoreTerminal();
}

}  // namespace quav
