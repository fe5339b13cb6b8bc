/*
 * Provides the message line, a please-wait box, a modal three-button question and a small mailbox
 * for notices from other threads. PostNotice only stores text in a slot; ShowPostedNotices later
 * takes the oldest one out and passes it to ShowMessage, so drawing stays with the foreground. The
 * message and wait windows are kept in static pointers until DeleteMessageWindows, while AskYesNo
 * builds and frees its own box on each call.
 */
#include "ui/message.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "ui/button.h"
#include "ui/colors.h"

namespace quav {

// The entries must stay in the order of CommonTextIndex, which is used to index them.
const char* const common_text[COMMON_TEXT_COUNT] = {
    "F1 Help   Alt+letter or a click on the top row: menus",
    "Cancel",
    "No",
    "",
    "Okay",
    "Not enough memory",
    "Out of window memory",
    "Yes",
};

namespace {

constexpr const char* WAIT_TEXT = " please wait ";
constexpr int WAIT_ROW = 10;

Window* message_window = nullptr;
Window* wait_window = nullptr;

Window* MakeWaitWindow() {
  const int width = static_cast<int>(std::strlen(WAIT_TEXT)) + 4;
  Window* w = NewWindow(3, width, WAIT_ROW, SCREEN_COLS / 2 - width / 2 - 1);
  if (!w) return nullptr;
  w->flags |= WIN_KEEP_CURSOR;
  ClearWindow(w);
  BoxWindow(w, "s", ' ');
  SetColors(w, 128, 7);
  WindowPrintfAt(w, 1, 2, "%s", WAIT_TEXT);
  // Set last, once the box is filled; this flag keeps the box out of a full redraw, while
  // ShowPleaseWait refreshes it directly.
  w->flags |= WIN_HIDDEN;
  return w;
}

// The letter an answer stands for.
char AnswerLetter(int answer) { return answer == 1 ? 'Y' : answer == 0 ? 'N' : 'C'; }

}  // namespace

int CreateMessageWindow() {
  if (message_window) return 1;
  message_window = NewWindow(1, SCREEN_COLS, SCREEN_ROWS - 1, 0);
  if (!message_window) return 0;
  message_window->flags = static_cast<uint8_t>((message_window->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR);
  SetColors(message_window, 7, 0);
  ClearWindow(message_window);
  return 1;
}

Window* MessageWindow() { return message_window; }

void DeleteMessageWindows() {
  if (message_window) DeleteWindow(message_window);
  if (wait_window) DeleteWindow(wait_window);
  message_window = wait_window = nullptr;
}

void ShowMessage(const char* format, ...) {
  Window* w = message_window;
  if (!w) return;
  // Longer output is cut by vsnprintf to fit this buffer.
  char text[SCREEN_COLS * 2 + 1];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  const char* shown = text;
  if (text[0] == '\a') {
    Beep();
    SetColors(w, 143, 0);
    ++shown;
  } else {
    SetColors(w, 7, 0);
    if (text[0] == 0) shown = common_text[TXT_STANDING];
  }
  MoveCursor(w, 0, 0);
  PutRawString(w, shown);  // stops at the end of the row
  SetColors(w, 7, 0);
  // A text that fills the row leaves the cursor beyond the last column, where there is nothing
  // left to clear.
  if (w->cur_col <= w->last_col) ClearToEndOfLine(w);
  RefreshWindow(w);
}

// Passing the text through "%s" keeps any percent signs in it literal.
void ShowMessageText(const char* text) { ShowMessage("%s", text ? text : ""); }

namespace {

// Single slots, each claimed with an atomic state: 0 free, 1 being written,
// 2 full, 3 being read. Writers never wait.
constexpr int NOTICE_SLOTS = 4;
// The state also guards the matching entry of notice_order; only the thread that claimed the slot
// may write either.
struct NoticeSlot {
  std::atomic<int> state{0};
  char text[SCREEN_COLS + 1];
};
NoticeSlot notices[NOTICE_SLOTS];
std::atomic<unsigned> notice_sequence{0};
unsigned notice_order[NOTICE_SLOTS];

}  // namespace

void PostNotice(const char* text) {
  for (NoticeSlot& slot : notices) {
    int expected = 0;
    // The exchange from 0 to 1 succeeds for one thread only; a poster that loses moves on to the
    // next slot instead of waiting.
    if (!slot.state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    std::snprintf(slot.text, sizeof slot.text, "%s", text ? text : "");
    notice_order[&slot - notices] = notice_sequence.fetch_add(1, std::memory_order_relaxed);
    // The release store comes after the text and its order number are written, so a reader that
    // sees 2 with acquire also sees both.
    slot.state.store(2, std::memory_order_release);
    return;
  }
}

void ShowPostedNotices() {
  NoticeSlot* oldest = nullptr;
  for (NoticeSlot& slot : notices) {
    if (slot.state.load(std::memory_order_acquire) != 2) continue;
    // The signed difference keeps the order right when the counter wraps: 0xFFFFFFFF minus 0 is
    // -1, so the notice numbered just before the wrap counts as older.
    if (!oldest || static_cast<int>(notice_order[&slot - notices] - notice_order[oldest - notices]) < 0) {
      oldest = &slot;
    }
  }
  if (!oldest) return;
  int expected = 2;
  if (!oldest->state.compare_exchange_strong(expected, 3, std::memory_order_acquire)) return;
  // The text is copied out so that the slot is free again before the slower drawing starts.
  char text[sizeof oldest->text];
  std::memcpy(text, oldest->text, sizeof text);
  oldest->state.store(0, std::memory_order_release);
  ShowMessage("%s", text);
}

void ShowPleaseWait() {
  if (!wait_window) wait_window = MakeWaitWindow();
  if (!wait_window) return;
  HideCursor();
  RefreshWindow(wait_window);
  ShowCursor();
}

int AskYesNo(const char* question, int deflt) {
  const int qlen = static_cast<int>(std::strlen(question));
  // A 15-character question uses the minimum of 27, giving a width of 33, a centre of 16 and
  // buttons at columns 3, 12 and 20.
  const int width = (qlen > 27 ? qlen : 27) + 6;
  const int c = width / 2;
  Button buttons[3] = {
      {common_text[TXT_YES], 0, 3, static_cast<uint8_t>(c - 13), BUTTON_SINGLE, nullptr, 0, 0},
      {common_text[TXT_NO], 0, 3, static_cast<uint8_t>(c - 4), BUTTON_SINGLE, nullptr, 0, 0},
      {common_text[TXT_CANCEL], 0, 3, static_cast<uint8_t>(c + 4), BUTTON_SINGLE, nullptr, 0, 0},
  };
  // Any default other than 1 or 0 selects Cancel, in agreement with AnswerLetter.
  const int default_index = deflt == 1 ? 0 : deflt == 0 ? 1 : 2;
  buttons[default_index].frame = BUTTON_DOUBLE;

  Window* w = NewWindow(7, width, 7, SCREEN_COLS / 2 - width / 2 - 1);
  if (!w) {
    InternalError("message", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return -1;
  }
  const ColorSet& colors = screen_colors[COLORS_DIALOG];
  SetColors(w, colors.fg, colors.bg);
  if (!CreateButtons(w, buttons, 3, colors.hot, colors.fg)) {
    DeleteWindow(w);
    RedrawScreen();
    InternalError("message", __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return -1;
  }
  ClearWindow(w);
  w->flags |= WIN_KEEP_CURSOR;
  BoxWindow(w, "d", ' ');
  WindowPrintfAt(w, 1, 2, "%s", question);
  HideCursor();
  RefreshWindow(w);
  // Keys and left presses are the only input asked for while the box is up; the matching pop below
  // restores the caller's mask.
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);

  int answer = 0;
  for (;;) {
    const int input = WaitInput();
    int letter;
    if (input == INPUT_MOUSE) {
      letter = ButtonClick(buttons, 3);
    } else {
      if (input == KEY_ENTER || input == ' ') {
        letter = AnswerLetter(deflt);
      } else if (input == KEY_ESCAPE) {
        letter = 'C';
      } else {
        letter = input;
      }
      ButtonKey(letter, buttons, 3);
    }
    // Drops results that are not a character, which also keeps the argument of toupper within its
    // valid range.
    if (letter <= 0 || letter > 255) continue;
    letter = std::toupper(letter);
    if (letter == 'C') {
      answer = -1;
    } else if (letter == 'Y') {
      answer = 1;
    } else if (letter == 'N') {
      answer = 0;
    } else {
      // Any other character leaves the question open and waits again.
      continue;
    }
    break;
  }

  PopInputMask();
  DeleteButtons(buttons, 3);
  DeleteWindow(w);
  ShowCursor();
  RedrawScreen();
  return answer;
}

}  // namespace quav
