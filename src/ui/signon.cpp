/*
 * Shows two text screens on the root window, the first until a key is pressed and the second for a
 * fixed pause. ShowSignOnScreens falls back to a plain title when ShowSignOnFile cannot open a
 * text.
 */
#include "ui/signon.h"

#include "platform/timer.h"
#include "platform/dosfs.h"
#include "screen/keyboard.h"

namespace quav {

namespace {

void SetAttr(Window* w, uint8_t attr) {
  // Bits 0-3 and 7 go to the foreground, bits 4-6 to the background: 0x9E gives 0x8E on 1.
  SetColors(w, attr & 0x8F, (attr >> 4) & 7);
}

}  // namespace

int ShowSignOnFile(Window* w, const char* path, uint8_t attr) {
  SetAttr(w, attr);
  ClearWindow(w);
  DosFile* f = path ? DosOpen(path, DOS_READ | DOS_TEXT) : nullptr;
  if (!f) return 0;
  char line[82];
  while (DosReadLine(f, line, sizeof line)) {
    // A stored 190 becomes 255 - 190 = 65, 'A'.
    for (char* p = line; *p && *p != '\n'; ++p) *p = static_cast<char>(255 - static_cast<unsigned char>(*p));
    PutString(w, line);
  }
  DosClose(f);
  return 1;
}

void ShowSignOnScreens(const char* first_path, const char* second_path) {
  Window* root = RootWindow();
  if (!root) return;
  uint8_t flags = root->flags;
  root->flags &= static_cast<uint8_t>(~WIN_SCROLL);  // a long text stops at the last row
  if (!ShowSignOnFile(root, first_path, 15)) {
    WindowPrintfAt(root, 12, 31, "%s", "Quaverly Release 2");
  }
  RefreshWindow(root);
  WaitKey();
  if (!ShowSignOnFile(root, second_path, 11)) PutString(root, "Quaverly Release 2");
  SetColors(root, 135, 0);
  WindowPrintfAt(root, 24, 60, "%s", "Please wait...");
  RefreshWindow(root);
  DelayTicks(SIGN_ON_PAUSE_TICKS);
  root->flags = flags;
}

}  // namespace quav
