#include "screen/keyboard.h"

#include "platform/exit_handlers.h"
#include "platform/progstate.h"
#include "platform/timer.h"
#include "platform/term/keydecode.h"
#include "platform/term/termdev.h"
#include "screen/display.h"
#include "screen/mouse.h"

namespace quav {

namespace {

constexpr int kQueueSize = 64;
constexpr int kIdleWaitMs = 10;  // one idle pass of a wait: look for input this long
constexpr int kKeyWaitMs = 50;

struct KeyboardState {
  KeyDecoder decoder;
  KeyCode queue[kQueueSize] = {};
  uint8_t queue_shift[kQueueSize] = {};
  int head = 0;
  int count = 0;
  bool pushed = false;
  KeyCode pushed_key = 0;
  uint8_t shift = 0;
  uint16_t mask = INPUT_KEY;
  uint16_t saved[8] = {};
  int depth = 0;
  uint16_t last_source = 0;
  HelpHook help = nullptr;
};

KeyboardState k;

void Drain() {
  TermEvent ev;
  while (k.decoder.Next(ev)) {
    if (ev.kind == TermEvent::MOUSE) {
      MouseFeed(ev);
      k.shift = ev.shift;  // Shift-click extends selections
      continue;
    }
    if (ev.key == KEY_CTRL_C && break_keys_end_program) ProgramInterrupt();
    if (k.count == kQueueSize) continue;  // type-ahead full: the key is lost, as on the PC
    int slot = (k.head + k.count) % kQueueSize;
    k.queue[slot] = ev.key;
    k.queue_shift[slot] = ev.shift;
    ++k.count;
  }
}

bool QueuedKey() { return k.pushed || k.count > 0; }

void OpenHelpOnF1() {
  if (k.help) k.help();
}

int MouseCondition(bool record) {
  struct Test {
    uint16_t bit;
    int (*holds)(int);
    int button;
  };
  static const Test tests[] = {
      {INPUT_LEFT_DOWN, MouseButtonDown, 0},
      {INPUT_LEFT_UP, MouseButtonUp, 0},
      {INPUT_RIGHT_DOWN, MouseButtonDown, 1},
      {INPUT_RIGHT_UP, MouseButtonUp, 1},
  };
  for (const Test& t : tests) {
    if ((k.mask & t.bit) && t.holds(t.button)) {
      if (record) k.last_source = t.bit;
      return 1;
    }
  }
  if ((k.mask & INPUT_MOVE) && MouseMoved()) {
    if (record) k.last_source = INPUT_MOVE;
    return 1;
  }
  if (MouseWheelPending()) {
    if (k.mask & INPUT_WHEEL) {
      if (record) k.last_source = INPUT_WHEEL;
      return 1;
    }
    MouseWheelNotches();  // nobody here scrolls: dropped, not kept for later
  }
  return 0;
}

}  // namespace

void PumpInput(int wait_ms) {
  TermDevice* dev = ActiveTerminal();
  if (!dev) return;
  if (dev->TakeRepaintRequest()) DisplayRepaint();
  k.decoder.SetEscapeTimeout(dev->EscapeTimeoutMs());
  uint64_t now = dev->NowMs();
  if (k.decoder.Pending()) {
    uint64_t deadline = k.decoder.Deadline();
    int until = deadline > now ? static_cast<int>(deadline - now) : 0;
    if (until < wait_ms) wait_ms = until;
  }
  uint8_t buf[256];
  // Take everything that has arrived (bounded, so a flood cannot hold us).
  for (int reads = 0; reads < 16; ++reads) {
    int n = dev->Read(buf, sizeof buf, reads == 0 ? wait_ms : 0);
    now = dev->NowMs();
    // Drained byte by byte: the decoder holds only a few events, and a burst
    // of typing (or pasted text) must reach the type-ahead whole.
    for (int i = 0; i < n; ++i) {
      k.decoder.Feed(buf[i], now);
      Drain();
    }
    if (n == 0) break;
  }
  k.decoder.Poll(now);
  Drain();
}

void ResetInput() {
  k.decoder = KeyDecoder(k.decoder.EscapeTimeout());
  k.head = k.count = 0;
  k.pushed = false;
  k.shift = 0;
  k.mask = INPUT_KEY;
  k.depth = 0;
  k.last_source = 0;
}

int ReadKey() {
  while (k.count == 0) {
    if (!ActiveTerminal()) return 0;
    PumpInput(kKeyWaitMs);
  }
  KeyCode key = k.queue[k.head];
  k.shift = k.queue_shift[k.head];
  k.head = (k.head + 1) % kQueueSize;
  --k.count;
  return key;
}

int GetKey() {
  if (k.pushed) {
    k.pushed = false;
    return k.pushed_key;
  }
  return ReadKey();
}

void UngetKey(int key) {
  k.pushed_key = static_cast<KeyCode>(key);
  k.pushed = true;
}

int KeyReady() {
  if (k.pushed) return 1;
  PumpInput(0);
  return k.count > 0 ? 1 : 0;
}

uint8_t ShiftState() {
  // A console that tells the keyboard's state beats the last key's modifiers
  // (Shift-Space, a Shift-click, Scroll Lock).
  TermDevice* dev = ActiveTerminal();
  int live = dev ? dev->LiveShiftState() : -1;
  return live >= 0 ? static_cast<uint8_t>(live) : k.shift;
}

int WaitInput() {
  for (;;) {
    if ((k.mask & INPUT_KEY) && KeyReady()) {
      int key = GetKey();
      if (key != KEY_F1) return key;
      OpenHelpOnF1();
    } else if (MouseCondition(true)) {
      return INPUT_MOUSE;
    }
    RunPeriodicJobs();
    if (!QueuedKey()) PumpInput(kIdleWaitMs);
  }
}

int InputReady() {
  // Keys count only when the mask takes them: otherwise WaitInput would not
  // end at once on a waiting key.
  if ((k.mask & INPUT_KEY) && KeyReady()) return 1;
  return MouseCondition(false);
}

int WaitKey() {
  for (;;) {
    while (!KeyReady()) {
      RunPeriodicJobs();
      PumpInput(kIdleWaitMs);
      if (!ActiveTerminal()) return 0;
    }
    int key = GetKey();
    if (key != KEY_F1) return key;
    OpenHelpOnF1();
  }
}

uint16_t LastInputSource() { return k.last_source; }
void SetInputMask(uint16_t mask) { k.mask = mask; }
uint16_t InputMask() { return k.mask; }

void PushInputMask() {
  if (k.depth < 8) k.saved[k.depth] = k.mask;
  ++k.depth;
}

void PopInputMask() {
  if (k.depth == 0) return;  // unpaired pop: nothing saved to give back
  --k.depth;
  if (k.depth < 8) k.mask = k.saved[k.depth];
}

void SetHelpHook(HelpHook hook) { k.help = hook; }
HelpHook InstalledHelpHook() { return k.help; }

}  // namespace quav
