/*
 * Keeps a polled mouse state that MouseFeed fills from terminal events and the query functions
 * read. Most queries first pump pending input, so an answer reflects reports that have just
 * arrived. Counters for presses, motion and wheel notches are cleared by the call that reads them.
 * The last reported position is shared: a button or wheel call sets it, and the window queries
 * read it when not asked for a fresh one. Until MouseStartup finds a usable terminal mouse, the
 * state stays as it is and queries give their no-mouse answers.
 */
#include "screen/mouse.h"

#include "platform/timer.h"
#include "platform/term/termdev.h"
#include "screen/keyboard.h"

namespace quav {

namespace {

struct MouseState {
  bool enabled = true;
  bool present = false;
  int buttons = 0;
  int x = 0, y = 0;            // driver position, pixels
  int last_x = 0, last_y = 0;  // last reported position
  uint8_t down = 0;            // bit b: button b is down
  int presses[3] = {};
  int releases[3] = {};
  int motion_x = 0, motion_y = 0;  // mickeys since the last look
  int mickeys_x = 8, mickeys_y = 16;  // per 8 pixels
  int min_x = 0, max_x = (SCREEN_COLS - 1) * 8;
  int min_y = 0, max_y = (SCREEN_ROWS - 1) * 8;
  int shown = -1;  // the driver's pointer counter: shown when 0
  int wheel = 0;                 // notches not yet taken, + toward the user
  int wheel_x = 0, wheel_y = 0;  // where the last one was, pixels
};

MouseState m;
MouseState m_saved;
bool m_has_saved = false;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void Query() { PumpInput(0); }  // ask the "driver": take what the terminal reported

}  // namespace

void SetMouseEnabled(bool flag) { m.enabled = flag; }
bool MousePresent() { return m.present; }

int MouseStartup() {
  bool enabled = m.enabled;
  m = MouseState{};
  // The enabled choice survives the reset, so SetMouseEnabled works before or between startups.
  m.enabled = enabled;
  TermDevice* dev = ActiveTerminal();
  if (!m.enabled || !dev || !dev->MouseAvailable()) return 0;
  m.present = true;
  m.buttons = 3;
  dev->EnableMouse(true);
  ShowMouse();
  return 1;
}

int MouseSetup() {
  if (!m.present) return 0;
  m.mickeys_x = 8;
  m.mickeys_y = 16;
  return 1;
}

void ShowMouse() {
  // The counter stops at 0, while HideMouse can lower it without limit: two hides need two shows.
  if (m.present && m.shown < 0) ++m.shown;
}

void HideMouse() {
  if (m.present) --m.shown;
}

void MouseFeed(const TermEvent& ev) {
  if (!m.present) return;
  int nx = Clamp(ev.col * 8, m.min_x, m.max_x);
  int ny = Clamp(ev.row * 8, m.min_y, m.max_y);
  // Motion is taken from the clamped position, so pushing against a limit adds nothing. At the
  // default ratios one column counts 8 * 8 / 8 = 8 and one row 8 * 16 / 8 = 16.
  m.motion_x += (nx - m.x) * m.mickeys_x / 8;
  m.motion_y += (ny - m.y) * m.mickeys_y / 8;
  m.x = nx;
  m.y = ny;
  if (ev.button > 3) {  // the wheel: notches, no driver button
    if (ev.press) {
      m.wheel += ev.button == 4 ? -1 : 1;
      m.wheel_x = nx;
      m.wheel_y = ny;
    }
    return;
  }
  static const int kFromTerminal[4] = {0, 2, 1, -1};  // terminal order: left, middle, right
  int b = kFromTerminal[ev.button];
  if (ev.press && b >= 0) {
    m.down = static_cast<uint8_t>(m.down | (1 << b));
    ++m.presses[b];
  } else if (ev.release) {
    // A release that names no button (b is -1) releases all buttons held; otherwise just button b,
    // and it counts only if that button was down.
    for (int i = 0; i < 3; ++i) {
      if ((b < 0 || b == i) && (m.down & (1 << i))) {
        m.down = static_cast<uint8_t>(m.down & ~(1 << i));
        ++m.releases[i];
      }
    }
  }
}

int MouseWheelNotches() {
  if (!m.present) return 0;
  const int n = m.wheel;
  m.wheel = 0;
  // Opposite notches can cancel to 0, and then the last position stays unchanged.
  if (n) {
    m.last_x = m.wheel_x;
    m.last_y = m.wheel_y;
  }
  return n;
}

bool MouseWheelPending() { return m.present && m.wheel != 0; }

int MouseButtonDown(int b) {
  if (!m.present || b < 0 || b > 2) return 0;
  Query();
  if (!(m.down & (1 << b))) return 0;
  m.last_x = m.x;
  m.last_y = m.y;
  return 1;
}

int MouseButtonUp(int b) {
  if (!m.present || b < 0 || b > 2) return 0;
  Query();
  return (m.down & (1 << b)) ? 0 : 1;
}

int MousePressCount(int b) {
  if (!m.present || b < 0 || b > 2) return 0;
  Query();
  int n = m.presses[b];
  m.presses[b] = 0;
  return n;
}

int MouseDoubleClick(int b) {
  if (!m.present || b < 0 || b > 2) return 0;
  // Drops the presses counted so far, so that only one arriving during the wait makes the double
  // click.
  MousePressCount(b);
  // Keep reading the terminal while waiting: a second press must be counted.
  uint32_t start = TimerTicks();
  while (TimerTicks() - start < MOUSE_DOUBLE_CLICK_TICKS) PumpInput(10);
  return MousePressCount(b) > 0 ? 1 : 0;
}

int MouseColumnIn(const Window* w, int fresh) {
  if (!m.present) return -1;
  if (fresh) {
    Query();
    m.last_x = m.x;
    m.last_y = m.y;
  }
  // Pixel 80 is cell 10; with the window's left at 5 the result is column 5.
  int cell = m.last_x / 8;
  if (cell < w->left || cell > w->left + w->last_col) return -1;
  return cell - w->left;
}

int MouseRowIn(const Window* w, int fresh) {
  if (!m.present) return -1;
  if (fresh) {
    Query();
    m.last_x = m.x;
    m.last_y = m.y;
  }
  int cell = m.last_y / 8;
  if (cell < w->top || cell > w->top + w->last_row) return -1;
  return cell - w->top;
}

int MouseInWindow(const Window* w, int fresh) {
  if (!m.present) return 0;
  // The column call has already refreshed both coordinates, so the row is read from the same
  // report.
  return MouseColumnIn(w, fresh) != -1 && MouseRowIn(w, 0) != -1 ? 1 : 0;
}

int MouseMoved() {
  if (!m.present) return 0;
  Query();
  bool moved = m.motion_x != 0 || m.motion_y != 0;
  m.motion_x = m.motion_y = 0;
  return moved ? 1 : 0;
}

// Adds no motion, but the next report is measured from the new position.
int MouseMoveTo(const Window* w, int row, int col) {
  if (!m.present) return 0;
  // The terminal's pointer cannot be moved; the driver's idea of it can.
  m.x = Clamp((col + w->left) * 8, m.min_x, m.max_x);
  m.y = Clamp((row + w->top) * 8, m.min_y, m.max_y);
  return 1;
}

int MouseConfine(const Window* w) {
  if (!m.present) return 0;
  if (!w) w = RootWindow();
  if (!w) return 0;
  m.min_x = w->left * 8;
  m.max_x = (w->left + w->last_col) * 8;
  m.min_y = w->top * 8;
  m.max_y = (w->top + w->last_row) * 8;
  m.x = Clamp(m.x, m.min_x, m.max_x);
  m.y = Clamp(m.y, m.min_y, m.max_y);
  return 1;
}

int MouseSaveState() {
  if (!m.present) return 0;
  m_saved = m;
  m_has_saved = true;
  return 1;
}

int MouseRestoreState() {
  if (!m.present || !m_has_saved) return 0;
  // Brings back everything, including counters and limits; each save can be restored once.
  m = m_saved;
  m_has_saved = false;
  if (TermDevice* dev = ActiveTerminal()) dev->EnableMouse(true);
  return 1;
}

}  // namespace quav
