/*
 * Checks how keys and mouse events typed into the fake terminal come back through the waiting and
 * polling calls. The input mask decides which sources may end a wait: WaitInput returns a key, or
 * -1 for a mouse source, which LastInputSource then names. Delays given to Type are virtual
 * milliseconds that pass while the program waits, so timeouts and double clicks need no real time.
 * Hooks, mask and button state are shared by the whole program, and steps within a test build on
 * the state left by the ones before.
 */
#include <string>

#include "screen_fixture.h"

namespace quav {
namespace {

class InputTest : public ScreenTest {
 protected:
  // The hooks are removed before the screen is shut down, so that no wait in a later test calls
  // them.
  void TearDown() override {
    SetHelpHook(nullptr);
    EnablePeriodicJobs(false);
    SetPeriodicHook(JOB_NOW_DISPLAY, nullptr);
    ScreenTest::TearDown();
  }
  // Static, so that the hook lambdas can count without capturing anything. The values outlive a
  // test, so each user sets its counter to zero first.
  static inline int help_opened = 0;
  static inline int idle_passes = 0;
};

TEST_F(InputTest, KeysAsTheProgramNamesThem) {
  // The literal is split because "\x1bf" would be read as one hexadecimal escape.
  term.Type("\x1b" "f");
  term.Type("a", 500);
  term.Type("\x1b[1;5D");
  EXPECT_EQ(WaitInput(), 0x121) << "Alt-F";
  EXPECT_EQ(WaitInput(), 97);
  EXPECT_EQ(WaitKey(), KEY_CTRL_LEFT);
  EXPECT_EQ(ShiftState() & SHIFT_CTRL, SHIFT_CTRL);
}

// Text that arrives in one burst (pasted, or typed over a slow link) keeps
// every key up to the type-ahead's size, in order.
TEST_F(InputTest, ABurstOfTypingKeepsEveryKey) {
  const std::string text = "Intro in C, verse in G, chorus in D major!";  // 42 keys
  term.Type(text);
  std::string got;
  while (KeyReady()) got += static_cast<char>(WaitKey());
  EXPECT_EQ(got, text);
}

TEST_F(InputTest, LoneEscapeArrivesAfterTheTimeout) {
  term.Type("\x1b");
  // The long gap matters: an x right behind the escape would read as the Alt form.
  term.Type("x", 1000);
  EXPECT_EQ(WaitKey(), KEY_ESCAPE);
  EXPECT_EQ(WaitKey(), 'x');
}

TEST_F(InputTest, F1OpensHelpAndTheWaitGoesOn) {
  help_opened = 0;
  SetHelpHook([] { ++help_opened; });
  term.Type("\x1bOP");
  term.Type("z", 200);
  EXPECT_EQ(WaitInput(), 'z');
  EXPECT_EQ(help_opened, 1);
  // Here q follows in the same burst, so the F1 sequence must end exactly at P.
  term.Type("\x1bOPq");
  EXPECT_EQ(WaitKey(), 'q');
  EXPECT_EQ(help_opened, 2);
}

TEST_F(InputTest, PushedBackKeyComesFirstAndAlone) {
  SetInputMask(INPUT_KEY | INPUT_LEFT_UP);
  UngetKey(27);
  UngetKey(13);
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(WaitInput(), 13) << "a second push-back replaces the first, and comes before the mouse";
  EXPECT_EQ(WaitInput(), -1);
  // No mouse event was typed. A button that is already up satisfies INPUT_LEFT_UP at once.
  EXPECT_EQ(LastInputSource(), INPUT_LEFT_UP);
}

TEST_F(InputTest, IdlePassesRunThePeriodicJobs) {
  idle_passes = 0;
  SetPeriodicHook(JOB_NOW_DISPLAY, [] { ++idle_passes; });
  EnablePeriodicJobs(true);
  term.Type("k", 300);
  EXPECT_EQ(WaitKey(), 'k');
  EXPECT_GE(idle_passes, 10);
  EXPECT_EQ(KeyReady(), 0);
  EXPECT_EQ(InputReady(), 0);
}

TEST_F(InputTest, InputReadyOnlyCountsKeysTheMaskTakes) {
  term.Type("k");
  SetInputMask(INPUT_MOVE);
  // The key stays queued while the mask leaves keys out, and GetKey still finds it afterwards.
  EXPECT_EQ(InputReady(), 0);
  SetInputMask(INPUT_KEY);
  EXPECT_EQ(InputReady(), 1);
  EXPECT_EQ(GetKey(), 'k');
}

TEST_F(InputTest, MaskStackKeepsPairsBeyondEightDeep) {
  SetInputMask(INPUT_KEY | INPUT_MOVE);
  for (int i = 0; i < 9; ++i) {
    PushInputMask();
    // Nine levels with changing masks show that the deepest pushes are restored too, not dropped.
    SetInputMask(static_cast<uint16_t>(1 << (i % 6)));
  }
  for (int i = 0; i < 9; ++i) PopInputMask();
  EXPECT_EQ(InputMask(), INPUT_KEY | INPUT_MOVE);
  PopInputMask();
  EXPECT_EQ(InputMask(), INPUT_KEY | INPUT_MOVE) << "an unpaired pop changes nothing";
}

TEST_F(InputTest, ButtonsPositionsAndMotion) {
  SetInputMask(INPUT_LEFT_DOWN);
  term.Mouse(0, 8, 3, true);  // pixel x 64, y 24
  EXPECT_EQ(WaitInput(), -1);
  EXPECT_EQ(LastInputSource(), INPUT_LEFT_DOWN);
  Window* w = NewWindow(5, 11, 1, 5);
  // Cell (3, 8) less the window's origin (1, 5) gives row 2, column 3.
  EXPECT_EQ(MouseColumnIn(w, 0), 3);
  EXPECT_EQ(MouseRowIn(w, 0), 2);
  EXPECT_EQ(MouseInWindow(w, 0), 1);
  EXPECT_EQ(MousePressCount(0), 1);
  EXPECT_EQ(MousePressCount(0), 0) << "the count resets when read";
  term.Mouse(0, 30, 3, false, true);
  EXPECT_EQ(MouseMoved(), 1);
  EXPECT_EQ(MouseMoved(), 0);
  EXPECT_EQ(MouseColumnIn(w, 0), 3) << "fresh 0 keeps the last reported position";
  // Column 30 lies outside the window, which covers screen columns 5 to 15.
  EXPECT_EQ(MouseColumnIn(w, 1), -1);
  term.Mouse(0, 30, 3, false);
  SetInputMask(INPUT_RIGHT_DOWN | INPUT_LEFT_UP);
  EXPECT_EQ(WaitInput(), -1);
  EXPECT_EQ(LastInputSource(), INPUT_LEFT_UP);
  term.Mouse(2, 1, 1, true);
  EXPECT_EQ(MouseButtonDown(1), 1) << "terminal button 2 is the driver's right button";
  MouseConfine(w);
  term.Mouse(0, 70, 20, true, true);
  // The event at column 70, row 20 is held to the window's last column, 10, and last row, 4.
  EXPECT_EQ(MouseColumnIn(w, 1), 10) << "confined to the window";
  EXPECT_EQ(MouseRowIn(w, 1), 4);
}

TEST_F(InputTest, DoubleClickWithinSixTicks) {
  term.Mouse(0, 2, 2, true);
  term.Mouse(0, 2, 2, false);
  EXPECT_EQ(MouseButtonDown(0), 0);
  // The second press arrives 150 ms later, inside the double-click time.
  term.Type("\x1b[<0;3;3M", 150);
  term.Mouse(0, 2, 2, false);
  EXPECT_EQ(MouseDoubleClick(0), 1);
  term.Mouse(0, 2, 2, true);
  EXPECT_EQ(MouseButtonDown(0), 1);
  term.Type("\x1b[<0;3;3m");
  term.Type("\x1b[<0;3;3M", 600);
  EXPECT_EQ(MouseDoubleClick(0), 0) << "a press after the double-click time is a new click";
}

class NoMouseTest : public ScreenTest {
 protected:
  void SetUp() override { Start(nullptr, false); }
};

TEST_F(NoMouseTest, MouseOperationsAnswerZeroAndWaitsTakeOnlyKeys) {
  EXPECT_FALSE(MousePresent());
  EXPECT_FALSE(term.MouseOn());
  Window* w = NewWindow(2, 2, 0, 0);
  EXPECT_EQ(MouseColumnIn(w, 1), -1);
  EXPECT_EQ(MouseButtonDown(0), 0);
  EXPECT_EQ(MouseDoubleClick(0), 0);
  // With a mouse, INPUT_LEFT_UP would end this wait at once; without one, only the key can.
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_LEFT_UP);
  term.Mouse(0, 1, 1, true);
  term.Type("y", 100);
  EXPECT_EQ(WaitInput(), 'y');
}

}  // namespace
}  // namespace quav
