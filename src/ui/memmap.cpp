/*
 * Asks for confirmation and a password, then fills the root window with the heap listing, which
 * WriteHeapMap hands over line by line through PutMapLine.
 */
#include "ui/memmap.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "ui/dialog.h"
#include "ui/message.h"

namespace quav {
namespace {

// Also sizes the typed buffer, which has one more byte for the closing zero.
constexpr int PASSWORD_CHARS = 7;

void PutMapLine(const char* line) {
  Window* root = RootWindow();
  PutString(root, line);
  PutString(root, "\n");
}

}  // namespace

void ShowMemoryMap() {
  chkheap();
  // Cancel answers -1, so comparing with 1 stops on both No and Cancel.
  if (AskYesNo("See memory map?", 0) != 1) return;
  char typed[PASSWORD_CHARS + 1] = {};
  if (PromptSecret(typed, "Password:", PASSWORD_CHARS) != DIALOG_OKAY) return;
  const std::optional<std::string> setting = EnvGet("QUAV_DIAG_PASSWORD");
  if (!setting || setting->empty() || std::strcmp(typed, setting->c_str()) != 0) return;

  Window* root = RootWindow();
  if (!root) return;
  SetColors(root, 7, 0);
  ClearWindow(root);
  PutString(root, "Memory Control Block Map\n");
  WriteHeapMap(PutMapLine);
  PutString(root, "\nEnd. Press a key to continue....");
  RefreshWindow(root);
  WaitKey();
  // Brings back the windows that the map overwrote.
  RedrawScreen();
}

}  // namespace quav
