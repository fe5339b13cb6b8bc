/*
 * Edits the switch selectors in a dialog and writes them to the box when it closes. The choices
 * work on the copy in shown; TakeShown moves it into switch_selectors, which Activate and the save
 * hook read.
 */
#include "ui/switchbox_dialog.h"

#include <cstring>

#include "platform/switchbox.h"
#include "ui/dialog.h"
#include "ui/message.h"

namespace quav {
namespace {

SwitchBoxSaveHook save_hook = nullptr;

// The selectors as the dialog edits them (one int16_t per choice).
int16_t shown[SWITCH_PORTS];

void TakeShown() {
  for (int i = 0; i < SWITCH_PORTS; ++i) switch_selectors[i] = static_cast<uint8_t>(shown[i] & 3);
}

// Writes the current selectors; a refused byte is said on the message line.
void Activate() {
  if (!WriteSwitchBox()) ShowMessage("Switch box not set: %s", SwitchBoxError().c_str());
}

// The choices are taken over first, for both buttons act on switch_selectors and not on shown.
int OnButton(int button, int) {
  TakeShown();
  if (button == 'A') {
    Activate();
  } else if (button == 'S') {
    if (save_hook) save_hook(switch_selectors);
  }
  return DIALOG_CONTINUE;
}

#define INPUT_CHOICE(n) n "'s Input\0" "1\0" "2\0" "3\0" "4\0"
Button buttons[] = {
    {"Activate", 0, 9, 18, BUTTON_SINGLE, nullptr, 0, 0},
    {"Save", 0, 9, 32, BUTTON_SINGLE, nullptr, 0, 0},
};
const DialogItem ITEMS[] = {
    OptionsItem(2, 4, INPUT_CHOICE("1")),
    OptionsItem(2, 17, INPUT_CHOICE("2")),
    OptionsItem(2, 30, INPUT_CHOICE("3")),
    OptionsItem(2, 43, INPUT_CHOICE("4")),
    ButtonsItem(9, 18, buttons, 2),
};
#undef INPUT_CHOICE
const Dialog DIALOG{"Switch Controller Ports", 17, 58, 5, ITEMS};

}  // namespace

void SetSwitchBoxSaveHook(SwitchBoxSaveHook hook) { save_hook = hook; }

void SwitchBoxCommand() {
  uint8_t before[SWITCH_PORTS];
  // Kept because the buttons change switch_selectors while the dialog is still open, and Cancel
  // must undo that.
  std::memcpy(before, switch_selectors, sizeof before);
  for (int i = 0; i < SWITCH_PORTS; ++i) shown[i] = switch_selectors[i];
  if (RunDialogWithButtons(DIALOG, OnButton, {&shown[0], &shown[1], &shown[2], &shown[3]}) == DIALOG_OKAY) {
    TakeShown();
  } else {
    std::memcpy(switch_selectors, before, sizeof before);
  }
  // Needed after Cancel too: the Activate button may have sent the box selectors that have just
  // been put back.
  Activate();
}

}  // namespace quav
