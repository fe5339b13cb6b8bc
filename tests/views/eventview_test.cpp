// The Event view on the screen: its rows for every kind, walking, editing
// in place, Ins / Del / ".", re-positioning when Now moves, following a
// running song, and auditioning through the software MPU-401.
#include <cstdio>
#include <string>

#include "eventview_fixture.h"
#include "song/values.h"

namespace quav {
namespace {

using namespace keys;

// ViewRows ends each row with a newline, so an empty row has to be compared as a full width of
// spaces plus that newline.
const std::string BLANK = std::string(EVENT_ROW_CHARS, ' ') + "\n";

// One event of each kind on track 1, and an unknown status at the end.
void FillEveryKind() {
  // The low four bits of the status are the channel less one, so 0xA1 shows as channel 2. The 0xF0
  // record has no channel and its row shows dashes there. The first two events share time 0 and
  // keep the order they were inserted in.
  EventViewTest::Fill(0, {MakeEvent(0, 0x90, 60, 64, 119), MakeEvent(0, 0xA1, 61, 30), MakeEvent(120, 0xB2, 7, 100),
                          MakeEvent(240, 0xC3, 5), MakeEvent(360, 0xD4, 77), MakeEvent(480, 0xE5, 100, 64),
                          MakeEvent(600, 0xF0, 12), MakeEvent(720, 0x85, 1, 2)});
}

// The wheel row shows the two data bytes as one signed number around the centre: 64 * 128 + 100 -
// 8192 = 100. The record with status 0x85 still gets its track, channel and time, but question
// marks for its kind and no values.
TEST_F(EventViewTest, EveryKindHasItsRowAndTheListEndsWithEndAll) {
  FillEveryKind();
  // Both ends of From..Thru count as inside: the events at 120 and 240 are drawn in the hot
  // colour, and the one at 360 is back to normal.
  from_time = 120;
  thru_time = 240;
  ASSERT_TRUE(OpenEventView());
  EXPECT_EQ(Shown(1, 1, 78), "                   TRK  CH  TIME                                              ");
  std::string want =
      "                     1   1      1:01:000  Note    C 5  64   119              \n"
      "                     1   2      1:01:000  KeyAft  C#5  30                    \n"
      "                     1   3      1:02:000  Contrl    7 100                    \n"
      "                     1   4      1:03:000  Patch     5                        \n"
      "                     1   5      1:04:000  ChnAft   77                        \n"
      "                     1   6      2:01:000  Wheel     100                      \n"
      "                     1 ---      2:02:000  SysEx    12                        \n"
      "                     1   6      2:03:000  ?????                              \n"
      "                                2:03:000  EndAll                             \n";
  // Eight events and EndAll fill nine rows; the rest of the window must be blank, so rows left
  // over from an earlier drawing would fail the comparison.
  for (int r = 9; r < EVENT_VIEW_ROWS; ++r) want += BLANK;
  EXPECT_EQ(ViewRows(EVENT_VIEW_ROWS), want);
  const ColorSet& c = screen_colors[COLORS_VIEW];
  // The cursor is the normal pair swapped, background colour on foreground colour, and covers only
  // its own field: column 23 in the same row is normal.
  EXPECT_EQ(ViewAttr(0, 19), Attr(c.bg, c.fg)) << "the cursor on the track field";
  EXPECT_EQ(ViewAttr(0, 23), Attr(c.fg, c.bg));
  EXPECT_EQ(ViewAttr(2, 32), Attr(c.hot, c.bg)) << "inside From..Thru";
  EXPECT_EQ(ViewAttr(3, 42), Attr(c.hot, c.bg));
  EXPECT_EQ(ViewAttr(4, 32), Attr(c.fg, c.bg));
}

// With no track selected the list shows the current track alone, here track index 2, printed as 3.
// An empty song ends at tick 0, so EndAll first reads 1:01:000 although Now is 240.
TEST_F(EventViewTest, EmptySelectionShowsOnlyEndAllAndInsMakesANoteThere) {
  current_track = 2;
  now = 240;
  ASSERT_TRUE(OpenEventView());
  EXPECT_EQ(ViewRows(2), "                                1:01:000  EndAll                             \n" + BLANK);
  const ColorSet& c = screen_colors[COLORS_VIEW];
  EXPECT_EQ(ViewAttr(0, 28), Attr(c.bg, c.fg)) << "EndAll shows its time cell as the cursor";
  // Ins takes its time from Now and not from the EndAll row it is pressed on: 240 ticks is two
  // beats of 120, shown as 1:03:000.
  Run(INS);
  ASSERT_EQ(Count(2), 1);
  EXPECT_EQ(ViewRows(3),
            "                     3   1      1:03:000  Note    C 5  64   119              \n"
            "                                1:03:000  EndAll                             \n" +
                BLANK);
  EXPECT_TRUE(work_changed);
  // The song end is the start time of the last event; the new note's 119 ticks of length are not
  // added to it.
  EXPECT_EQ(song_end, 240u);
}

TEST_F(EventViewTest, ArrowsWalkTheListScrollingAtTheEdgesAndMoveNow) {
  // Event i stands at i * 30 ticks with key 40 + i, so a time or a note name in a row tells which
  // event it is. Twenty events are more than the 16 rows, which forces scrolling.
  for (uint32_t i = 0; i < 20; ++i) Fill(0, {MakeEvent(i * 30, 0x90, static_cast<uint8_t>(40 + i), 64, 10)});
  ASSERT_TRUE(OpenEventView());
  // Fifteen Downs bring the cursor to the bottom row. The sixteenth scrolls the list by one, so
  // row 0 holds event 1 (tick 30, key 41, F 3) and row 15 holds event 16 (16 * 30 = 480).
  for (int i = 0; i < 16; ++i) Run(DOWN);
  EXPECT_EQ(event_view.cursor_row, 15);
  EXPECT_EQ(now, 480u);
  EXPECT_EQ(ViewRow(0).substr(28, 30), "    1:01:030  Note    F 3  64 ");
  EXPECT_EQ(ViewRow(15).substr(28, 30), "    2:01:000  Note    G#4  64 ");
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP, VIEW_WINDOW_LEFT + 77, 1) + Shown(VIEW_WINDOW_TOP + 14, VIEW_WINDOW_LEFT + 77, 1) +
                Shown(VIEW_WINDOW_TOP + 15, VIEW_WINDOW_LEFT + 77, 1),
            "\u25b2\u2591\u25bc")
      << "scrolling the rows leaves the scroll bar where it is";
  // From event 16, three Downs reach event 19, the fourth reaches EndAll and the fifth finds
  // nothing below. Now stays at 570, the time of event 19 and so the song end.
  Run(std::string(DOWN) + DOWN + DOWN + DOWN + DOWN);
  EXPECT_EQ(ViewRow(14).substr(28, 30), "    2:01:090  Note    B 4  64 ");
  EXPECT_EQ(ViewRow(15).substr(28, 20), "    2:01:090  EndAll") << "EndAll at the song end";
  EXPECT_EQ(now, 570u);
  Run(DOWN);
  EXPECT_EQ(event_view.cursor_row, 15) << "a second Down on EndAll does nothing";
  Run(HOME);
  EXPECT_EQ(event_view.cursor_row, 0);
  EXPECT_EQ(now, 0u);
  EXPECT_EQ(ViewRow(0).substr(28, 30), "    1:01:000  Note    E 3  64 ");
  Run(UP);
  EXPECT_EQ(ViewRow(0).substr(28, 30), "    1:01:000  Note    E 3  64 ") << "Up on the first event stays";
  // A page is 15 events, one fewer than the rows, so one event stays in view: from event 0 to
  // event 15, at 15 * 30 = 450 ticks.
  Run(PGDN);
  EXPECT_EQ(now, 450u);
  EXPECT_EQ(EventOrdinal(), 15u);
  Run(END);
  EXPECT_EQ(now, 570u);
  EXPECT_EQ(EventOrdinal(), 19u) << "End lands on the first event at the song end";
  // Back by the same 15 events, 19 - 15 = 4, which stands at tick 120.
  Run(PGUP);
  EXPECT_EQ(EventOrdinal(), 4u);
  EXPECT_EQ(now, 120u);
}

TEST_F(EventViewTest, WheelStepsThreeEventsANotchAsTheBarsArrows) {
  for (uint32_t i = 0; i < 20; ++i) Fill(0, {MakeEvent(i * 30, 0x90, static_cast<uint8_t>(40 + i), 64, 10)});
  ASSERT_TRUE(OpenEventView());
  // Builds the terminal's mouse report by hand. Reports count columns and rows from 1 while the
  // screen constants count from 0, hence the + 1. Button 64 is the wheel turned up and 65 the
  // wheel turned down.
  auto wheel = [&](int button, int col, int row) {
    char s[40];
    std::snprintf(s, sizeof s, "\x1b[<%d;%d;%dM", button, col + 1, row + 1);
    term.Type(s, 50);
  };
  wheel(65, VIEW_WINDOW_LEFT + 30, VIEW_WINDOW_TOP + 3);  // two notches down over the rows
  wheel(65, VIEW_WINDOW_LEFT + 30, VIEW_WINDOW_TOP + 3);
  wheel(64, VIEW_WINDOW_LEFT + 77, VIEW_WINDOW_TOP + 5);  // one up over the bar
  wheel(65, 5, 20);                                        // over the status window: nothing
  // With no keys of its own, Run lets the view work through the queued wheel reports until it
  // meets the q. Three down, three down and three up leave event 3, at tick 90.
  Run("");
  EXPECT_EQ(EventOrdinal(), 3u);
  EXPECT_EQ(event_view.cursor_row, 3);
  EXPECT_EQ(now, 90u);
  std::string rows;
  // Rows 2 to 4 still show events 2 to 4, so the wheel moved the cursor and did not scroll a list
  // whose target was already in view.
  for (int r = 2; r < 5; ++r) rows += ViewRow(r).substr(28, 30) + "\n";
  EXPECT_EQ(rows,
            "    1:01:060  Note    F#3  64 \n"
            "    1:01:090  Note    G 3  64 \n"
            "    1:02:000  Note    G#3  64 \n");
}

// The cursor field carries over from one Run to the next, so each string of Left and Right counts
// from where the last one stopped. The fields run track, channel, time, kind, first value, second
// value, length.
TEST_F(EventViewTest, FieldsAreEditedInPlace) {
  Fill(0, {MakeEvent(0, 0x90, 60, 64, 119), MakeEvent(480, 0xE0, 0, 64)});
  ASSERT_TRUE(OpenEventView());
  // Key by name, velocity by number, duration stepped, channel stepped.
  Run(std::string(RIGHT) + RIGHT + RIGHT + RIGHT + "\rD#6\r");
  // Right goes on to the velocity, which is typed, and then to the length, where the two stepping
  // keys together add 16: 119 becomes 135.
  Run(std::string(RIGHT) + "\r100\r" + RIGHT + "]+");
  // Five Lefts lead from the length back to the channel, and two steps up turn channel 1 into 3.
  Run(std::string(LEFT) + LEFT + LEFT + LEFT + LEFT + "++");
  EXPECT_EQ(ViewRow(0), "                     1   3      1:01:000  Note    D#6 100   135              ");
  EXPECT_TRUE(work_changed);
  // Escape leaves a value as it was; a wheel value is typed signed.
  term.Type(std::string(RIGHT) + RIGHT + RIGHT + "\r77", 50);
  // Escape is also the first byte of longer sequences such as the mouse reports, so it is queued
  // on its own and the q follows separately instead of in one string.
  term.Type("\x1b", 50);
  term.Type("q", 300);
  EXPECT_EQ(RunEventView(), 'q');
  // D#6 is key 75 (C 5 is 60, plus 12, plus 3). The abandoned 77 must not have reached the event.
  EXPECT_EQ(At(0, 0).data1, 75);
  Run(std::string(DOWN) + "\r-8000\r");
  EXPECT_EQ(ViewRow(1), "                     1   1      2:01:000  Wheel   -8000                      ");
  // The stored value is unsigned with its centre at 8192: -8000 + 8192 = 192, that is 64 in the
  // low byte and 1 in the high one.
  EXPECT_EQ(Pack14(At(0, 1).data1, At(0, 1).data2), 192);
}

TEST_F(EventViewTest, TimeIsTypedInTheCurrentFormatAndTheEventReSorted) {
  Fill(0, {MakeEvent(0, 0x90, 60, 64, 10), MakeEvent(240, 0x90, 62, 64, 10)});
  ASSERT_TRUE(OpenEventView());
  // Two Rights lead from the track to the time field. 2:1:0 is the start of measure 2, tick 480,
  // which puts the first event behind the one at 240.
  Run(std::string(RIGHT) + RIGHT + "\r2:1:0\r");
  EXPECT_EQ(At(0, 0).time(), 240u);
  EXPECT_EQ(At(0, 1).time(), 480u) << "moved after the event it passed";
  EXPECT_EQ(At(0, 1).data1, 60);
  EXPECT_EQ(now, 240u) << "Now goes to the event that took the old place";
  EXPECT_EQ(song_end, 480u);
  ASSERT_TRUE(SetTimeFormat(TIME_SMPTE25));
  RefreshEventView();
  // Tick 240 is two beats, at tempo 100 a time of 1.2 seconds; at 25 frames a second that is 1
  // second and 5 frames.
  EXPECT_EQ(ViewRow(0).substr(28, 12), " 00:00:01:05");
  // The edited event is now the D note that moved up to row 0. At 400 it still comes before the
  // other one at 480, so this time the order stays.
  Run("\r0:0:2:0\r");  // two seconds at tempo 100: 400 ticks
  EXPECT_EQ(At(0, 0).time(), 400u);
  EXPECT_EQ(ViewRow(0).substr(28, 24), " 00:00:02:00  Note    D ");
}

TEST_F(EventViewTest, DelAndDotPutTheEventBackAtNowAsOftenAsAsked) {
  Fill(0, {MakeEvent(0, 0xB0, 7, 100), MakeEvent(120, 0x90, 64, 80, 60)});
  ASSERT_TRUE(OpenEventView());
  Run(DEL);
  EXPECT_EQ(ViewRows(3),
            "                     1   1      1:02:000  Note    E 5  80    60              \n"
            "                                1:02:000  EndAll                             \n" +
                BLANK);
  // The deleted event is kept after use, so two dots give two copies. They take Now's time, not
  // their old time 0, and go in front of the note already at 120.
  Run(std::string(DOWN) + "..");  // Now is the song end, 120
  ASSERT_EQ(Count(0), 3);
  EXPECT_EQ(ViewRows(4),
            "                     1   1      1:02:000  Contrl    7 100                    \n"
            "                     1   1      1:02:000  Contrl    7 100                    \n"
            "                     1   1      1:02:000  Note    E 5  80    60              \n"
            "                                1:02:000  EndAll                             \n");
  Run(std::string(DOWN) + DOWN + DOWN + DOWN + DEL);  // Del on EndAll does nothing
  EXPECT_EQ(Count(0), 3);
}

TEST_F(EventViewTest, DotWithNothingDeletedBeepsAndChangesNothing) {
  Fill(0, {MakeEvent(0, 0x90, 60, 64, 10)});
  ASSERT_TRUE(OpenEventView());
  // Counting from here leaves out any bell rung during setup, so the difference belongs to the one
  // key pressed.
  const int bells = term.Bells();
  Run(".");
  EXPECT_EQ(term.Bells() - bells, 1);
  EXPECT_EQ(Count(0), 1);
  EXPECT_FALSE(work_changed);
}

TEST_F(EventViewTest, NowMovedFromOutsideRepositionsTheList) {
  for (uint32_t i = 0; i < 10; ++i) Fill(0, {MakeEvent(i * 120, 0xC0, static_cast<uint8_t>(i))});
  // The view is reached through the view table here, not by OpenEventView, because the move of Now
  // has to travel from GotoTime through the hook to the current view.
  SetViewOps(VIEW_EVENTS, EventViewOps());
  SetViewForNowHook(RefreshViewForNow);
  current_view = VIEW_EVENTS;
  ASSERT_EQ(OpenView(), 1);
  event_view.cursor_row = 2;
  // The cursor keeps its window row 2 and the list moves under it: event 5, at 600, comes to row
  // 2, so event 3, at 360, is on top.
  GotoTime(600);
  EXPECT_EQ(ViewRows(4),
            "                     1   1      1:04:000  Patch     3                        \n"
            "                     1   1      2:01:000  Patch     4                        \n"
            "                     1   1      2:02:000  Patch     5                        \n"
            "                     1   1      2:03:000  Patch     6                        \n");
  const ColorSet& c = screen_colors[COLORS_VIEW];
  EXPECT_EQ(ViewAttr(2, 19), Attr(c.bg, c.fg));
  EXPECT_EQ(EventOrdinal(), 5u);
  // The fixture's SetUp did not install the hook or the view's operations, so the test takes them
  // out itself before the windows go.
  SetViewForNowHook(nullptr);
  SetViewOps(VIEW_EVENTS, ViewOps{});
  current_view = VIEW_TRACKS;
}

TEST_F(EventViewTest, WhilePlayingTheListFollowsNowAndInputGoesBack) {
  for (uint32_t i = 0; i < 40; ++i) Fill(0, {MakeEvent(i * 60, 0xD0, static_cast<uint8_t>(i))});
  ASSERT_TRUE(OpenEventView());
  event_view.cursor_row = 5;
  playing = true;
  // Events are 60 ticks apart, so 1440 is event 24, the start of measure 4. It lands on the top
  // row, not on row 5 where the cursor was.
  now = 1440;  // far ahead: jump, the cursor on the top row
  term.Type(DOWN, 50);
  EXPECT_EQ(RunEventView(), KEY_DOWN) << "no key is the view's while the song runs";
  EXPECT_EQ(event_view.cursor_row, 0);
  EXPECT_EQ(ViewRow(0).substr(28, 20), "    4:01:000  ChnAft");
  EXPECT_EQ(now, 1440u) << "following never sets Now";
  // 1600 falls between events 26 (1560) and 27 (1620). The cursor stops on 27, three rows below
  // event 24, and the rows themselves do not scroll.
  now = 1600;  // 160 ticks ahead: smooth steps, one row each pass
  term.Type("x", 50);
  EXPECT_EQ(RunEventView(), 'x');
  EXPECT_EQ(event_view.cursor_row, 3) << "up to the first event at or after Now";
  EXPECT_EQ(ViewRow(3).substr(28, 20), "    4:02:060  ChnAft");
}

TEST_F(EventViewTest, AClickPicksRowAndFieldAndDraggingStepsTheValue) {
  for (uint8_t i = 0; i < 4; ++i) Fill(0, {MakeEvent(i * 120u, 0xB0, 7, static_cast<uint8_t>(50 + i))});
  ASSERT_TRUE(OpenEventView());
  // Press on row 2's second value, drag up two rows, release.
  term.Mouse(0, VIEW_WINDOW_LEFT + 55, VIEW_WINDOW_TOP + 2, true);
  term.Type("\x1b[<32;57;4M", 400);  // motion one row up with the button held
  term.Type("\x1b[<32;57;3M", 20);
  term.Type("\x1b[<0;57;3m", 20);
  term.Type("q", 50);
  EXPECT_EQ(RunEventView(), 'q');
  EXPECT_EQ(event_view.cursor_row, 2);
  EXPECT_EQ(event_view.cursor_column, EF_VALUE2);
  EXPECT_EQ(now, 240u) << "Now follows the click";
  // Event 2 started with 50 + 2 = 52, and two rows of dragging add 2.
  EXPECT_EQ(At(0, 2).data2, 54) << "each row dragged up is one \"+\"";
  // Left of the track column a click does nothing.
  term.Mouse(0, VIEW_WINDOW_LEFT + 5, VIEW_WINDOW_TOP + 0, true);
  term.Mouse(0, VIEW_WINDOW_LEFT + 5, VIEW_WINDOW_TOP + 0, false);
  term.Type("q", 400);
  EXPECT_EQ(RunEventView(), 'q');
  // The click was on row 0, so a cursor still on row 2 shows that it was ignored.
  EXPECT_EQ(event_view.cursor_row, 2);
}

TEST_F(EventViewTest, ReopeningKeepsCursorFieldAndTheDeletedEvent) {
  for (uint8_t i = 0; i < 6; ++i) Fill(0, {MakeEvent(i * 120u, 0xC0, i)});
  Fill(1, {MakeEvent(60, 0xC0, 99)});
  ASSERT_TRUE(OpenEventView());
  // Deletes the event at 240 with the cursor on the channel field, which leaves three things to
  // survive closing: the row, the field and the deleted event.
  Run(std::string(DOWN) + DOWN + RIGHT + DEL);
  CloseEventView();
  SetTrackSelected(1, true);  // a selection made meanwhile in the Track view
  ASSERT_TRUE(OpenEventView());
  // Selecting track index 1 adds its event at 60 to the list, so the rows are rebuilt and not just
  // redrawn. The first event at or after Now, the one at 360, is put on the kept row 2.
  EXPECT_EQ(event_view.cursor_row, 2);
  EXPECT_EQ(event_view.cursor_column, EF_CHANNEL);
  // At Now (240, where the deleted event stood) on window row 2.
  EXPECT_EQ(ViewRows(3),
            "                     2   1      1:01:060  Patch    99                        \n"
            "                     1   1      1:02:000  Patch     1                        \n"
            "                     1   1      1:04:000  Patch     3                        \n");
  Run(".");
  EXPECT_EQ(Count(0), 6) << "the deleted event comes back after reopening";
}

using EventAudition = AuditionTest<EventViewTest>;

// Only the note is transposed: key 60 + 2 = 62 (3E) and velocity 120 + 20 = 140, held at 127 (7F).
// Its note off goes out as velocity 0. The controller and the patch keep their values.
TEST_F(EventAudition, SpacePlaysEachEventInTurnWithTheTrackTransposition) {
  Fill(0, {MakeEvent(0, 0x92, 60, 120, 10), MakeEvent(10, 0xB2, 7, 99), MakeEvent(20, 0xC2, 5)});
  tracks[0].key_plus = 2;
  tracks[0].vel_plus = 20;
  ASSERT_TRUE(OpenEventView());
  Run("   ");
  EXPECT_EQ(Out(), "92 3E 7F 92 3E 00 B2 07 63 C2 05 ");
  EXPECT_EQ(now, 20u) << "each Space steps down one event";
  // Three Spaces end on the third event, not on EndAll below it.
  EXPECT_EQ(event_view.cursor_row, 2);
}

TEST_F(EventAudition, DataBytesWithTheTopBitSetGoOutAsPlaybackSendsThem) {
  // A file may hold any byte in an event: a data byte of 0x80 or more would
  // be a status byte on the wire (0xFF resets the instrument).
  Fill(0, {MakeEvent(0, 0x92, 0x80 | 60, 0x80 | 120, 10), MakeEvent(10, 0xB2, 0x87, 0xFF), MakeEvent(20, 0xC2, 0xF7)});
  tracks[0].key_plus = 2;
  tracks[0].vel_plus = 20;
  ASSERT_TRUE(OpenEventView());
  Run("   ");
  // Data bytes lose their top bit before the track's offsets are added: 0xBC becomes 60 and then
  // 62. The others give 0x87 as 07, 0xFF as 7F and 0xF7 as 77, while the status bytes keep theirs.
  EXPECT_EQ(Out(), "92 3E 7F 92 3E 00 B2 07 7F C2 77 ");
}

TEST_F(EventAudition, RefusedOnEndAllWhilePlayingAndForABankWithoutTheLibrarian) {
  Fill(0, {MakeEvent(0, 0xF0, 3)});
  ASSERT_TRUE(OpenEventView());
  const int bells = term.Bells();
  Run(" ");
  EXPECT_EQ(term.Bells() - bells, 1) << "no librarian to send the bank";
  // The sender is a plain function without captures, so the variable it writes has to be static.
  // It starts at -1 to tell "not called" from a bank number.
  static int sent = -1;
  SetEventBankSender([](int bank) { sent = bank; });
  Run(" ");
  EXPECT_EQ(sent, 3);
  Run(std::string(DOWN) + " ");
  EXPECT_EQ(term.Bells() - bells, 2) << "EndAll has nothing to play";
  // The bank went to the sender function alone; nothing was written to the MPU-401 by any of the
  // three Spaces.
  EXPECT_EQ(Out(), "");
}

}  // namespace
}  // namespace quav
