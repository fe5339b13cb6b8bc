// mouse: the pointer and buttons, answered as the PC mouse driver would.
//
// The terminal's mouse reports (fed in by the keyboard module's input pump)
// keep the driver state: buttons down, press and release counts, motion
// counters, the pointer position in pixels (a cell is 8 x 8), limits.
// Buttons are numbered 0 left, 1 right, 2 middle. Without a mouse every
// operation gives 0, or -1 where it gives a position. Foreground only.
#pragma once

#include "platform/term/keydecode.h"
#include "screen/window.h"

namespace quav {

constexpr int MOUSE_DOUBLE_CLICK_TICKS = 6;
constexpr int MOUSE_WHEEL_LINES = 3;  // a list or view scrolls this far per wheel notch

void SetMouseEnabled(bool flag);
int MouseStartup();
int MouseSetup();
bool MousePresent();
void ShowMouse();
void HideMouse();
int MouseButtonDown(int b);
// The button is up (only with a mouse present).
int MouseButtonUp(int b);
int MousePressCount(int b);
int MouseDoubleClick(int b);
int MouseColumnIn(const Window* w, int fresh);
int MouseRowIn(const Window* w, int fresh);
int MouseInWindow(const Window* w, int fresh);
int MouseMoved();
int MouseMoveTo(const Window* w, int row, int col);
int MouseConfine(const Window* w);
int MouseSaveState();
int MouseRestoreState();

// Wheel notches reported since the last MouseWheelNotches, taken: negative
// away from the user (scroll up), positive toward (down). The pointer
// position of the last notch becomes the one MouseRowIn, MouseColumnIn and
// MouseInWindow read when not fresh. 0 without a mouse.
int MouseWheelNotches();
bool MouseWheelPending();

// A mouse report from the terminal (input pump only).
void MouseFeed(const TermEvent& ev);

}  // namespace quav
