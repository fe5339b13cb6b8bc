// message: the message line, the "please wait" box, the Yes/No/Cancel
// question and the common texts every module uses.
//
// The message line is the last screen row; the please-wait box is made on
// first use and kept; a question box lives only while it is asked. The
// ERROR box is in errbox.h. Foreground only.
#pragma once

#include "screen/window.h"

namespace quav {

enum CommonTextIndex : int {
  TXT_STANDING = 0,  // what an empty message line shows
  TXT_CANCEL = 1,
  TXT_NO = 2,
  TXT_EMPTY = 3,
  TXT_OKAY = 4,
  TXT_NOT_ENOUGH_MEMORY = 5,
  TXT_OUT_OF_WINDOW_MEMORY = 6,
  TXT_YES = 7,
  COMMON_TEXT_COUNT = 8
};

extern const char* const common_text[COMMON_TEXT_COUNT];

// Start-up: the one-row message window on the last row; 1 / 0.
int CreateMessageWindow();
// The message window, or null before CreateMessageWindow.
Window* MessageWindow();
// Shutdown and tests: frees the windows made here.
void DeleteMessageWindows();

// printf-style text on the message line (one row). A text that begins with
// the bell character sounds the beep and is shown blinking bright white
// without it; an empty text shows the standing line. Nothing happens before
// the window exists.
void ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a ready-made text (no formatting).
void ShowMessageText(const char* text);

// A notice from any thread (the MIDI endpoints' hook): kept in a small
// mailbox without blocking, shown by ShowPostedNotices. When the mailbox is
// full or busy the notice is dropped (an endpoint repeats a lasting fault).
void PostNotice(const char* text);
// Periodic job step, foreground: the oldest waiting notice on the message
// line, one per pass.
void ShowPostedNotices();

// Shows the please-wait box at once; it stays on the display until the next
// RedrawScreen, which leaves it out.
void ShowPleaseWait();

// The question box: 1 Yes, 0 No, -1 Cancel (also when the box cannot be
// made). deflt: 1, 0 or -1, the answer of Enter and Space.
int AskYesNo(const char* question, int deflt);

}  // namespace quav
