// The Event view in the shared view window on the fake terminal, over a
// fresh track table with a 4/4 meter map at tempo 100, musical time shown,
// nothing playing (tests set `playing` to run the song); and the same with
// Space auditioning through the software MPU-401 (AuditionTest).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/timer.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "platform/mpu401/virtual_runner.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "screen/screen_fixture.h"
#include "screen/term_keys.h"
#include "song/keysig.h"
#include "song/track.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"
#include "ui/colors.h"
#include "ui/errbox_fixture.h"
#include "ui/dialog_items.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "views/cmd_loop.h"
#include "views/event_cells.h"
#include "views/eventview.h"
#include "views/notename.h"
#include "views/view_window.h"

namespace quav {

class EventViewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetProgramState();
    ResetScreenColors();
    ASSERT_EQ(OpenErrorWindows(), 1);
    ASSERT_EQ(CreateViewWindows(), 1);
    ASSERT_EQ(InitTrackTable(), 1);
    ASSERT_TRUE(CreateMeterMap(4, 2, false));
    ASSERT_TRUE(CreateTempoMap(100, false));
    SetKeySignature(0);
    ResetNow();
    ResetFromThru();
    ResetEventView();
    current_track = 0;
    playing = false;
    SetPitchNaming(PitchNaming{NoteName, ParseNoteName});
    topics_before = HelpTopicDepth();
  }
  void TearDown() override {
    EXPECT_EQ(HelpTopicDepth(), topics_before);
    CloseEventView();
    playing = false;
    SetEventBankSender(nullptr);
    SetPitchNaming(PitchNaming{});
    EnablePeriodicJobs(false);
    SetTimeFormat(TIME_MBT);
    ClearTrackTable();
    FreeMeterMap();
    FreeTempoMap();
    DeleteViewWindows();
    CloseErrorWindows();
    ResetEventView();
    ResetNow();
    ResetFromThru();
    ResetProgramState();
    ScreenTest::TearDown();
  }


 public:
  // Appends events (in time order) to track t and recomputes the song end.
  static void Fill(int t, std::initializer_list<Event> events) {
    Stream& s = tracks[static_cast<size_t>(t)].stream;
    for (const Event& e : events) ASSERT_EQ(InsertEvent(s, s.count, e), 1);
    ComputeSongEnd();
  }
  // Event i of track t (an empty record past the end).
  static Event At(int t, int i) {
    const Stream& s = tracks[static_cast<size_t>(t)].stream;
    const Event* e = StreamEvents(s);
    return e && i < s.count ? e[i] : Event{};
  }
  static int Count(int t) { return tracks[static_cast<size_t>(t)].stream.count; }

 protected:
  // Types the keys, then "q" (not the view's), and runs the view's loop
  // until it gives that key back.
  void Run(const std::string& keys) {
    term.Type(keys + "q", 50);
    EXPECT_EQ(RunEventView(), 'q');
  }
  // Window row r as text, the 77 columns left of the scroll bar.
  std::string ViewRow(int r) const { return Shown(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT, EVENT_ROW_CHARS); }
  // The first n window rows, one per line.
  std::string ViewRows(int n) const {
    std::string s;
    for (int r = 0; r < n; ++r) s += ViewRow(r) + "\n";
    return s;
  }
  uint8_t ViewAttr(int r, int c) const { return term.Attr(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT + c); }
  static uint8_t Attr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>(bg << 4 | fg); }

  int topics_before = 0;
};

// A view's fixture with Space auditioning through the software MPU-401 on
// a virtual runner; Out() is what the interface sent, as hex bytes.
template <class ViewFixture>
class AuditionTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    SetMpuPorts(&runner);
    MpuInstall(2, 0x330);
    ASSERT_TRUE(MpuDetect());
    space_selects = true;
  }
  void TearDown() override {
    MpuRemove();
    SetMpuReceivers({});
    SetMpuPorts(nullptr);
    ViewFixture::TearDown();
  }
  std::string Out() const {
    std::string s;
    char b[8];
    for (const MidiOutByte& m : runner.Out()) {
      std::snprintf(b, sizeof b, "%02X ", m.byte);
      s += b;
    }
    return s;
  }
  VirtualRunner runner;
};

}  // namespace quav
