// keyboard: keys, the input-source mask and the one waiting loop.
//
// Terminal bytes are decoded into KeyCodes (platform/term/keycodes.h) and
// kept in a type-ahead queue; mouse reports go to the mouse module. Every
// wait for input in the program ends up in WaitInput or WaitKey, which run
// the periodic jobs on each idle pass and open help on F1 (through the hook
// the help system installs). Foreground only.
#pragma once

#include <cstdint>

#include "platform/term/keycodes.h"

namespace quav {

constexpr uint16_t INPUT_KEY = 0x01;
constexpr uint16_t INPUT_LEFT_DOWN = 0x02;
constexpr uint16_t INPUT_LEFT_UP = 0x04;
constexpr uint16_t INPUT_RIGHT_DOWN = 0x08;
constexpr uint16_t INPUT_RIGHT_UP = 0x10;
constexpr uint16_t INPUT_MOVE = 0x20;
// Wheel notches (screen/mouse.h: MouseWheelNotches). A wait whose mask does
// not take them forgets them.
constexpr uint16_t INPUT_WHEEL = 0x40;

// -1 from WaitInput: a mouse condition ended the wait.
constexpr int INPUT_MOUSE = -1;

int ReadKey();
int GetKey();
void UngetKey(int k);
int KeyReady();
// The modifiers of the last key or mouse report (on a Linux console: the
// keyboard's state now, with Scroll Lock).
uint8_t ShiftState();

int WaitInput();
int InputReady();
int WaitKey();
uint16_t LastInputSource();
void SetInputMask(uint16_t mask);
uint16_t InputMask();
void PushInputMask();
void PopInputMask();

// F1 opens help through this hook (null: F1 is ignored).
using HelpHook = void (*)();
void SetHelpHook(HelpHook hook);
HelpHook InstalledHelpHook();

// Reads what the terminal has sent, waiting up to wait_ms for it; repaints
// the screen when the terminal asks.
void PumpInput(int wait_ms);
// Forgets queued keys, the push-back, the mask stack and a half-read
// sequence (start-up and tests).
void ResetInput();

}  // namespace quav
