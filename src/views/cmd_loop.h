// cmd_loop: the program's main loop, the four views and the menu states.
//
// The loop runs the current view's own input loop, then offers the input it
// returns to the menu bar, the global keys, the menu accelerators and the
// status buttons, and beeps when nobody takes it. Before each dispatch it
// recomputes which menu entries are enabled and checked from the real-time
// state. It also owns the switch between views and the Undo entry's text.
//
// Each view supplies six operations (ViewOps) with SetViewOps at start-up.
// Other modules reach the current view through the dispatchers OpenView,
// CloseView, RefreshView and RefreshViewForNow. The real-time state, the
// time window and undo are read where they live; help, until its module is
// part of the program, through CommandLoopHooks. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

enum ViewId : int { VIEW_TRACKS = 0, VIEW_EVENTS = 1, VIEW_MEASURES = 2, VIEW_NOTES = 3, VIEW_COUNT = 4 };

// What a view gives the loop. A null entry is skipped; a view without `open`
// cannot be switched to.
struct ViewOps {
  bool (*open)();             // draw the view; false (view not shown) if it cannot
  void (*close)();            // release what open made
  int (*run)();               // the view's input loop: the first KeyCode (or -1,
                              // a mouse event) it does not handle itself
  void (*redraw)();           // used by the view itself
  void (*refresh)();          // song data changed
  void (*refresh_for_now)();  // Now moved
};
void SetViewOps(ViewId view, const ViewOps& ops);
const ViewOps& InstalledViewOps(ViewId view);

// The view on screen. Start-up sets VIEW_TRACKS; afterwards only SwitchView
// changes it.
extern int current_view;

// The current view's operations (no-ops when it has none). OpenView gives
// the view's result, 0 when it has no `open`.
int OpenView();
void CloseView();
void RefreshView();
void RefreshViewForNow();

// Closes the current view and opens `view`; when that fails (the view says
// why) the old view is opened again. A view without operations is refused
// with a beep. The View menu's check marks follow. Choosing the current view
// does nothing.
void SwitchView(ViewId view);
// The View menu's entries.
template <ViewId V>
void SwitchToView() {
  SwitchView(V);
}

// State read by the menu rules and the routing that other modules own. A
// null entry reads as false / nothing there.
struct CommandLoopHooks {
  void (*show_help)();        // F1: help on the current topic (the help system)
};
void SetCommandLoopHooks(const CommandLoopHooks& hooks);
const CommandLoopHooks& GetCommandLoopHooks();

// The real-time state the menu rules are computed from.
struct MenuConditions {
  bool playing;
  bool recording;
  bool mpu_present;
  bool internal_clock;
  bool single_target;     // no track selected, or only the current track
  bool punch_on;
  uint8_t shuttle_flags;  // SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART
  int tempo_offset_slot;  // 0-2
  bool undo_available;
};
MenuConditions CurrentMenuConditions();
// Sets the enabled flags and check marks of menu_bar from c.
void ApplyMenuRules(const MenuConditions& c);
// ApplyMenuRules(CurrentMenuConditions()).
void RefreshMenuStates();

// Routes one input the view did not take; false after a beep.
bool DispatchKey(int key);

// "Undo '<name>'", or "Undo" for a null or empty name, as Edit's first entry.
void SetUndoMenuText(const char* name);

// Start-up: the menu colours into menu_bar, the bar on row 0, the View /
// Tracks check mark. Stops the program with "Not enough memory" when the bar
// cannot be made.
void InitMenuBar();

// Discards type-ahead, enables the periodic jobs and runs views and
// dispatch for ever.
[[noreturn]] void RunCommandLoop();
// One turn of the loop (tests).
void CommandLoopTurn();

}  // namespace quav
