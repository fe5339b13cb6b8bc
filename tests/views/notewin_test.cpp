// The Note view on the screen: the roll for a small track at every zoom,
// notes past either edge, the cursor keys, Ins from the template, moving a
// note, the parameter dialog, FIND and audition.
#include <cstdio>
#include <string>

#include "eventview_fixture.h"
#include "platform/term/keycodes.h"
#include "views/note_cells.h"
#include "views/notewin.h"

namespace quav {
namespace {

using namespace keys;

// Each test opens the view itself, after filling the track and setting now, so the first drawing
// already shows them. The view and the global note_view live on between calls of Run, so later
// keys start from the state earlier ones left. The expected numbers rest on the reset state: 15
// ticks a column, pitch 72 (C 6) on row 0 and 480 ticks to a 4/4 measure. A column is then an
// eighth of a beat and the 71 roll columns span 1065 ticks.
class NoteViewTest : public EventViewTest {
 protected:
  void SetUp() override {
    EventViewTest::SetUp();
    // Zoom, scroll position, cursor row and note template are globals, so without this a test
    // would inherit them from the one before.
    ResetNoteView();
  }
  void TearDown() override {
    // Some tests have closed the view by the time this runs, so CloseNoteView has to accept a view
    // that is not open. It comes before the base teardown, while the base fixture's set-up still
    // stands.
    CloseNoteView();
    ResetNoteView();
    EventViewTest::TearDown();
  }
  // Types the keys, then "q" (not the view's), and runs the view's loop
  // until it gives that key back.
  void Run(const std::string& keys) {
    // The loop returns on a key it does not handle, so the closing q both ends the run and proves
    // that the keys before it were consumed. Tests that type Escape don't use this helper: ESC is
    // also the first byte of longer key sequences, so they send it apart and leave a longer gap
    // before the q.
    term.Type(keys + "q", 50);
    EXPECT_EQ(RunNoteView(), 'q');
  }
  // Screen rows first .. first + n - 1 of the view (keyboard column and
  // roll), one per line, the roll's characters spelled in ASCII:
  // '#' note, '<' / '>' past the left / right edge, '=' row line,
  // '|' beat, 'H' measure, '+' / '*' beat / measure on a row line.
  std::string Roll(int first, int n) const {
    std::string s;
    for (int r = first; r < first + n; ++r) {
      // The key names are read as text, but the roll is read cell by cell below as character
      // codes, so that each symbol can be given its own ASCII letter.
      s += Shown(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT, NOTE_KEYS_COLS);
      for (int c = 0; c < NOTE_ROLL_COLS; ++c) {
        const int ch = term.Char(VIEW_WINDOW_TOP + r, VIEW_WINDOW_LEFT + NOTE_KEYS_COLS + c);
        switch (ch) {
          case 0xDC: s += '#'; break;
          case 0x1B: s += '<'; break;
          case 0x1A: s += '>'; break;
          case 0xCD: s += '='; break;
          case 0xB3: s += '|'; break;
          case 0xBA: s += 'H'; break;
          case 0xD8: s += '+'; break;
          case 0xCE: s += '*'; break;
          // Other codes pass through unchanged: blanks stay blanks, and the '.' cells that mark
          // overlapping notes reach the expected strings as they are.
          default: s += static_cast<char>(ch); break;
        }
      }
      s += "\n";
    }
    return s;
  }
  std::string Header() const { return Shown(VIEW_HEADER_ROW, VIEW_WINDOW_LEFT, VIEW_WINDOW_COLS); }

 public:
  // Public and static because FillSmallTrack, a free function, builds its events with it. The
  // channel counts from 0 and goes into the low half of the note-on status, so channel 4 gives
  // 0x94.
  static Event Note(uint32_t t, int key, int duration, int velocity = 64, int channel = 0) {
    return MakeEvent(t, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity),
                     static_cast<uint16_t>(duration));
  }
};

// C 6 for a quarter note at 0, two overlapping notes on G 5, one running
// past the right edge on E 5.
void FillSmallTrack() {
  // At 15 ticks a column the notes start in columns 0, 16, 24 and 64. The two on G 5 share columns
  // 24 to 31, and the last one would end at 1440, beyond the right edge at 1065.
  EventViewTest::Fill(0, {NoteViewTest::Note(0, 72, 120), NoteViewTest::Note(240, 67, 240),
                          NoteViewTest::Note(360, 67, 120), NoteViewTest::Note(960, 64, 480)});
}

TEST_F(NoteViewTest, TheRollShowsBarsOverlapsGridAndKeyboard) {
  FillSmallTrack();
  ASSERT_TRUE(OpenNoteView());
  // The roll takes over the area of the shared view window, which stays hidden until CloseNoteView
  // brings it back, as the end of the test checks.
  EXPECT_TRUE(ViewWindow()->flags & WIN_HIDDEN);
  EXPECT_EQ(Header(), " X=15    Track 1                      2                               3       ");
  EXPECT_EQ(Roll(0, 16),
            "C 6   ########+=======+=======+=======*=======+=======+=======+=======*======\n"
            "B 5   H       |       |       |       H       |       |       |       H      \n"
            "A#5   H       |       |       |       H       |       |       |       H      \n"
            "A 5   H       |       |       |       H       |       |       |       H      \n"
            "G#5   H       |       |       |       H       |       |       |       H      \n"
            "G 5   H       |       ########........H       |       |       |       H      \n"
            "F#5   H       |       |       |       H       |       |       |       H      \n"
            "F 5   H       |       |       |       H       |       |       |       H      \n"
            "E 5   H       |       |       |       H       |       |       |       ######>\n"
            "D#5   H       |       |       |       H       |       |       |       H      \n"
            "D 5   H       |       |       |       H       |       |       |       H      \n"
            "C#5   H       |       |       |       H       |       |       |       H      \n"
            "C 5   *=======+=======+=======+=======*=======+=======+=======+=======*======\n"
            "B 4   H       |       |       |       H       |       |       |       H      \n"
            "A#4   H       |       |       |       H       |       |       |       H      \n"
            "A 4   H       |       |       |       H       |       |       |       H      \n");
  const ColorSet& c = screen_colors[COLORS_VIEW];
  const int top = VIEW_WINDOW_TOP, left = VIEW_WINDOW_LEFT + NOTE_KEYS_COLS;
  // The mask drops the blink bit, so the check is on the swapped colours alone. The next cell
  // belongs to the same note and shows them the usual way round.
  EXPECT_EQ(term.Attr(top, left) & 0x7F, Attr(c.bg, c.fg)) << "the cursor cell";
  EXPECT_EQ(term.Attr(top, left + 1), Attr(c.fg, c.bg));
  EXPECT_EQ(term.Attr(top + 1, VIEW_WINDOW_LEFT), Attr(0, 7)) << "a natural key";
  EXPECT_EQ(term.Attr(top + 2, VIEW_WINDOW_LEFT), Attr(7, 0)) << "a black key";
  CloseNoteView();
  EXPECT_FALSE(ViewWindow()->flags & WIN_HIDDEN);
}

TEST_F(NoteViewTest, EachZoomLevelRedrawsTheRoll) {
  FillSmallTrack();
  ASSERT_TRUE(OpenNoteView());
  // The cases form one sequence, each starting from the zoom the previous one left: "]" goes from
  // the initial 15 to 1, then each "[" goes one step coarser. The 120-tick note on C 6 shrinks
  // with it, from the whole width at 1 tick a column, where 71 columns cannot hold it, to 4
  // columns at 30, 2 at 60 and a single one at 120 and 240.
  struct Case {
    const char* keys;
    int ticks;
    const char* header;
    const char* rows;  // C 6
  };
  const Case cases[] = {
      {"]", 1, " X=1     Track 1          ",
       "C 6   ######################################################################>\n"},
      {"[", 15, " X=15    Track 1          ",
       "C 6   ########+=======+=======+=======*=======+=======+=======+=======*======\n"},
      {"[", 30, " X=30    Track 1          ",
       "C 6   ####+===+===+===*===+===+===+===*===+===+===+===*===+===+===+===*===+==\n"},
      {"[", 60, " X=60    Track 1          ",
       "C 6   ##+=+=+=*=+=+=+=*=+=+=+=*=+=+=+=*=+=+=+=*=+=+=+=*=+=+=+=*=+=+=+=*=+=+=+\n"},
      {"[", 120, " X=120   Track 1          ",
       "C 6   #+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*+++*++\n"},
      {"[", 240, " X=240   Track 1          ",
       "C 6   #+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*+*\n"},
  };
  for (const Case& k : cases) {
    Run(k.keys);
    EXPECT_EQ(note_view.ticks_per_column, k.ticks);
    EXPECT_EQ(Header().substr(0, 26), k.header);
    EXPECT_EQ(Roll(0, 1), k.rows) << k.ticks;
  }
  // A column now holds two beats, so even columns begin a measure and odd ones a beat in its
  // middle. Both G 5 notes fall into column 1 and show as an overlap, while the E 5 note from 960
  // to 1440 takes columns 4 and 5.
  EXPECT_EQ(Roll(5, 4),
            "G 5   H.H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "F#5   H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "F 5   H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "E 5   H|H|##H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n")
      << "at 240 ticks a column";
  const int beeps = BeepCount();
  Run("[");
  EXPECT_EQ(BeepCount(), beeps + 1) << "no coarser zoom";
  // Five steps lead from 240 back to 1, through 120, 60, 30 and 15, with no beep on the way. The
  // next "]" therefore brings the count to two.
  for (int i = 0; i < 5; ++i) Run("]");
  EXPECT_EQ(note_view.ticks_per_column, 1);
  Run("]");
  EXPECT_EQ(BeepCount(), beeps + 2) << "no finer zoom";
}

// Covers the left edge. The C 6 note ends at 700, 100 ticks into the roll, which makes 6 whole
// columns: the arrow and five '#'. The B 5 note ended at 500, so its row shows just the grid.
TEST_F(NoteViewTest, NotesBeganLeftOfTheRollShowAnArrowWhileTheyLast) {
  // 300 ticks before the left edge: lasting 400 it is still sounding, lasting
  // 200 it ended before the edge.
  Fill(0, {Note(300, 72, 400), Note(300, 71, 200), Note(590, 70, 20)});
  note_view.roll_left = 600;
  now = 600;
  ASSERT_TRUE(OpenNoteView());
  EXPECT_EQ(note_view.roll_left, 600u);
  EXPECT_EQ(Roll(0, 3),
            "C 6   <#####==+=======+=======*=======+=======+=======+=======*=======+======\n"
            "B 5   |       |       |       H       |       |       |       H       |      \n"
            "A#5   <#      |       |       H       |       |       |       H       |      \n");
}

// The track is empty, so this is pure cursor movement. The first half follows the pitch scroll,
// which stops at 127 on the top row and at 0 on the bottom row, the second half the time scroll.
TEST_F(NoteViewTest, CursorKeysScrollPitchesAndTime) {
  ASSERT_TRUE(OpenNoteView());
  Run(UP);
  EXPECT_EQ(note_view.top_pitch, 73) << "Up on row 0 scrolls the pitches";
  EXPECT_EQ(Roll(0, 1).substr(0, 6), "C#6   ");
  // The two Downs move the cursor within the screen, while Ctrl-Z moves the pitches under it. The
  // row therefore stays 2 as the top pitch falls from 73 to 72.
  Run(std::string(DOWN) + DOWN + "\x1a");
  EXPECT_EQ(note_view.note_row, 2);
  EXPECT_EQ(note_view.top_pitch, 72) << "Ctrl-Z scrolls down one";
  const int beeps = BeepCount();
  Run(HOME);
  EXPECT_EQ(note_view.top_pitch, 127);
  EXPECT_EQ(note_view.note_row, 0);
  Run(HOME);
  EXPECT_EQ(BeepCount(), beeps + 1);
  // A page is an octave, not a screenful: 127 - 12 = 115, and later 15 + 12 = 27. End gives a top
  // pitch of 15 because sixteen rows then reach down to pitch 0.
  Run(PGDN);
  EXPECT_EQ(note_view.top_pitch, 115);
  Run(END);
  EXPECT_EQ(note_view.top_pitch, 15);
  EXPECT_EQ(note_view.note_row, 15);
  EXPECT_EQ(Roll(15, 1).substr(0, 6), "C 0   ");
  Run(PGUP);
  EXPECT_EQ(note_view.top_pitch, 27);

  Run(std::string(RIGHT) + RIGHT);
  EXPECT_EQ(now, 30u);
  EXPECT_EQ(NoteColumn(), 2);
  Run(LEFT);
  EXPECT_EQ(now, 15u);
  // Tab moves the roll and Now together by a full width of 71 * 15 = 1065 ticks, so the cursor
  // keeps its column: Now goes from 15 to 1080, still column 1. Shift-Tab below undoes the same
  // distance, from 1200 to 135.
  Run("\t");
  EXPECT_EQ(note_view.roll_left, 71u * 15);
  EXPECT_EQ(now, 15u + 71 * 15);
  Run("\x1b[1;5C");  // Ctrl-Right: the next beat
  EXPECT_EQ(now, 1200u) << "1080 is a beat start";
  Run("\x1b[Z");  // Shift-Tab
  EXPECT_EQ(note_view.roll_left, 0u);
  EXPECT_EQ(now, 1200u - 71 * 15);
}

// The cursor supplies time and pitch, and the template supplies velocity, duration and channel.
// Row 1 under a top pitch of 72 gives 71.
TEST_F(NoteViewTest, InsUsesTheDefaultTemplateAndStarTakesANotesValues) {
  now = 45;
  ASSERT_TRUE(OpenNoteView());
  Run(std::string(DOWN) + INS);
  ASSERT_EQ(Count(0), 1);
  const Event e = At(0, 0);
  EXPECT_EQ(e.time(), 45u);
  EXPECT_EQ(e.status, 0x90);
  EXPECT_EQ(e.data1, 71);
  EXPECT_EQ(e.data2, 64);
  EXPECT_EQ(e.duration, 119);
  EXPECT_TRUE(work_changed);
  // The song's end is the start time of its last event; the 119 ticks the note lasts do not count.
  EXPECT_EQ(song_end, 45u);
  // The bar runs from column 45 / 15 = 3 up to the column holding its end, 164 / 15 = 10, which is
  // left out. That makes seven cells.
  EXPECT_EQ(Roll(1, 1), "B 5   H  #######      |       |       H       |       |       |       H      \n");

  Fill(0, {Note(480, 71, 30, 99, 4)});
  now = 480;
  RefreshNoteView();
  Run("*");
  EXPECT_EQ(note_view.note_template.velocity, 99);
  EXPECT_EQ(note_view.note_template.duration, 30);
  EXPECT_EQ(note_view.note_template.channel, 4);
  now = 960;
  Run(INS);
  // The three are the note inserted at 45, the one filled in at 480 and the new one at 960, so
  // Fill adds to what the track holds. The new note carries the values that "*" took from the one
  // at 480.
  ASSERT_EQ(Count(0), 3);
  EXPECT_EQ(At(0, 2).status, 0x94);
  EXPECT_EQ(At(0, 2).data2, 99);
  const int beeps = BeepCount();
  Run(std::string(UP) + "*");
  EXPECT_EQ(BeepCount(), beeps + 1) << "no note under the cursor";
}

// Enter picks up the note in the cursor's column, here the one at 130, since column 8 covers 120
// to 134. Dropping it without a move still brings it to 120. While a note is held, "+" and "-"
// change its duration by 1 tick and the brackets by 15 instead of zooming: "++-]" gives 50 + 1 +
// 15 = 66.
TEST_F(NoteViewTest, APickedUpNoteMovesAndDropsOnTheColumnStart) {
  struct Case {
    std::string keys;  // after Enter picked it up
    uint32_t time;
    int key;
    int duration;
  };
  const Case cases[] = {
      {"\r", 120, 72, 50},
      {std::string(RIGHT) + "\r", 135, 72, 50},
      {std::string(DOWN) + DOWN + RIGHT + RIGHT + RIGHT + "\r", 165, 70, 50},
      {"++-]\r", 120, 72, 66},
      {"[\r", 120, 72, 35},
  };
  // The table is rebuilt for each case because Fill would add to the notes of the last one. The
  // moved note is found at index 1 throughout: after the note at 0 and, when dropped at 165, ahead
  // of the note already there.
  for (const Case& k : cases) {
    ClearTrackTable();
    ASSERT_EQ(InitTrackTable(), 1);
    Fill(0, {Note(0, 60, 10), Note(130, 72, 50), Note(165, 40, 10)});
    ResetNoteView();
    now = 120;  // column 8
    ASSERT_TRUE(OpenNoteView());
    Run("\r" + k.keys);
    ASSERT_EQ(Count(0), 3) << k.keys;
    const Event moved = At(0, k.time == 165 ? 1 : 1);
    EXPECT_EQ(moved.time(), k.time) << k.keys;
    EXPECT_EQ(moved.data1, k.key) << k.keys;
    EXPECT_EQ(moved.duration, k.duration) << k.keys;
    CloseNoteView();
  }
  EXPECT_EQ(At(0, 2).data1, 40) << "dropped before the events already at its time";
}

// Escape restores time, pitch and duration together, though the held note had been moved a row
// down and lengthened by a tick. Del on a note that was picked up, not copied, removes it from the
// track.
TEST_F(NoteViewTest, EscapePutsTheHeldNoteBackAndDelThrowsItAway) {
  Fill(0, {Note(130, 72, 50)});
  now = 120;
  ASSERT_TRUE(OpenNoteView());
  term.Type(std::string("\r") + DOWN + "+", 50);
  term.Type("\x1b", 50);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  ASSERT_EQ(Count(0), 1);
  EXPECT_EQ(At(0, 0).time(), 130u);
  EXPECT_EQ(At(0, 0).data1, 72);
  EXPECT_EQ(At(0, 0).duration, 50);
  EXPECT_EQ(note_view.note_row, 1) << "the cursor stays where the move left it";
  Run(std::string(UP) + "\r" + DEL);
  EXPECT_EQ(Count(0), 0);
  // The track name is back in the header, where pitch and duration stand while a note is held.
  EXPECT_EQ(Header().substr(0, 26), " X=15    Track 1          ");
}

TEST_F(NoteViewTest, AHeldCopyLeavesTheNoteAndTheHeaderShowsPitchAndDuration) {
  Fill(0, {Note(130, 72, 50)});
  now = 120;
  ASSERT_TRUE(OpenNoteView());
  // The argument asks for a copy, so the original stays in the track. The keys go straight to
  // MovingNoteKey, which lets the test see the result of each one without running the loop.
  ASSERT_TRUE(PickUpNote(true));
  unsigned draw = 0;
  EXPECT_EQ(MovingNoteKey('+', &draw), MOVE_CONTINUE);
  EXPECT_EQ(MovingNoteKey(KEY_DOWN, &draw), MOVE_CONTINUE);
  RefreshNoteView();
  EXPECT_EQ(Header().substr(0, 34), " X=15    Pitch=B 5 Duration=51    ");
  // The original runs from 130 to 180 and covers columns 8 to 11. The copy starts at the column's
  // 120 and ends at 171, so it covers one column fewer although it is a tick longer.
  EXPECT_EQ(Roll(0, 2),
            "C 6   *=======####====+=======+=======*=======+=======+=======+=======*======\n"
            "B 5   H       ###     |       |       H       |       |       |       H      \n")
      << "the note stays; its copy is drawn at the cursor";
  EXPECT_EQ(MovingNoteKey(KEY_DEL, &draw), MOVE_DISCARDED);
  EXPECT_EQ(Count(0), 1) << "Del drops only the copy";
  // The cursor stayed on B 5 when the copy was discarded. It has to return to C 6 before the
  // original can be picked up again.
  NoteCursorKey(KEY_UP, true);
  ASSERT_TRUE(PickUpNote(true));
  EXPECT_EQ(MovingNoteKey(KEY_ENTER, &draw), MOVE_DROPPED);
  ASSERT_EQ(Count(0), 2);
  EXPECT_EQ(At(0, 0).time(), 120u);
  EXPECT_EQ(At(0, 1).time(), 130u);
}

// Line feed opens the dialog, while carriage return would pick the note up. Tab steps through
// velocity, duration and channel. The channel is typed from 1 to 16 but stored from 0, so 16 turns
// the status into 0x9F.
TEST_F(NoteViewTest, TheParameterDialogStoresVelocityDurationAndChannel) {
  Fill(0, {Note(0, 72, 50, 80, 2)});
  ASSERT_TRUE(OpenNoteView());
  term.Type("\n", 50);
  term.Type("100\t999\t16\r", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(At(0, 0).data2, 100);
  EXPECT_EQ(At(0, 0).duration, 999);
  EXPECT_EQ(At(0, 0).status, 0x9F);
  EXPECT_TRUE(work_changed);
  work_changed = false;

  // Out of range values, then Escape: nothing changes.
  term.Type("\n", 50);
  term.Type("200\t0\t17\t", 100);
  term.Type("\x1b", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(At(0, 0).data2, 100);
  EXPECT_EQ(At(0, 0).duration, 999);
  EXPECT_EQ(At(0, 0).status, 0x9F);
  EXPECT_FALSE(work_changed);

  // Values beyond the limits are refused, whatever else is typed.
  term.Type("\n", 50);
  term.Type("200\t0\t17\r", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(At(0, 0).data2, 100);
  // This asks just for a duration of at least 1, so it holds whether the refused 0 leaves the old
  // value or is raised to the minimum.
  EXPECT_GE(At(0, 0).duration, 1);
  EXPECT_EQ(At(0, 0).status, 0x9F);
}

// Ctrl-F waits for a direction key. Left and Right look for the nearest time and use pitch to
// choose between notes at the same time. Up and Down look for the nearest pitch and may jump
// either way in time, as from 600 back to 480.
TEST_F(NoteViewTest, FindGoesToTheNearestNoteInEachDirection) {
  // The cursor on C 6 (row 0) at 480.
  Fill(0, {Note(0, 60, 10), Note(240, 74, 10), Note(470, 67, 10), Note(470, 70, 10), Note(480, 72, 30),
           Note(600, 71, 10), Note(720, 80, 10), Note(900, 66, 10), Note(2000, 90, 10)});
  now = 480;
  ASSERT_TRUE(OpenNoteView());
  Run(std::string("\x06") + LEFT);
  EXPECT_EQ(now, 470u);
  EXPECT_EQ(note_view.note_row, 2) << "A#5 is nearer C 6 than G 5";
  Run(std::string("\x06") + RIGHT);
  EXPECT_EQ(now, 480u);
  EXPECT_EQ(note_view.note_row, 0);
  Run(std::string("\x06") + RIGHT);
  EXPECT_EQ(now, 600u);
  EXPECT_EQ(note_view.note_row, 1);
  Run(std::string("\x06") + UP);  // above B 5: C 6 at 480 is nearest in pitch
  EXPECT_EQ(now, 480u);
  EXPECT_EQ(note_view.note_row, 0);
  Run(std::string("\x06") + UP);  // above C 6: D 6 at 240, scrolled into view
  EXPECT_EQ(now, 240u);
  // D 6 lies above the top row, so the roll scrolls just far enough to put it on row 0. C 6 is
  // then on row 2 for the next search.
  EXPECT_EQ(note_view.top_pitch, 74);
  EXPECT_EQ(note_view.note_row, 0);
  Run(std::string("\x06") + DOWN);  // below D 6: C 6
  EXPECT_EQ(now, 480u);
  EXPECT_EQ(note_view.note_row, 2);
  const int beeps = BeepCount();
  Run(std::string("\x06") + "x");
  EXPECT_EQ(BeepCount(), beeps + 1) << "not a direction";
  term.Type("\x06", 50);
  term.Type("\x1b", 50);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(BeepCount(), beeps + 1) << "Escape cancels quietly";
  now = 2000;
  RefreshNoteView();
  Run(std::string("\x06") + RIGHT);
  EXPECT_EQ(BeepCount(), beeps + 2) << "nothing after the last note";
}

TEST_F(NoteViewTest, TheMouseDragsANoteAndCtrlClickOpensItsParameters) {
  Fill(0, {Note(120, 72, 60, 80)});
  ASSERT_TRUE(OpenNoteView());
  // Press on the note's second cell, drag two columns right and a row
  // down, release (SGR reports count from 1).
  const int col = VIEW_WINDOW_LEFT + NOTE_KEYS_COLS + 9;
  // Column 9 is inside the note, which covers columns 8 to 11. The dropped note starts at the
  // pointer's column, 11 * 15 = 165, and does not keep the distance from its start to the point
  // where it was grabbed, which would give 150.
  term.Mouse(0, col, VIEW_WINDOW_TOP, true);
  // In these mouse reports 32 added to the button means motion and 16 means Ctrl; a final M is a
  // press or a move, and m a release. Column 19 is roll column 11, after the one-based count, the
  // window's left edge and the six key columns are taken off.
  term.Type("\x1b[<32;19;3M", 300);
  term.Type("\x1b[<32;19;4M", 20);
  term.Type("\x1b[<0;19;4m", 20);
  term.Type("q", 50);
  EXPECT_EQ(RunNoteView(), 'q');
  ASSERT_EQ(Count(0), 1);
  EXPECT_EQ(At(0, 0).time(), 165u);
  EXPECT_EQ(At(0, 0).data1, 71);
  EXPECT_EQ(At(0, 0).duration, 60);
  EXPECT_EQ(now, 165u) << "Now follows the column";
  EXPECT_EQ(note_view.note_row, 1);

  term.Type("\x1b[<16;19;4M", 50);  // Ctrl and the left button
  term.Type("\x1b[<16;19;4m", 20);
  // Velocity is the first field, so Enter right after the number stores it without visiting the
  // others.
  term.Type("50\r", 200);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(At(0, 0).data2, 50);
}

// The roll's new left edge is Now itself, 1100, not a multiple of the page width. The grid shifts
// with it: the beat at 1200 falls in column 100 / 15 = 6.
TEST_F(NoteViewTest, WhileTheSongRunsTheRollTurnsAPageWhenNowReachesTheEdge) {
  Fill(0, {Note(1100, 72, 30)});
  ASSERT_TRUE(OpenNoteView());
  playing = true;
  now = 1100;  // past the right edge (1065)
  Run(INS);
  EXPECT_EQ(note_view.roll_left, 1100u);
  EXPECT_EQ(Count(0), 1) << "Ins edits only while idle";
  EXPECT_EQ(Roll(0, 1), "C 6   ##====+=======+=======*=======+=======+=======+=======*=======+=======+\n");
  Run(std::string(DOWN) + "]");
  EXPECT_EQ(note_view.note_row, 1) << "the pitch and zoom keys still work";
  EXPECT_EQ(note_view.ticks_per_column, 1);
  playing = false;
}

TEST_F(NoteViewTest, TheBarsScrollPitchesAndTime) {
  ASSERT_TRUE(OpenNoteView());
  const int bar_col = VIEW_WINDOW_LEFT + VIEW_WINDOW_COLS - 1;
  std::string bar;
  // The bar has an arrow at each end and 14 cells between. Top pitches run from 127 down to 15, so
  // 72 is 55 of 112 steps down, a little under half way, and the thumb stands in the seventh cell.
  for (int r = 0; r < NOTE_ROLL_ROWS; ++r) bar += Shown(VIEW_WINDOW_TOP + r, bar_col, 1);
  EXPECT_EQ(bar, "\u25b2\u2591\u2591\u2591\u2591\u2591\u2591\u2593\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u25bc")
      << "position 127 - 72 of 112";
  EXPECT_EQ(Shown(VIEW_WINDOW_TOP + NOTE_ROLL_ROWS, VIEW_WINDOW_LEFT + NOTE_KEYS_COLS, 4), "\u25c4\u2593\u2591\u2591");
  // A press and release on the upper arrow (SGR counts from 1): as Alt-Z.
  term.Mouse(0, bar_col, VIEW_WINDOW_TOP, true);
  term.Type("\x1b[<0;79;3m", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(note_view.top_pitch, 73);
  // On the time bar's right arrow: as Right.
  term.Mouse(0, VIEW_WINDOW_LEFT + NOTE_KEYS_COLS + NOTE_ROLL_COLS - 1, VIEW_WINDOW_TOP + NOTE_ROLL_ROWS, true);
  term.Type("\x1b[<0;78;19m", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(now, 15u);
}

// The pointer stays in roll column 2, which sets Now to 2 * 15 = 30, while its row above the roll
// brings the cursor to row 0. How far the pitches scroll depends on how long the button is held,
// so the test asks just for some movement.
TEST_F(NoteViewTest, TheRightButtonHeldPastAnEdgeScrollsTheRoll) {
  ASSERT_TRUE(OpenNoteView());
  // Press on row 3, column 2, then hold the pointer above the roll.
  term.Mouse(2, VIEW_WINDOW_LEFT + NOTE_KEYS_COLS + 2, VIEW_WINDOW_TOP + 3, true);
  term.Type("\x1b[<34;10;1M", 100);
  term.Type("\x1b[<2;10;1m", 100);
  term.Type("q", 300);
  EXPECT_EQ(RunNoteView(), 'q');
  EXPECT_EQ(note_view.note_row, 0);
  EXPECT_GT(note_view.top_pitch, 72) << "the pitches scrolled up";
  EXPECT_EQ(now, 30u) << "Now follows the pointer's column";
}

using NoteAudition = AuditionTest<NoteViewTest>;

// Each Space sends one event. The bytes are in hexadecimal: a note goes out as note-on and is
// ended by a note-on of velocity 0, so key 72 at velocity 120 on channel 2 gives 92 48 78, then 92
// 48 00. The controller event between the notes is sent once, with nothing to end it.
TEST_F(NoteAudition, SpacePlaysTheNoteUnderTheCursorThenTheTracksNextEvents) {
  Fill(0, {Note(0, 72, 120, 120, 2), MakeEvent(10, 0xB2, 7, 99), Note(20, 70, 30, 64, 2)});
  ASSERT_TRUE(OpenNoteView());
  Run("   ");
  EXPECT_EQ(Out(), "92 48 78 92 48 00 B2 07 63 92 46 40 92 46 00 ");
  EXPECT_EQ(now, 20u);
  EXPECT_EQ(note_view.note_row, 2) << "the cursor follows the auditioned note";
}

// With Now at 0 and no note there, Space jumps ahead to the event at 300 and takes Now with it.
// Key 60 is 12 below the top pitch, hence row 12.
TEST_F(NoteAudition, WithoutANoteTheNextEventPlaysAndNothingLeftBeeps) {
  Fill(0, {Note(300, 60, 10)});
  ASSERT_TRUE(OpenNoteView());
  const int bells = term.Bells();
  Run(" ");
  EXPECT_EQ(Out(), "90 3C 40 90 3C 00 ");
  EXPECT_EQ(now, 300u);
  EXPECT_EQ(note_view.note_row, 12) << "the cursor onto its row";
  now = 400;
  Run(" ");
  EXPECT_EQ(term.Bells() - bells, 1);
  // Now is put back on the note, so the second bell can come just from the song running and not
  // from a lack of events.
  playing = true;
  now = 300;
  Run(" ");
  EXPECT_EQ(term.Bells() - bells, 2) << "not while the song runs";
  playing = false;
}

}  // namespace
}  // namespace quav
