/*
 * Draws push buttons in subwindows of their own and turns a click or a key into the button that
 * was meant. CreateButtons must run first, since it makes the windows and stores the colours that
 * DrawButton uses. ButtonClick tracks a held press and returns a code, while ButtonKey flashes the
 * button that matches a key.
 */
#include "ui/button.h"

#include <cctype>
#include <cstring>

#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace quav {
namespace {

constexpr uint32_t FLASH_TICKS = 2;
constexpr int POLL_MS = 10;

// A framed button has a border and a blank on each side of its text, so "Okay" takes 8 columns.
int Width(const Button& b) {
  const int len = static_cast<int>(std::strlen(b.text));
  return b.frame ? len + 4 : len;
}

}  // namespace

int ButtonCode(const Button& b) {
  if (b.hot < 0) return b.hot;
  if (static_cast<size_t>(b.hot) >= std::strlen(b.text)) return 0;
  return static_cast<uint8_t>(b.text[b.hot]);
}

int CreateButtons(Window* owner, Button* buttons, int count, uint8_t hot_fg, uint8_t fg) {
  for (int i = 0; i < count; ++i) {
    Button& b = buttons[i];
    b.window = NewSubWindow(owner, b.frame ? 3 : 1, Width(b), b.row, b.col);
    if (!b.window) {
      // Only the buttons before i have windows of their own to give back.
      DeleteButtons(buttons, i);
      return 0;
    }
    b.window->flags = static_cast<uint8_t>((b.window->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
    b.hot_fg = hot_fg;
    b.fg = fg;
    DrawButton(&b, false);
  }
  return 1;
}

void DeleteButtons(Button* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (buttons[i].window) DeleteWindow(buttons[i].window);
    buttons[i].window = nullptr;
  }
}

void DrawButton(Button* b, bool pressed) {
  Window* w = b->window;
  if (!w) return;
  const uint8_t bg = w->bg;  // the window keeps its normal background between draws
  if (pressed) {
    SetColors(w, bg, b->fg);
  } else {
    SetColors(w, b->fg, bg);
  }
  ClearWindow(w);
  const int row = b->frame ? 1 : 0;
  const int col = b->frame ? 2 : 0;
  MoveCursor(w, row, col);
  PutRawString(w, b->text);
  if (b->hot >= 0 && static_cast<size_t>(b->hot) < std::strlen(b->text)) {
    const int c = col + b->hot;
    if (pressed) {
      SetAreaColors(w, row, c, row, c, b->fg, bg);
    } else {
      SetAreaColors(w, row, c, row, c, b->hot_fg, bg);
    }
  }
  if (b->frame == BUTTON_SINGLE) BoxWindow(w, "s", ' ');
  if (b->frame == BUTTON_DOUBLE) BoxWindow(w, "d", ' ');
  // Undoes the swap of a pressed draw. Otherwise the next draw would take the text colour for the
  // background.
  SetColors(w, b->fg, bg);
}

int ButtonClick(Button* buttons, int count) {
  Button* b = nullptr;
  for (int i = 0; i < count && !b; ++i) {
    if (buttons[i].window && MouseInWindow(buttons[i].window, 0)) b = &buttons[i];
  }
  if (!b) return 0;
  bool over = true;
  DrawButton(b, true);
  RefreshWindow(b->window);
  while (MouseButtonDown(0)) {
    const bool now_over = MouseInWindow(b->window, 1) != 0;
    // Redraws only when the pointer crosses the button's edge, not at each poll.
    if (now_over != over) {
      over = now_over;
      DrawButton(b, over);
      RefreshWindow(b->window);
    }
    PumpInput(POLL_MS);
  }
  // Where the pointer is at release decides, and it may have moved since the last poll.
  over = MouseInWindow(b->window, 1) != 0;
  DrawButton(b, false);
  RefreshWindow(b->window);
  return over ? ButtonCode(*b) : 0;
}

int ButtonKey(int key, Button* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    Button& b = buttons[i];
    const int code = ButtonCode(b);
    // Negative codes must match exactly. Letters are limited to 1 to 255 because toupper is not
    // defined for larger key codes.
    const bool match = b.hot < 0 ? code == key
                                 : key > 0 && key < 256 && std::toupper(key) == std::toupper(code);
    if (!match || !b.window) continue;
    DrawButton(&b, true);
    RefreshWindow(b.window);
    DelayTicks(FLASH_TICKS);
    DrawButton(&b, false);
    RefreshWindow(b.window);
    return 1;
  }
  return 0;
}

}  // namespace quav
