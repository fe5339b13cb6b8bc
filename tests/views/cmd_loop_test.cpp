/*
 * Drives the command loop through its entry points and checks what each key, click or view change
 * sets off. Menu state flows from the global flags into a MenuConditions value, and ApplyMenuRules
 * turns that into enabled items and check marks; DispatchKey then sends a key or mouse event to a
 * menu command, a status button, the time window or a beep. Views are reached through tables of
 * callbacks, which the tests replace with logging ones. Handlers, hooks and counters are static or
 * global, so tests reset the ones they rely on before using them.
 */
#include "views/cmd_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report.h"
#include "platform/timer.h"
#include "screen/mouse.h"
#include "time/markers.h"
#include "ui/markwin.h"
#include "views_fixture.h"

namespace quav {
namespace {

using CommandLoopTest = ViewsTest;

struct Item {
  int menu;
  int item;
};

// The baseline in which no rule disables anything the tests look at. Value initialization leaves
// playing, recording, punch_on and shuttle_flags off, so a case needs to change only the one
// condition it is about.
MenuConditions AllClear() {
  MenuConditions c{};
  c.mpu_present = true;
  c.internal_clock = true;
  c.single_target = true;
  c.undo_available = true;
  c.tempo_offset_slot = 1;
  return c;
}

TEST_F(CommandLoopTest, MenuRulesFollowTheRealtimeState) {
  // change is a plain function pointer, which the lambdas in the table convert to because they
  // capture nothing. Items in neither list are not checked for that case, so a new rule needs its
  // items added here.
  struct Case {
    const char* name;
    void (*change)(MenuConditions&);
    std::vector<Item> on;
    std::vector<Item> off;
  };
  const Case cases[] = {
      {"idle", [](MenuConditions&) {},
       {{MENU_FILE, FILE_NEW}, {MENU_REALTIME, RT_RECORD}, {MENU_REALTIME, RT_STEP_RECORD},
        {MENU_REALTIME, RT_PLAY}, {MENU_REALTIME, RT_TEMPO_OFFSET_2}, {MENU_GOTO, GOTO_SEARCH_AGAIN},
        {MENU_EDIT, EDIT_UNDO}, {MENU_EDIT, EDIT_PASTE_ONE}, {MENU_TRACK, TRK_CLONE},
        {MENU_VIEW, VIEWMENU_METER_MAP}, {MENU_SETTINGS, SET_TEMPO}, {MENU_SETTINGS, SET_METER}},
       {}},
      {"playing", [](MenuConditions& c) { c.playing = true; },
       {{MENU_FILE, FILE_DRIVE}, {MENU_FILE, FILE_ERASE}, {MENU_REALTIME, RT_PLAY},
        {MENU_REALTIME, RT_CHASE}, {MENU_REALTIME, RT_AUTO_SHUTTLE}, {MENU_TRACK, TRK_NAME},
        {MENU_TRACK, TRK_FORCE_CHANNEL}, {MENU_SETTINGS, SET_TEMPO}, {MENU_SETTINGS, SET_TIME_FORMAT},
        {MENU_SETTINGS, SET_AUTO_SAVE}},
       {{MENU_FILE, FILE_NEW}, {MENU_FILE, FILE_QUIT}, {MENU_FILE, FILE_SHELL}, {MENU_REALTIME, RT_RECORD},
        {MENU_REALTIME, RT_REWIND_RECORD}, {MENU_REALTIME, RT_PUNCH}, {MENU_REALTIME, RT_STEP_RECORD},
        {MENU_GOTO, GOTO_TIME}, {MENU_EDIT, EDIT_UNDO}, {MENU_EDIT, EDIT_CUT}, {MENU_TRACK, TRK_ARCHIVE},
        {MENU_TRACK, TRK_CLONE}, {MENU_VIEW, VIEWMENU_SYSX}, {MENU_SETTINGS, SET_CLOCK}}},
      {"recording", [](MenuConditions& c) { c.recording = true; },
       {{MENU_REALTIME, RT_RECORD}, {MENU_REALTIME, RT_REWIND_RECORD}, {MENU_REALTIME, RT_AUTO_SHUTTLE}},
       {{MENU_REALTIME, RT_PLAY}, {MENU_REALTIME, RT_REWIND_PLAY}, {MENU_REALTIME, RT_CHASE},
        {MENU_REALTIME, RT_STEP_RECORD}, {MENU_FILE, FILE_SAVE}}},
      {"no interface", [](MenuConditions& c) { c.mpu_present = false; },
       {{MENU_FILE, FILE_NEW}, {MENU_EDIT, EDIT_COPY}},
       {{MENU_REALTIME, RT_RECORD}, {MENU_REALTIME, RT_STEP_RECORD}, {MENU_REALTIME, RT_PLAY},
        {MENU_REALTIME, RT_AUTO_SHUTTLE}, {MENU_REALTIME, RT_CHASE}, {MENU_REALTIME, RT_TEMPO_OFFSET_1}}},
      {"several tracks selected", [](MenuConditions& c) { c.single_target = false; },
       {{MENU_EDIT, EDIT_PASTE}, {MENU_REALTIME, RT_PLAY}, {MENU_TRACK, TRK_KILL}},
       {{MENU_REALTIME, RT_RECORD}, {MENU_REALTIME, RT_REWIND_RECORD}, {MENU_REALTIME, RT_STEP_RECORD},
        {MENU_EDIT, EDIT_PASTE_ONE}, {MENU_TRACK, TRK_CLONE}}},
      {"MIDI clock", [](MenuConditions& c) { c.internal_clock = false; },
       {{MENU_REALTIME, RT_PLAY}},
       {{MENU_REALTIME, RT_TEMPO_OFFSET_1}, {MENU_REALTIME, RT_TEMPO_OFFSET_3}, {MENU_SETTINGS, SET_TEMPO}}},
      {"nothing to undo", [](MenuConditions& c) { c.undo_available = false; }, {}, {{MENU_EDIT, EDIT_UNDO}}},
  };
  // Conditions start afresh for each case, but the menu bar does not. ApplyMenuRules therefore has
  // to enable items again as well as disable them: "playing" turns RT_RECORD off, and the next
  // case, "recording", expects it on.
  for (const Case& k : cases) {
    MenuConditions c = AllClear();
    k.change(c);
    ApplyMenuRules(c);
    for (const Item& i : k.on) EXPECT_TRUE(Enabled(i.menu, i.item)) << k.name << " " << i.menu << "/" << i.item;
    for (const Item& i : k.off) EXPECT_FALSE(Enabled(i.menu, i.item)) << k.name << " " << i.menu << "/" << i.item;
    // The Mark menu and the views are never touched.
    EXPECT_TRUE(Enabled(MENU_MARK, MARK_REGION_MEMORY)) << k.name;
    // VIEWMENU_NOTES stays enabled in all seven cases, unlike VIEWMENU_SYSX, which the playing
    // case turns off.
    EXPECT_TRUE(Enabled(MENU_VIEW, VIEWMENU_NOTES)) << k.name;
    EXPECT_TRUE(Enabled(MENU_SETTINGS, SET_SWITCH_BOX)) << k.name;
  }
}

TEST_F(CommandLoopTest, MenuRulesSetTheCheckMarks) {
  MenuConditions c = AllClear();
  c.punch_on = true;
  // The slot counts from 0, so slot 2 puts the mark on RT_TEMPO_OFFSET_3 and must leave the other
  // two without one.
  c.tempo_offset_slot = 2;
  ApplyMenuRules(c);
  EXPECT_TRUE(Checked(MENU_REALTIME, RT_PUNCH));
  EXPECT_FALSE(Checked(MENU_REALTIME, RT_AUTO_SHUTTLE));
  EXPECT_FALSE(Checked(MENU_REALTIME, RT_TEMPO_OFFSET_1));
  EXPECT_FALSE(Checked(MENU_REALTIME, RT_TEMPO_OFFSET_2));
  EXPECT_TRUE(Checked(MENU_REALTIME, RT_TEMPO_OFFSET_3));
  // Any one of the three switches is enough for the Auto Shuttle check mark; they need not be set
  // together.
  for (uint8_t bits : {SHUTTLE_REWIND, SHUTTLE_STOP, SHUTTLE_RESTART}) {
    c.shuttle_flags = bits;
    ApplyMenuRules(c);
    EXPECT_TRUE(Checked(MENU_REALTIME, RT_AUTO_SHUTTLE)) << int{bits};
  }
  c.shuttle_flags = 0x01;  // not an auto-shuttle switch
  c.punch_on = false;
  // The calls above left both marks on, so this one shows that the rules also clear a mark once
  // its condition has gone.
  ApplyMenuRules(c);
  EXPECT_FALSE(Checked(MENU_REALTIME, RT_AUTO_SHUTTLE));
  EXPECT_FALSE(Checked(MENU_REALTIME, RT_PUNCH));
}

// single_target holds when the selection is empty or consists of just the current track. A count
// of selected tracks would not be enough: track 4 alone is one track, yet it gives false because
// track 3 is current.
TEST_F(CommandLoopTest, ConditionsReadSelectionInterfaceAndHooks) {
  mpu_present = true;
  current_track = 3;
  EXPECT_TRUE(CurrentMenuConditions().single_target) << "nothing selected";
  SetTrackSelected(3, true);
  EXPECT_TRUE(CurrentMenuConditions().single_target) << "only the current track";
  SetTrackSelected(3, false);
  SetTrackSelected(4, true);
  EXPECT_FALSE(CurrentMenuConditions().single_target) << "one track that is not current";
  SetTrackSelected(3, true);
  EXPECT_FALSE(CurrentMenuConditions().single_target) << "two tracks";
  playing = true;
  realtime.clock_source = 1;
  shuttle_flags = SHUTTLE_STOP;
  tempo_offsets.current = 0;
  // This is a copy taken at one moment. The check of c.undo_available further down still reads the
  // state from before PrepareCutUndo, while the call after it builds a new value and sees the
  // undo.
  const MenuConditions c = CurrentMenuConditions();
  EXPECT_TRUE(c.playing);
  EXPECT_FALSE(c.recording);
  EXPECT_TRUE(c.mpu_present);
  EXPECT_FALSE(c.internal_clock);
  EXPECT_EQ(c.shuttle_flags, SHUTTLE_STOP);
  EXPECT_EQ(c.tempo_offset_slot, 0);
  // Source 1 and CLOCK_FSK both count as not internal, so internal_clock must compare with
  // CLOCK_INTERNAL and not with one particular external source.
  realtime.clock_source = CLOCK_FSK;
  EXPECT_FALSE(CurrentMenuConditions().internal_clock);
  realtime.clock_source = CLOCK_INTERNAL;
  EXPECT_TRUE(CurrentMenuConditions().internal_clock);
  EXPECT_FALSE(c.undo_available);
  PrepareCutUndo(0, false, 0);
  EXPECT_TRUE(CurrentMenuConditions().undo_available) << "read from undo itself";
  InitUndo();
}

// Counts the handler runs of Play and Record.
struct Commands {
  static inline int play = 0;
  static inline int record = 0;
  static void Install() {
    // The counters outlive a test, so installing the handlers also sets them back to zero. They
    // are static because the handlers are lambdas without captures.
    play = record = 0;
    SetMenuHandler(MENU_REALTIME, RT_PLAY, [] { ++play; });
    SetMenuHandler(MENU_REALTIME, RT_RECORD, [] { ++record; });
  }
};

TEST_F(CommandLoopTest, SpaceIsPlayUnlessOptionB) {
  Commands::Install();
  mpu_present = true;
  EXPECT_TRUE(DispatchKey(' '));
  EXPECT_EQ(Commands::play, 1);
  // The handler only counts, so the test sets the flag itself. No call to ApplyMenuRules follows,
  // which means DispatchKey has to work from the current flags each time.
  playing = true;
  EXPECT_TRUE(DispatchKey(' ')) << "Play stops playback: it stays enabled while playing";
  EXPECT_EQ(Commands::play, 2);
  playing = false;
  recording = true;
  int beeps = BeepCount();
  EXPECT_FALSE(DispatchKey(' ')) << "Play is disabled while recording";
  EXPECT_EQ(BeepCount(), beeps + 1);
  recording = false;
  space_selects = true;
  beeps = BeepCount();
  EXPECT_FALSE(DispatchKey(' '));
  EXPECT_EQ(BeepCount(), beeps + 1);
  // Still 2: neither of the two refused presses reached the handler.
  EXPECT_EQ(Commands::play, 2);
}

TEST_F(CommandLoopTest, RecordNeedsASingleTarget) {
  Commands::Install();
  mpu_present = true;
  current_track = 0;
  SetTrackSelected(1, true);
  EXPECT_FALSE(DispatchKey(KeyF(3))) << "one selected track that is not current";
  SetTrackSelected(0, true);
  // Having the current track in the selection does not help while another track is selected too;
  // only when track 1 is dropped does F3 run the command.
  EXPECT_FALSE(DispatchKey(KeyF(3))) << "two selected tracks";
  SetTrackSelected(1, false);
  EXPECT_TRUE(DispatchKey(KeyF(3)));
  EXPECT_EQ(Commands::record, 1);
}

TEST_F(CommandLoopTest, RoutingOfGlobalKeysAndLeftovers) {
  Commands::Install();
  // Static so that the hook, a lambda without captures, can reach it. The initializer runs only
  // once per process, hence the separate assignment below for repeated runs.
  static int helps = 0;
  helps = 0;
  // The hooks are read, changed and written back as a set, so replacing show_help keeps the others
  // as they were.
  CommandLoopHooks h = GetCommandLoopHooks();
  h.show_help = [] { ++helps; };
  SetCommandLoopHooks(h);

  int beeps = BeepCount();
  EXPECT_TRUE(DispatchKey(0x07)) << "Ctrl-G beeps and counts as taken";
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_TRUE(DispatchKey(KEY_F1));
  EXPECT_EQ(helps, 1);
  beeps = BeepCount();
  EXPECT_FALSE(DispatchKey(0x110)) << "Alt-Q opens no menu";
  EXPECT_FALSE(DispatchKey('z'));
  EXPECT_EQ(BeepCount(), beeps + 2);

  // A letter of a status button: without an interface it beeps, but is taken.
  beeps = BeepCount();
  // True means that the key had an owner, not that a command ran. The button takes its letter even
  // when Play is disabled, whereas a space in that state returns false.
  EXPECT_TRUE(DispatchKey('p'));
  EXPECT_EQ(Commands::play, 0);
  EXPECT_EQ(BeepCount(), beeps + 1);
  mpu_present = true;
  EXPECT_TRUE(DispatchKey('P'));
  EXPECT_EQ(Commands::play, 1);
}

TEST_F(CommandLoopTest, AltMenuLetterOpensItsMenu) {
  static int ends = 0;
  ends = 0;
  SetMenuHandler(MENU_GOTO, GOTO_END, [] { ++ends; });
  // Opening the menu waits for input inside DispatchKey, so the letter that picks End has to be
  // queued first.
  term.Type("e");
  EXPECT_TRUE(DispatchKey(0x122));  // Alt-G
  EXPECT_EQ(ends, 1) << "Goto / End is enabled while idle";
  EXPECT_EQ(CurrentMenuIndex(), MENU_GOTO);
}

TEST_F(CommandLoopTest, MouseGoesToTheBarTheTimeWindowTheButtonsOrABeep) {
  ASSERT_EQ(CreateMarkerWindow(), 1);
  SetMarkerDrawHook(DrawMarkerWindow);
  song_end = 480 * 8;
  // Delivers a press the way the loop would: the mask must admit left-button presses or WaitInput
  // would not report this one, and the pop restores the mask that was in force. WaitInput also
  // leaves the mouse state that DispatchKey(INPUT_MOUSE) looks at afterwards, so it has to come
  // first.
  auto press = [this](int col, int row) {
    term.Mouse(0, col, row, true);
    PushInputMask();
    SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
    EXPECT_EQ(WaitInput(), INPUT_MOUSE);
    PopInputMask();
  };
  press(5, 10);
  term.Mouse(0, 5, 10, false);
  int beeps = BeepCount();
  EXPECT_FALSE(DispatchKey(INPUT_MOUSE)) << "nobody takes a click on the view window here";
  EXPECT_EQ(BeepCount(), beeps + 1);
  // The click below must copy this value into from_time. The song was made 3840 ticks long above,
  // so 480 lies well inside it.
  SetNow(480);
  press(12, 22);  // the From field: From = Now
  term.Mouse(0, 12, 22, false);
  EXPECT_TRUE(DispatchKey(INPUT_MOUSE));
  EXPECT_EQ(from_time, 480u);

  press(25, 0);  // "Goto"
  term.Mouse(0, 25, 0, false);
  EXPECT_TRUE(DispatchKey(INPUT_MOUSE)) << "the bar takes its clicks first";
  // The hook goes before the window it draws, so that no redraw can reach a deleted window. The
  // song end, Now and From/Thru are global and are put back for later tests.
  SetMarkerDrawHook(nullptr);
  DeleteMarkerWindow();
  song_end = 0;
  ResetNow();
  ResetFromThru();
}

// A wheel notch a busy view gave back is no click: not on the menu bar, no
// beep.
TEST_F(CommandLoopTest, WheelGivenBackIsDroppedQuietly) {
  term.Mouse(65, 25, 0, true);  // a notch down over "Goto" in the bar
  PushInputMask();
  // INPUT_WHEEL is added to the mask here because the notch is to arrive as a mouse event;
  // ordinary clicks do without it.
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  ASSERT_EQ(WaitInput(), INPUT_MOUSE);
  PopInputMask();
  const int beeps = BeepCount();
  const int menu = CurrentMenuIndex();
  EXPECT_TRUE(DispatchKey(INPUT_MOUSE));
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_EQ(CurrentMenuIndex(), menu);
  // The notch must be used up as well as ignored, or the next mouse event could be taken for a
  // wheel turn.
  EXPECT_FALSE(MouseWheelPending());
}

struct FakeView {
  static inline std::string log;
  static inline bool events_open_ok = true;
  static ViewOps Ops(char name) {
    ViewOps ops{};
    switch (name) {
      case 'T':
        // The comma operator appends to the log first and then returns the result, so an open that
        // fails is logged too.
        ops.open = [] { return log += "oT ", true; };
        ops.close = [] { log += "cT "; };
        ops.refresh = [] { log += "rT "; };
        break;
      case 'E':
        ops.open = [] { return log += "oE ", events_open_ok; };
        ops.close = [] { log += "cE "; };
        ops.refresh_for_now = [] { log += "nE "; };
        break;
      default:
        break;
    }
    return ops;
  }
};

TEST_F(CommandLoopTest, SwitchViewClosesOpensAndMovesTheCheckMark) {
  FakeView::log.clear();
  FakeView::events_open_ok = true;
  SetViewOps(VIEW_TRACKS, FakeView::Ops('T'));
  SetViewOps(VIEW_EVENTS, FakeView::Ops('E'));
  SetMenuHandler(MENU_VIEW, VIEWMENU_EVENTS, SwitchToView<VIEW_EVENTS>);
  // GotoTime reaches the current view only through this hook; without it the last "nE " below
  // would be missing.
  SetViewForNowHook(RefreshViewForNow);
  EXPECT_TRUE(Checked(MENU_VIEW, VIEWMENU_TRACKS));

  SwitchView(VIEW_TRACKS);
  EXPECT_EQ(FakeView::log, "") << "the current view is left alone";

  // This takes the whole path: key, menu item, handler, SwitchView. The old view closes before the
  // new one opens.
  EXPECT_TRUE(DispatchKey(KeyCtrlF(6)));  // View / Events
  EXPECT_EQ(FakeView::log, "cT oE ");
  EXPECT_EQ(current_view, VIEW_EVENTS);
  EXPECT_FALSE(Checked(MENU_VIEW, VIEWMENU_TRACKS));
  EXPECT_TRUE(Checked(MENU_VIEW, VIEWMENU_EVENTS));
  RefreshView();
  RefreshViewForNow();
  EXPECT_EQ(FakeView::log, "cT oE nE ") << "the Event view has no refresh of its own";
  GotoTime(0);
  EXPECT_EQ(FakeView::log, "cT oE nE nE ") << "moving Now refreshes the current view";

  FakeView::log.clear();
  const int beeps = BeepCount();
  // No callbacks were registered for this view. The refusal has to come before the close, since
  // the log stays empty and Events remains current.
  SwitchView(VIEW_NOTES);
  EXPECT_EQ(FakeView::log, "") << "a view the program does not have yet is refused";
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(current_view, VIEW_EVENTS);

  SwitchView(VIEW_TRACKS);
  FakeView::log.clear();
  FakeView::events_open_ok = false;
  // Tracks is already closed when Events fails to open, so it is opened again. There is no "cE ",
  // because a view that never opened must not be closed.
  SwitchView(VIEW_EVENTS);
  EXPECT_EQ(FakeView::log, "cT oE oT ") << "a view that cannot open brings the old one back";
  EXPECT_EQ(current_view, VIEW_TRACKS);
  EXPECT_TRUE(Checked(MENU_VIEW, VIEWMENU_TRACKS));
  EXPECT_FALSE(Checked(MENU_VIEW, VIEWMENU_EVENTS));
}

TEST_F(CommandLoopTest, UndoTextNamesTheOperation) {
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{nullptr, "Undo"},
               {"", "Undo"},
               {"Cut", "Undo 'Cut'"},
               {"Undo", "Undo 'Undo'"},
               {"Paste to One track", "Undo 'Paste to One track'"}};
  for (const auto& c : cases) {
    SetUndoMenuText(c.name);
    EXPECT_STREQ(menu_bar.menus[MENU_EDIT].items[EDIT_UNDO].label, c.label);
  }
  const std::string long_name(200, 'x');
  SetUndoMenuText(long_name.c_str());
  const std::string label = menu_bar.menus[MENU_EDIT].items[EDIT_UNDO].label;
  // Finding the text at position 0 makes this a test of the label's start. The label must also be
  // shorter than the 200-character name alone, although it adds text in front.
  EXPECT_EQ(label.rfind("Undo 'xxx", 0), 0u) << "a name longer than the buffer is cut, not overrun";
  EXPECT_LT(label.size(), long_name.size());
}

TEST_F(CommandLoopTest, LoopTurnRunsTheViewAndDispatchesWhatItReturns) {
  ViewOps ops{};
  ops.open = [] { return true; };
  // The view's run callback returns Ctrl-G, whose single beep shows that the loop passes the
  // result on to DispatchKey.
  ops.run = [] { return 0x07; };
  SetViewOps(VIEW_TRACKS, ops);
  const int beeps = BeepCount();
  CommandLoopTurn();
  EXPECT_EQ(BeepCount(), beeps + 1);

  RecordInternalErrors();
  // No view has this number. The recording hook is installed first so that the error text can be
  // read after the call.
  current_view = 7;
  CommandLoopTurn();
  SetInternalErrorHook(nullptr);
  EXPECT_EQ(recorded_internal_error, "cmd_loop: Unknown window");
}

TEST_F(CommandLoopTest, InitMenuBarTakesTheMenuColours) {
  // The bar the fixture made has to go before InitMenuBar builds another. The colours are set in
  // between because InitMenuBar is what reads them.
  RemoveStatusWindow();
  DeleteWindow(menu_bar.bar_window);
  screen_colors[COLORS_MENU] = ColorSet{12, 3, 4};
  InitMenuBar();
  EXPECT_EQ(menu_bar.hot_fg, 12);
  EXPECT_EQ(menu_bar.fg, 3);
  EXPECT_EQ(menu_bar.bg, 4);
  ASSERT_NE(menu_bar.bar_window, nullptr);
  RefreshWindow(menu_bar.bar_window);
  // Column 2 holds the highlighted letter of the first title and column 3 an ordinary one; both
  // share the menu background.
  EXPECT_EQ(term.Attr(0, 2), MakeAttribute(12, 4));
  EXPECT_EQ(term.Attr(0, 3), MakeAttribute(3, 4));
  EXPECT_TRUE(Checked(MENU_VIEW, VIEWMENU_TRACKS));
}

}  // namespace
}  // namespace quav
