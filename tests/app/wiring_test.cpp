// The program as wired: every hook slot, menu handler, view and start-up
// step is filled, except those listed here whose module is not part of the
// program yet (the lists shrink as modules land).
#include "app/wiring.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/startup.h"
#include "edit/edit_view.h"
#include "edit/trackcmd.h"
#include "files/file_hooks.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/transport.h"
#include "platform/midiport/midi_port.h"
#include "platform/report.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "ui/dialog_items.h"
#include "ui/help.h"
#include "ui/mapwin.h"
#include "ui/markcmd.h"
#include "ui/pulldown.h"
#include "views/cmd_loop.h"
#include "views/eventview.h"
#include "views/notename.h"
#include "views/status.h"
#include "views/trackview.h"

namespace quav {
namespace {

// Menu entries whose commands are still to come, as "Menu/Entry".
const std::set<std::string> PENDING_COMMANDS = {
};
// Every start-up step is there.
const std::set<int> PENDING_STEPS = {};
// Views still to come.
const std::set<int> PENDING_VIEWS = {};

// The hook slots are global to the process, so each test wires the program afresh and unwires it
// afterwards, leaving nothing for the tests that follow.
class WiringTest : public ::testing::Test {
 protected:
  void SetUp() override { WireProgram(); }
  void TearDown() override { UnwireProgram(); }
};

TEST_F(WiringTest, EveryMenuEntryHasItsCommand) {
  // Names are collected rather than checked one by one, so a failure lists every gap at once.
  std::set<std::string> missing;
  for (int m = 0; m < MENU_COUNT; ++m) {
    const Menu& menu = menu_bar.menus[m];
    for (int i = 0; i < menu.item_count; ++i) {
      const MenuItem& it = menu.items[i];
      // Labels that begin with a dash are separators and carry no command.
      if (it.label[0] == '-') continue;
      // The Undo entry's label is text that the program replaces as it runs, so it gets a fixed
      // name here to keep the comparison independent of it.
      const std::string name = std::string(menu.title) + "/" + (i == EDIT_UNDO && m == MENU_EDIT ? "Undo" : it.label);
      if (!it.handler) missing.insert(name);
    }
  }
  // Equality works both ways: an entry without a handler fails unless it is listed, and a listed
  // entry fails once it has its handler, so the list cannot go stale.
  EXPECT_EQ(missing, PENDING_COMMANDS);
}

TEST_F(WiringTest, EveryHookIsInstalled) {
  const ReportHooks report = InstalledReportHooks();
  // The hooks of one group are joined with &&, so a failure tells that the group is incomplete but
  // not which member is null.
  EXPECT_TRUE(report.internal_error && report.error_box && report.fatal_error && report.please_wait);
  EXPECT_NE(InstalledMidiNoticeHook(), nullptr);
  EXPECT_NE(InstalledRefreshStatusHook(), nullptr);
  EXPECT_NE(InstalledSongValuesResetHook(), nullptr);
  EXPECT_NE(InstalledMarkerDrawHook(), nullptr);
  EXPECT_NE(InstalledViewForNowHook(), nullptr);
  EXPECT_TRUE(file_hooks.refresh_view && file_hooks.update_screen && file_hooks.show_message);

  const MpuReceivers& r = MpuInput().Receivers();
  EXPECT_TRUE(r.track_request && r.conductor_request && r.clock_tick && r.record_byte);
  EXPECT_NE(r.sysex_byte, nullptr);
  const TransportUi& t = GetTransportUi();
  EXPECT_TRUE(t.show_message && t.take_key && t.ask_yes_no && t.refresh_view && t.refresh_view_for_now);
  EXPECT_NE(InstalledPlaybackMessageHook(), nullptr);
  // Running to JOB_STEP_COUNT means that a periodic step added to the enum later is checked
  // without a change here, and fails until it is wired.
  for (int s = 0; s < JOB_STEP_COUNT; ++s) {
    EXPECT_NE(InstalledPeriodicHook(static_cast<PeriodicStep>(s)), nullptr) << "periodic step " << s;
  }
  const AutoSaveHooks autosave = InstalledAutoSaveHooks();
  EXPECT_TRUE(autosave.recording && autosave.save);

  // Here the exact functions are compared, not just non-null: names and parsing have to come from
  // the same pair, or a printed note name might not read back.
  EXPECT_EQ(InstalledPitchNaming().name, NoteName);
  EXPECT_EQ(InstalledPitchNaming().parse, ParseNoteName);
  const PitchInput pitch = InstalledPitchInput();
  EXPECT_TRUE(pitch.begin && pitch.poll && pitch.end);
  EXPECT_NE(InstalledMarkerDialogs().punch, nullptr);
  EXPECT_TRUE(InstalledMapWindowHooks().refresh_view && InstalledMapWindowHooks().refresh_view_for_now);
  EXPECT_NE(InstalledWorkFileNameQuery(), nullptr);
  EXPECT_NE(InstalledTrackCommandHooks().refresh_view, nullptr);
  EXPECT_TRUE(TrackSoloInstalled());
  EXPECT_TRUE(EventBankSenderInstalled());
  EXPECT_EQ(InstalledUndoMenuTextHook(), SetUndoMenuText);
  const EditViewHooks edit_view = InstalledEditViewHooks();
  EXPECT_TRUE(edit_view.refresh_view && edit_view.refresh_view_for_now);
  // F1 in the waits and in the command loop.
  EXPECT_EQ(InstalledHelpHook(), ShowHelp);
  EXPECT_NE(InstalledHelpFileFinder(), nullptr);
  EXPECT_EQ(GetCommandLoopHooks().show_help, ShowHelp);
}

TEST_F(WiringTest, EveryViewAndStartUpStepIsThere) {
  for (int v = 0; v < VIEW_COUNT; ++v) {
    const ViewOps& ops = InstalledViewOps(static_cast<ViewId>(v));
    // A pending view must still have an empty slot, so its entry has to be taken out of the list
    // when the view is wired.
    if (PENDING_VIEWS.count(v)) {
      EXPECT_EQ(ops.open, nullptr) << "view " << v;
      continue;
    }
    // All six operations are required, so a view that is only partly filled in fails as well.
    EXPECT_TRUE(ops.open && ops.close && ops.run && ops.redraw && ops.refresh && ops.refresh_for_now)
        << "view " << v;
  }
  const StartupStep* steps = StartupSteps();
  for (int i = 0; i < STARTUP_STEP_COUNT; ++i) {
    // Both sides are booleans, so a step must be empty exactly when it is listed. The list holds
    // step numbers, which start at 1, and not the index i.
    EXPECT_EQ(steps[i].run == nullptr, PENDING_STEPS.count(steps[i].number) == 1) << "step " << steps[i].number;
  }
}

// Checks one slot from each of several modules rather than all of them. TearDown unwires again
// after this test, so UnwireProgram has to tolerate a second call in a row.
TEST_F(WiringTest, UnwiringLeavesNothingBehind) {
  UnwireProgram();
  EXPECT_EQ(InstalledRefreshStatusHook(), nullptr);
  EXPECT_EQ(InstalledMidiNoticeHook(), nullptr);
  EXPECT_EQ(InstalledPeriodicHook(JOB_PLAYBACK), nullptr);
  EXPECT_EQ(InstalledViewOps(VIEW_TRACKS).open, nullptr);
  EXPECT_EQ(InstalledUndoMenuTextHook(), nullptr);
  EXPECT_EQ(InstalledEditViewHooks().refresh_view, nullptr);
  // Menu handlers live in the shared menu table, not in a hook slot, and must be cleared there
  // too.
  EXPECT_EQ(menu_bar.menus[MENU_FILE].items[FILE_NEW].handler, nullptr);
}

}  // namespace
}  // namespace quav
