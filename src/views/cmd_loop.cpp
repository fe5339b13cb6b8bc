/*
 * Runs the current view, takes the input it hands back and routes it to menus, global keys or
 * status buttons. CommandLoopTurn is one such round: RunCurrentView supplies the input and
 * DispatchKey refreshes the menu states before trying the takers in a fixed order. Views are
 * reached through the table `views`, indexed by current_view, which SwitchView changes after the
 * new view has opened. SetViewOps must fill the table before a view can be opened or switched to.
 */
#include "views/cmd_loop.h"

#include <cstdio>

#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/memmap.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/markwin.h"
#include "ui/pulldown.h"
#include "views/status.h"

namespace quav {

int current_view = VIEW_TRACKS;

namespace {

ViewOps views[VIEW_COUNT] = {};
CommandLoopHooks hooks = {};

// "Undo '" + the longest operation name (a menu label) + "'".
char undo_text[48] = "Undo";

constexpr int KEY_CTRL_G = 0x07;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_ALT_D = 0x120;

// Alt plus the first letter of a menu title.
bool IsMenuAltKey(int key) {
  switch (key) {
    case 0x121:  // Alt-F
    case 0x113:  // Alt-R
    case 0x132:  // Alt-M
    case 0x122:  // Alt-G
    case 0x112:  // Alt-E
    case 0x114:  // Alt-T
    case 0x12F:  // Alt-V
    case 0x11F:  // Alt-S
      return true;
    default:
      return false;
  }
}

bool ValidView(int v) { return v >= 0 && v < VIEW_COUNT; }

// Null for an index outside the table, which makes the dispatchers below do nothing.
const ViewOps* Current() { return ValidView(current_view) ? &views[current_view] : nullptr; }

void Enable(int menu, int item, bool on) { menu_bar.menus[menu].items[item].enabled = on ? 1 : 0; }
void Check(int menu, int item, bool on) { SetMenuCheck(menu_bar, menu, item, on); }

// The view's input loop, or a plain wait while the view has none.
int RunCurrentView() {
  const ViewOps* ops = Current();
  if (ops && ops->run) return ops->run();
  // The mask is pushed and popped around the wait so that the caller's input selection survives.
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN);
  int key = WaitInput();
  PopInputMask();
  return key;
}

}  // namespace

void SetViewOps(ViewId view, const ViewOps& ops) {
  if (ValidView(view)) views[view] = ops;
}

const ViewOps& InstalledViewOps(ViewId view) {
  // Static, because the function returns a reference and this empty set must outlive the call.
  static const ViewOps none{};
  return ValidView(view) ? views[view] : none;
}

int OpenView() {
  const ViewOps* ops = Current();
  return ops && ops->open && ops->open() ? 1 : 0;
}

void CloseView() {
  const ViewOps* ops = Current();
  if (ops && ops->close) ops->close();
}

void RefreshView() {
  const ViewOps* ops = Current();
  if (ops && ops->refresh) ops->refresh();
}

void RefreshViewForNow() {
  const ViewOps* ops = Current();
  if (ops && ops->refresh_for_now) ops->refresh_for_now();
}

void SwitchView(ViewId view) {
  if (view == current_view) return;
  // Tested before CloseView, so a refused switch leaves the view on screen untouched.
  if (!ValidView(view) || !views[view].open) {
    Beep();  // that view is not part of the program yet
    return;
  }
  const int old = current_view;
  CloseView();
  if (!views[view].open()) {
    // current_view still names the old view here, so this reopens the one just closed. Setting
    // current_view before open succeeded would break that.
    OpenView();
    return;
  }
  current_view = view;
  // Adding the view number to VIEWMENU_TRACKS relies on the View menu listing the four views in
  // ViewId order.
  if (ValidView(old)) Check(MENU_VIEW, VIEWMENU_TRACKS + old, false);
  Check(MENU_VIEW, static_cast<int>(VIEWMENU_TRACKS) + view, true);
}

void SetCommandLoopHooks(const CommandLoopHooks& h) { hooks = h; }
const CommandLoopHooks& GetCommandLoopHooks() { return hooks; }

MenuConditions CurrentMenuConditions() {
  MenuConditions c{};
  c.playing = playing;
  c.recording = recording;
  c.mpu_present = mpu_present;
  c.internal_clock = realtime.clock_source == CLOCK_INTERNAL;
  // The range test comes first because it guards the index into tracks.
  const bool current_selected = current_track >= 0 && current_track < TRACK_COUNT &&
                                (tracks[static_cast<size_t>(current_track)].flags & TRACK_SELECTED);
  // With one track selected that is not the current one this is false, as it is with two or more
  // selected, even if the current track is among them.
  c.single_target = selected_count == 0 || (selected_count == 1 && current_selected);
  c.punch_on = punch_enabled;
  c.shuttle_flags = shuttle_flags;
  c.tempo_offset_slot = tempo_offsets.current;
  c.undo_available = UndoAvailable();
  return c;
}

// Writes flags from c alone and reads no real-time state itself, so the same conditions give the
// same menus. An entry that needs several things combines them, and a false condition disables it.
void ApplyMenuRules(const MenuConditions& c) {
  const bool idle = !c.playing && !c.recording;
  const bool single = c.single_target;
  const bool mpu = c.mpu_present;

  for (int i : {FILE_NEW, FILE_LOAD, FILE_SAVE, FILE_SAVE_AS, FILE_MERGE, FILE_EXTRACT, FILE_SHELL, FILE_QUIT}) {
    Enable(MENU_FILE, i, idle);
  }
  for (int i : {FILE_DRIVE, FILE_RENAME, FILE_ERASE}) Enable(MENU_FILE, i, true);

  // Not tied to idle: recording alone leaves the two record entries enabled, while playing
  // disables them. The play entries below mirror this, staying enabled during play and disabled
  // during recording.
  Enable(MENU_REALTIME, RT_RECORD, mpu && !c.playing && single);
  Enable(MENU_REALTIME, RT_REWIND_RECORD, mpu && !c.playing && single);
  Enable(MENU_REALTIME, RT_PUNCH, idle);
  Check(MENU_REALTIME, RT_PUNCH, c.punch_on);
  Enable(MENU_REALTIME, RT_STEP_RECORD, mpu && single && idle);
  Enable(MENU_REALTIME, RT_PLAY, mpu && !c.recording);
  Enable(MENU_REALTIME, RT_REWIND_PLAY, mpu && !c.recording);
  Enable(MENU_REALTIME, RT_AUTO_SHUTTLE, mpu);
  // One of the three flags is enough for the check mark.
  Check(MENU_REALTIME, RT_AUTO_SHUTTLE, (c.shuttle_flags & (SHUTTLE_REWIND | SHUTTLE_STOP | SHUTTLE_RESTART)) != 0);
  Enable(MENU_REALTIME, RT_CHASE, mpu && !c.recording);
  for (int slot = 0; slot < 3; ++slot) {
    Enable(MENU_REALTIME, RT_TEMPO_OFFSET_1 + slot, mpu && c.internal_clock);
    // At most one of the three slots is checked, the one equal to tempo_offset_slot.
    Check(MENU_REALTIME, RT_TEMPO_OFFSET_1 + slot, c.tempo_offset_slot == slot);
  }

  for (int i : {GOTO_TIME, GOTO_FROM, GOTO_THRU, GOTO_BEGINNING, GOTO_END, GOTO_PREVIOUS_MEASURE,
                GOTO_NEXT_MEASURE, GOTO_SEARCH, GOTO_SEARCH_AGAIN}) {
    Enable(MENU_GOTO, i, idle);
  }

  Enable(MENU_EDIT, EDIT_UNDO, idle && c.undo_available);
  for (int i : {EDIT_COPY, EDIT_CUT, EDIT_PASTE, EDIT_QUANTIZE, EDIT_INTERPOLATE, EDIT_LENGTH, EDIT_SLIDE,
                EDIT_RETROGRADE, EDIT_PITCH_TRANSPOSE, EDIT_VELOCITY_SCALE, EDIT_CONTROLLER_FILL}) {
    Enable(MENU_EDIT, i, idle);
  }
  Enable(MENU_EDIT, EDIT_PASTE_ONE, idle && single);

  for (int i : {TRK_NAME, TRK_NAME2, TRK_ACTIVE, TRK_LOOP, TRK_PITCH_TRANSPOSE, TRK_VELOCITY_TRANSPOSE,
                TRK_FORCE_CHANNEL}) {
    Enable(MENU_TRACK, i, true);
  }
  for (int i : {TRK_ARCHIVE, TRK_PORT, TRK_KILL, TRK_WIPE, TRK_SORT}) Enable(MENU_TRACK, i, idle);
  Enable(MENU_TRACK, TRK_CLONE, single && idle);

  for (int i : {VIEWMENU_SYSX, VIEWMENU_TEMPO_MAP, VIEWMENU_METER_MAP}) Enable(MENU_VIEW, i, idle);

  // Depends on the clock source and not on idle, so the tempo can be set during play.
  Enable(MENU_SETTINGS, SET_TEMPO, c.internal_clock);
  for (int i : {SET_CLOCK, SET_METRONOME, SET_MIDI_IN, SET_MIDI_OUT, SET_RECORD_FILTER, SET_CHANNEL_TABLE,
                SET_KEY_SIGNATURE, SET_METER}) {
    Enable(MENU_SETTINGS, i, idle);
  }
  Enable(MENU_SETTINGS, SET_TIME_FORMAT, true);
  Enable(MENU_SETTINGS, SET_AUTO_SAVE, true);
}

void RefreshMenuStates() { ApplyMenuRules(CurrentMenuConditions()); }

bool DispatchKey(int key) {
  // Done first, so that the menus opened and the accelerators tried below work with current
  // enabled flags.
  RefreshMenuStates();
  // Replaced before any test, so a space that does not select acts as F4 all the way down.
  if (key == KEY_SPACE && !space_selects) key = KeyF(4);

  if (key == KEY_CTRL_G) {
    Beep();
    return true;
  }
  if (IsMenuAltKey(key)) {
    OpenMenu(menu_bar, AltKeyToLetter(key));
    return true;
  }
  if (key == KEY_ALT_D) {
    ShowMemoryMap();
    return true;
  }
  // Without a help hook F1 is not taken here and goes on to the menu accelerators and status
  // buttons.
  if (key == KEY_F1 && hooks.show_help) {
    hooks.show_help();
    return true;
  }
  // Mouse input is settled inside this block and never reaches the accelerators. A press is
  // offered to the menu bar, then the marker window, then the status buttons.
  if (key == INPUT_MOUSE) {
    if (LastInputSource() == INPUT_WHEEL) {
      MouseWheelNotches();  // a view gave its notches back (busy): nothing here scrolls
      return true;
    }
    if (menu_bar.bar_window && MouseInWindow(menu_bar.bar_window, 0)) {
      OpenMenu(menu_bar, INPUT_MOUSE);
      return true;
    }
    if (MarkerWindowClick()) return true;
    if (HandleStatusButton(INPUT_MOUSE)) return true;
    Beep();
    return false;
  }
  // Accelerators come before the status buttons, so a key known to both goes to the menu.
  if (DispatchMenuKey(menu_bar, key)) return true;
  if (HandleStatusButton(key)) return true;
  Beep();
  return false;
}

// The name is copied into undo_text, so the label stays valid after the caller's string is gone.
// Names of up to 40 characters fit in the 48 bytes with "Undo ", both quotes and the terminator;
// snprintf cuts a longer one short.
void SetUndoMenuText(const char* name) {
  if (name && *name) {
    std::snprintf(undo_text, sizeof undo_text, "Undo '%s'", name);
  } else {
    std::snprintf(undo_text, sizeof undo_text, "Undo");
  }
  menu_bar.menus[MENU_EDIT].items[EDIT_UNDO].label = undo_text;
}

void InitMenuBar() {
  const ColorSet& colors = screen_colors[COLORS_MENU];
  // The colours are set before DrawMenuBar is called.
  menu_bar.hot_fg = colors.hot;
  menu_bar.fg = colors.fg;
  menu_bar.bg = colors.bg;
  if (!DrawMenuBar(menu_bar, 0)) FatalError("Not enough memory", "");
  // Matches the initial current_view; from here SwitchView moves the mark.
  Check(MENU_VIEW, VIEWMENU_TRACKS, true);
}

void CommandLoopTurn() {
  // With no valid view there is no input to fetch, so the turn ends after the report without
  // dispatching.
  if (!ValidView(current_view)) {
    InternalError("cmd_loop", __LINE__, "Unknown window");
    return;
  }
  DispatchKey(RunCurrentView());
}

void RunCommandLoop() {
  while (KeyReady()) GetKey();
  // Enabled after the pending keys are dropped and before the first view runs.
  EnablePeriodicJobs(true);
  for (;;) CommandLoopTurn();
}

}  // namespace quav
