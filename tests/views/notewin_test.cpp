// The Note view on the screen: the roll for a small track at every zoom,
// notes past either edge, the cursor keys, Ins from the template, moving a
// note, the parameter dialog, FIND and audition.
#include <string>

#include "eventview_fixture.h"
#include "midi/mpu.h"
#include "platform/term/keycodes.h"
#include "views/note_cells.h"
#include "views/notewin.h"

namespace quav {
namespace {

using namespace ev_keys;

class NoteViewTest : public EventViewTest {
 protected:
  void SetUp() override {
    EventViewTest::SetUp();
    ResetNoteView();
  }
  void TearDown() override {
    CloseNoteView();
    ResetNoteView();
    EventViewTest::TearDown();
  }
  // Types the keys, then "q" (not the view's), and runs the view's loop
  // until it gives that key back.
  void Run(const std::string& keys) {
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
          default: s += static_cast<char>(ch); break;
        }
      }
      s += "\n";
    }
    return s;
  }
  std::string Header() const { return Shown(VIEW_HEADER_ROW, VIEW_WINDOW_LEFT, VIEW_WINDOW_COLS); }

 public:
  static Event Note(uint32_t t, int key, int duration, int velocity = 64, int channel = 0) {
    return MakeEvent(t, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity),
                     static_cast<uint16_t>(duration));
  }
};

// C 6 for a quarter note at 0, two overlapping notes on G 5, one running
// past the right edge on E 5.
void FillSmallTrack() {
  EventViewTest::Fill(0, {NoteViewTest::Note(0, 72, 120), NoteViewTest::Note(240, 67, 240),
                          NoteViewTest::Note(360, 67, 120), NoteViewTest::Note(960, 64, 480)});
}

TEST_F(NoteViewTest, TheRollShowsBarsOverlapsGridAndKeyboard) {
  FillSmallTrack();
  ASSERT_TRUE(OpenNoteView());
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
  EXPECT_EQ(Roll(5, 4),
            "G 5   H.H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "F#5   H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "F 5   H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n"
            "E 5   H|H|##H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H|H\n")
      << "at 240 ticks a column";
  const int beeps = BeepCount();
  Run("[");
  EXPECT_EQ(BeepCount(), beeps + 1) << "no coarser zoom";
  for (int i = 0; i < 5; ++i) Run("]");
  EXPECT_EQ(note_view.ticks_per_column, 1);
  Run("]");
  EXPECT_EQ(BeepCount(), beeps + 2) << "no finer zoom";
}

}  // namespace
}  // namespace quav
