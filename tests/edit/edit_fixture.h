// The editing commands on the fake terminal: a small song (4/4, empty
// tracks, track 0 current), undo and the filters at their start-up state,
// the view hooks counting refreshes.
#pragma once

#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "edit/clip.h"
#include "edit/edit_view.h"
#include "edit/search.h"
#include "edit/transform.h"
#include "platform/progstate.h"
#include "song/clipboard.h"
#include "song/keysig.h"
#include "song/stream.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "time/meter.h"

namespace quav {

// Each test gets a fresh small song: SetUp builds the meter map and track table before tests fill
// streams through Put, and TearDown releases undo, clipboard, tracks and meter map again. The
// song, filters and time marks are globals shared by the code under test, so both ends reset them.
// This counter is bumped by both view hooks.
inline int view_refreshes = 0;

class EditTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_EQ(InitTrackTable(), 1);
    InitClipboard();
    InitUndo();
    InitSearch();
    ResetTransformSettings();
    ResetClipSettings();
    key_signature = 0;
    SetEditViewHooks({[] { ++view_refreshes; }, [] { ++view_refreshes; }});
    // Zeroed after the set-up calls, so a test counts just its own refreshes.
    view_refreshes = 0;
    work_changed = false;
    current_track = 0;
    now = 0;
    from_time = 0;
    thru_time = 0;
  }
  void TearDown() override {
    ClearUndo();
    FreeClipboard();
    ClearTrackTable();
    FreeMeterMap();
    SetEditViewHooks({nullptr, nullptr});
    InitSearch();
    UiTest::TearDown();
  }

  // Appends in the order given without sorting, so list events by time. A failed ASSERT leaves
  // Put, not the calling test.
  static void Put(int t, std::initializer_list<Event> events) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    for (const Event& e : events) ASSERT_EQ(InsertEvent(s, s.count, e), 1);
  }
  static const Event& At(int t, int i) { return StreamEvents(tracks[static_cast<size_t>(t)].stream)[i]; }
};

inline Event Note(uint32_t t, uint8_t key, uint8_t vel = 100, uint16_t dur = 60, uint8_t ch = 0) {
  return MakeEvent(t, static_cast<uint8_t>(KIND_NOTE | ch), key, vel, dur);
}

}  // namespace quav
