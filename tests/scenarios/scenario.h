// Whole-program scenarios: the real start-up, the real wiring and the real
// command loop on the fake terminal and the software MPU-401 in virtual
// time, driven by keys typed in advance.
//
// Each scenario runs in a child process (a death test), in a fresh
// temporary directory, so that nothing the program leaves behind reaches
// another test. Virtual time moves only while the program waits for input:
// every pass of a wait moves the terminal's clock, and the interface runs
// up to it. When the typed keys are used up and the program waits for more,
// `check` runs on the live program (screen, song, bytes sent) and the child
// ends; it ends with code 0 only when no expectation failed, so a failure
// shows in the child's output and fails the test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mpu401/virtual_runner.h"
#include "platform/term/fake_terminal.h"

namespace quav::scenario {

// What the run gives the checks.
struct Live {
  FakeTerminal& term;
  // Every command and data byte the program wrote to the interface, in
  // order (the reset 0xFF included).
  const std::vector<uint8_t>& host_bytes;
  // MIDI Out as it left the interface.
  std::vector<uint8_t> MidiOut() const;
  // The software interface the program drove.
  VirtualRunner& Interface() const;
  // Rows r0..r1 of the screen as text, one line each.
  std::string Rows(int r0, int r1) const;
  // The directory the program runs in.
  const std::string& dir;
};

struct Keys {
  std::string bytes;
  uint32_t gap_ms = 0;  // virtual time before these keys arrive
};

struct Script {
  std::vector<std::string> args;  // after the program name
  // After the key that ends the sign-on screen, and once the command loop
  // runs (it throws type-ahead away when it starts).
  std::vector<Keys> keys;
  // Runs in the scenario's directory before the program starts (files to
  // load, for instance).
  std::function<void(const std::string& dir)> prepare;
  std::function<void(Live&)> check;
};

// Plays the script in a child process; a failed expectation there fails the
// calling test.
void Play(const Script& script);

// Terminal input for keys the program reads.
std::string F(int n);       // F1..F10
std::string CtrlF(int n);
std::string ShiftF(int n);
std::string AltF(int n);
std::string Alt(char letter);  // Escape and the letter: the Alt form
extern const char* const ENTER;
extern const char* const ESC;
extern const char* const DOWN;
extern const char* const UP;

}  // namespace quav::scenario
