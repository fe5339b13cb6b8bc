// The screen on the fake terminal with a small song (empty tracks, 4/4 at
// tempo 100), the menu bar, the status window and its buttons, and the
// command loop's state queries answered by the test.
#pragma once

#include <gtest/gtest.h>

#include "midi/playback.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/progstate.h"
#include "screen/display.h"
#include "screen/screen_fixture.h"
#include "song/clipboard.h"
#include "song/keysig.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/help_topic.h"
#include "ui/pulldown.h"
#include "song/undo.h"
#include "views/cmd_loop.h"
#include "views/status.h"

namespace quav {

// Base fixture for view tests. The program state it touches is global and outlives a test, so
// SetUp resets it before building the song, menu bar and status window, and TearDown clears it
// again for the next test.
class ViewsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetProgramState();
    ResetScreenColors();
    ResetMenuBar();
    ResetAutoShuttle();
    ResetTempoOffsets();
    ResetNow();
    ResetPunch();
    SetKeySignature(0);
    // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs,
    // possibly on a half-built state.
    ASSERT_EQ(InitTrackTable(), 1);
    InitClipboard();
    // The second argument is the beat unit as a power of two: 4 and 2 give 4 over 2^2, that is
    // 4/4.
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    InitUndo();
    SetCommandLoopHooks(CommandLoopHooks{});
    SetRefreshStatusHook(RefreshStatusFields);
    current_view = VIEW_TRACKS;
    InitMenuBar();
    ASSERT_EQ(InstallStatusWindow(), 1);
    CreateStatusButtons();
    // Drains the help stack so that a test's own topics are the only ones on it.
    while (PopHelpTopic()) {
    }
  }

  void TearDown() override {
    RemoveStatusWindow();
    SetWorkFileNameQuery(nullptr);
    SetRefreshStatusHook(nullptr);
    playing = false;
    recording = false;
    realtime.clock_source = CLOCK_INTERNAL;
    SetCommandLoopHooks(CommandLoopHooks{});
    // Default-constructed ops replace whatever a test installed, for each id from 0 up to
    // VIEW_COUNT - 1.
    for (int v = 0; v < VIEW_COUNT; ++v) SetViewOps(static_cast<ViewId>(v), ViewOps{});
    current_view = VIEW_TRACKS;
    SetUndoMenuText(nullptr);
    ResetMenuBar();
    ClearTrackTable();
    FreeClipboard();
    FreeMeterMap();
    FreeTempoMap();
    SetHelpHook(nullptr);
    SetViewForNowHook(nullptr);
    ResetPunch();
    ResetProgramState();
    ScreenTest::TearDown();
  }

  // Both indices are zero-based positions and are not range-checked.
  static bool Enabled(int menu, int item) { return menu_bar.menus[menu].items[item].enabled != 0; }
  // Masks out the other flag bits, so only MENU_CHECK decides.
  static bool Checked(int menu, int item) { return (menu_bar.menus[menu].items[item].flags & MENU_CHECK) != 0; }

};

}  // namespace quav
