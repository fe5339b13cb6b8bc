// The screen on the fake terminal with a small song (empty tracks, 4/4 at
// tempo 100), the menu bar, the status window and its buttons, and the
// command loop's state queries answered by the test.
#pragma once

#include <gtest/gtest.h>

#include "midi/transport.h"
#include "platform/progstate.h"
#include "screen/display.h"
#include "screen/screen_fixture.h"
#include "song/clipboard.h"
#include "song/keysig.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/help_topic.h"
#include "ui/pulldown.h"
#include "views/cmd_loop.h"
#include "views/status.h"

namespace quav {

struct LoopState {
  bool playing = false;
  bool recording = false;
  uint8_t clock = 0;
  bool undo = false;
};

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
    ASSERT_EQ(InitTrackTable(), 1);
    InitClipboard();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    state = LoopState{};
    SetCommandLoopHooks(CommandLoopHooks{
        [] { return state.playing; }, [] { return state.recording; }, [] { return state.clock; },
        [] { return state.undo; }, nullptr, nullptr});
    current_view = VIEW_TRACKS;
    InitMenuBar();
    ASSERT_EQ(InstallStatusWindow(), 1);
    CreateStatusButtons();
    while (PopHelpTopic()) {
    }
  }

  void TearDown() override {
    RemoveStatusWindow();
    SetWorkFileNameQuery(nullptr);
    SetRewindButtonHandler(nullptr);
    SetCommandLoopHooks(CommandLoopHooks{});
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

  static bool Enabled(int menu, int item) { return menu_bar.menus[menu].items[item].enabled != 0; }
  static bool Checked(int menu, int item) { return (menu_bar.menus[menu].items[item].flags & MENU_CHECK) != 0; }

  static inline LoopState state;
};

}  // namespace quav
