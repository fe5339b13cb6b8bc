// The error window and the message line with the program's error boxes
// behind the report hooks: what a fixture of a screen that shows dialogs,
// errors or messages opens in SetUp and closes in TearDown.
#pragma once

#include "platform/report.h"
#include "ui/errbox.h"
#include "ui/message.h"

namespace quav {

// 1 when both windows were made.
inline int OpenErrorWindows() {
  if (CreateErrorWindow() != 1 || CreateMessageWindow() != 1) return 0;
  SetInternalErrorHook(ShowInternalError);
  SetErrorBoxHook(ShowError);
  SetFatalErrorHook(ShowFatalError);
  return 1;
}

// The hooks taken back and both windows freed.
inline void CloseErrorWindows() {
  SetInternalErrorHook(nullptr);
  SetErrorBoxHook(nullptr);
  SetFatalErrorHook(nullptr);
  DeleteMessageWindows();
  DeleteErrorWindow();
}

}  // namespace quav
