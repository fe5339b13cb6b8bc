// markcmd: the Mark and Goto menu commands and the Punch-In settings
// command, as handlers for the menu tables.
//
// The commands that ask for a time or show the Punch-In settings go through
// MarkerDialogs, which the dialog module installs; until then a time is asked
// for in a small built-in prompt box and the Punch-In command is refused with
// a beep. Foreground only; the menus disable these while the transport runs
// where the command loop says so.
#pragma once

#include <cstdint>

namespace quav {

struct PunchSettings {
  bool enabled;
  uint32_t in_time;
  uint32_t out_time;
};

struct MarkerDialogs {
  // One-field time prompt: edits *time under prompt; 13 (Enter) stores it,
  // 0 leaves it.
  int (*prompt_time)(uint32_t* time, const char* prompt);
  // The "Punch-In settings" dialog over *values; 1 on Okay (values then
  // hold the new settings), 0 on Cancel.
  int (*punch)(PunchSettings* values);
};
// Null members keep the built-in behaviour.
void SetMarkerDialogs(const MarkerDialogs& dialogs);
MarkerDialogs InstalledMarkerDialogs();

// The built-in time prompt: a framed box with the prompt and a time field.
int PromptTimeBox(uint32_t* time, const char* prompt);

// Mark menu.
void MarkFromValue();   // Alt-F9
void MarkThruValue();   // Alt-F10
void MarkFromNow();     // F9
void MarkThruNow();     // F10
void MarkFromStart();   // Ctrl-F9
void MarkThruEnd();     // Ctrl-F10
// Goto menu.
void GotoTimeCommand();  // F5
void GotoFrom();         // F7
void GotoThru();         // F8
void GotoBeginning();    // Ctrl-Home
void GotoEnd();          // Ctrl-End
void GotoPreviousMeasure();  // Ctrl-PgUp
void GotoNextMeasure();      // Ctrl-PgDn
// Realtime menu: Punch-in values (Alt-F3).
void PunchInSettings();

}  // namespace quav
