/*
 * Runs a menu loop on the root window whose pages edit the global config in place. Each page
 * returns to the loop in RunSetupScreen, which redraws the menu. An accepted edit counts in memory
 * at once, but goes to the file only through AskSave. SetupScreenStep applies the colours once the
 * menu is left with choice 6, saved or not.
 */
#include "app/setup_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/config.h"
#include "app/startup.h"
#include "platform/exit_handlers.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/values.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"

namespace quav {

namespace {

constexpr const char* COLOR_NAMES[16] = {"Black",     "Blue",        "Green",       "Cyan",
                                         "Red",       "Magenta",     "Brown",       "Light Grey",
                                         "Dark Grey", "Light Blue",  "Light Green", "Light Cyan",
                                         "Light Red", "Light Magenta", "Yellow",    "White"};

// 19 is half of the 38-character heading, which centres it; the choices below share its left edge.
constexpr int MENU_COL = SCREEN_COLS / 2 - 19;
constexpr int SET_ROW = 6;  // the colour screen's first line; the three colours follow
constexpr int VALUE_COL = 25;
constexpr int SAMPLE_ROWS = 8, SAMPLE_COLS = 60, SAMPLE_TOP = 15, SAMPLE_LEFT = 10;
constexpr int PORT_DIGITS = 3;
// One byte of the buffer is kept for the terminating zero.
constexpr int DIR_CHARS = static_cast<int>(CONFIG_DIR_BYTES) - 1;
constexpr const char* LINUX_NOTE = "(On Linux the built-in interface does not use it; it is kept in QUAVERLY.INI.)";

const int ENTER_ONLY[] = {KEY_ENTER, 0};

Window* Screen() { return RootWindow(); }

void Show() {
  RefreshWindow(Screen());
  RedrawScreen();
}

void Title(const char* text) {
  ClearWindow(Screen());
  WindowPrintfAt(Screen(), 1, 1, "%s", text);
}

// One step round a ring of n values.
uint8_t Step(uint8_t v, int delta, int n) { return static_cast<uint8_t>((v + delta + n) % n); }

// The frame and the set's name use the normal pair. Each reverse sample swaps the pair set before
// it, so the highlighted pair is set afresh rather than built on swapped colours.
void DrawSample(Window* sample, int set) {
  const ColorSet& c = config.screen_colors[set];
  SetColors(sample, c.fg, c.bg);
  ClearWindow(sample);
  BoxWindow(sample, "s", ' ');
  WindowPrintfAt(sample, 0, 2, "%s", ConfigColorSetName(set));
  WindowPrintfAt(sample, 4, 5, "Normal");
  SwapColors(sample);
  WindowPrintfAt(sample, 4, 20, " (Reverse normal) ");
  SetColors(sample, c.hot, c.bg);
  WindowPrintfAt(sample, 2, 5, "Highlighted");
  SwapColors(sample);
  WindowPrintfAt(sample, 2, 20, " (Reverse highlighted) ");
  RefreshWindow(sample);
}

void DrawColorValues(int set) {
  const ColorSet& c = config.screen_colors[set];
  // The table has 16 names, so hot and fg must be 0 to 15. The background is cut to its low three
  // bits: 9 would show as 1, Blue.
  const char* values[4] = {ConfigColorSetName(set), COLOR_NAMES[c.hot], COLOR_NAMES[c.fg], COLOR_NAMES[c.bg & 7]};
  for (int i = 0; i < 4; ++i) {
    MoveCursor(Screen(), SET_ROW + i, VALUE_COL);
    // A shorter name would otherwise leave the tail of a longer one, as when "Light Magenta" gives
    // way to "Yellow".
    ClearToEndOfLine(Screen());
    WindowPrintfAt(Screen(), SET_ROW + i, VALUE_COL, "%s", values[i]);
  }
}

void ColorScreen() {
  Title("<< SCREEN COLORS >>");
  Window* s = Screen();
  WindowPrintfAt(s, 2, 1, "Use <Up> and <Down> cursor keys to move between lines.");
  WindowPrintfAt(s, 3, 1, "Use <+> and <-> to cycle through choices on a line.");
  WindowPrintfAt(s, 4, 1, "Press <Return> when done to return to the Main Menu.");
  WindowPrintfAt(s, 6, 1, "       DISPLAY SECTION:");
  WindowPrintfAt(s, 7, 1, "Highlighted Foreground:");
  WindowPrintfAt(s, 8, 1, "     Normal Foreground:");
  WindowPrintfAt(s, 9, 1, "            Background:");
  // The window may be null; the page then works without a sample, hence the tests below.
  Window* sample = NewWindow(SAMPLE_ROWS, SAMPLE_COLS, SAMPLE_TOP, SAMPLE_LEFT);
  int set = 0;
  int line = 0;  // 0 the set, 1 highlighted, 2 normal, 3 background
  DrawColorValues(set);
  Show();
  // Drawn after the root window so that it lies on top; the loop keeps the same order after each
  // change.
  if (sample) DrawSample(sample, set);
  for (;;) {
    PlaceDisplayCursor(SET_ROW + line, VALUE_COL);
    const int k = WaitKey();
    // Escape does not undo anything: the edits are already in config and both keys keep them.
    if (k == KEY_ENTER || k == KEY_ESCAPE) break;
    if (k == KEY_UP || k == KEY_DOWN) {
      line = (line + (k == KEY_DOWN ? 1 : 3)) % 4;
      continue;
    }
    if (k != '+' && k != '-') {
      Beep();
      continue;
    }
    const int delta = k == '+' ? 1 : -1;
    // Bound again for each key, since case 0 moves to another set.
    ColorSet& c = config.screen_colors[set];
    switch (line) {
      case 0: set = Step(static_cast<uint8_t>(set), delta, CONFIG_COLOR_SETS); break;
      // Step adds n before taking the remainder, so going down from 0 wraps: (0 - 1 + 16) % 16 =
      // 15.
      case 1: c.hot = Step(c.hot, delta, 16); break;
      case 2: c.fg = Step(c.fg, delta, 16); break;
      // Backgrounds have only eight values, matching the mask in DrawColorValues.
      default: c.bg = Step(c.bg, delta, 8); break;
    }
    DrawColorValues(set);
    RefreshWindow(s);
    if (sample) DrawSample(sample, set);
  }
  if (sample) DeleteWindow(sample);
}

// The start of a page for one of the MPU card's settings: the warning
// against changing it (modified_card: what only a modified card does) and
// the note that on Linux the setting is only kept.
Window* MpuSettingPage(const char* title, const char* modified_card) {
  Title(title);
  Window* s = Screen();
  WindowPrintfAt(s, 3, 1, "Do not change this value unless you have a modified");
  WindowPrintfAt(s, 4, 1, "%s", modified_card);
  WindowPrintfAt(s, 18, 1, "%s", LINUX_NOTE);
  return s;
}

void IrqScreen() {
  Window* s = MpuSettingPage("<< MPU IRQ NUMBER >>", "MPU card that generates an interrupt other than IRQ 2!");
  WindowPrintfAt(s, 10, 1, "Press a number from 0 to 7 for a new IRQ,");
  WindowPrintfAt(s, 11, 1, "OR press <Return> to go back to the Main Menu.");
  for (;;) {
    // Printed inside the loop so that an accepted digit shows at once; the page stays open until
    // Return or Escape.
    WindowPrintfAt(s, 13, 1, "Current IRQ number is: %d", config.mpu_irq);
    Show();
    const int k = WaitKey();
    if (k == KEY_ENTER || k == KEY_ESCAPE) return;
    if (k >= '0' && k <= '7') {
      config.mpu_irq = static_cast<uint8_t>(k - '0');
    } else {
      Beep();
    }
  }
}

void PortScreen() {
  Window* s = MpuSettingPage("<< BASE PORT ADDRESS >>", "MPU card that uses a base port address other than 330h!");
  WindowPrintfAt(s, 6, 1, "Enter a new base address (in hexadecimal):");
  WindowPrintfAt(s, 8, 1, ">");
  for (;;) {
    char text[PORT_DIGITS + 1];
    // Twelve bits are at most three hex digits, which fit the buffer with its zero: 0x330 becomes
    // "330".
    std::snprintf(text, sizeof text, "%x", config.mpu_port & 0xFFF);
    Show();
    // A result of 0 leaves the port as it was.
    if (EditText(s, text, 8, 2, PORT_DIGITS, PORT_DIGITS, false, ENTER_ONLY) == 0) return;
    const unsigned long port = std::strtoul(text, nullptr, 16);
    // strtoul also gives 0 for text with no hex digits. Either way the old port is kept, and the
    // next pass fills the field from it again.
    if (port != 0) {
      config.mpu_port = static_cast<uint16_t>(port);
      return;
    }
    Beep();
  }
}

void DirectoryScreen() {
  Title("<< DEFAULT DRIVE/DIRECTORY >>");
  Window* s = Screen();
  WindowPrintfAt(s, 3, 1, "This is where Quaverly looks for work files when it");
  WindowPrintfAt(s, 4, 1, "first starts up.  Example: '/home/me/songs'.");
  WindowPrintfAt(s, 5, 1, "Leave blank to have Quaverly use default drive/directory");
  WindowPrintfAt(s, 8, 1, ">");
  Show();
  char text[CONFIG_DIR_BYTES];
  std::memcpy(text, config.default_dir, sizeof text);
  // Ends the text even if the stored array is full to its last byte.
  text[DIR_CHARS] = '\0';
  // The edit works on a copy, so leaving here keeps the old directory.
  if (EditText(s, text, 8, 2, 0, DIR_CHARS, false, ENTER_ONLY) == 0) return;
  TrimSpaces(text);
  // A blank entry is stored as such, which is how the user goes back to the default directory.
  std::memcpy(config.default_dir, text, sizeof text);
}

void AskSave() {
  WindowPrintfAt(Screen(), 20, 20, "Sure you want to save changes (y/n)? ");
  Show();
  const int k = WaitKey();
  // Any other key counts as no, but the edits stay in config and still apply to this run.
  if (k == 'y' || k == 'Y') SaveConfig();
}

void DrawMainMenu() {
  Window* s = Screen();
  ClearWindow(s);
  BoxWindow(s, "d", ' ');
  WindowPrintfAt(s, 1, MENU_COL, "Quaverly Release 2 Configuration Setup");
  WindowPrintfAt(s, 5, MENU_COL, "(1) Screen Colors");
  WindowPrintfAt(s, 6, MENU_COL, "(2) Default Drive/Directory");
  WindowPrintfAt(s, 7, MENU_COL, "(3) MPU IRQ Number");
  WindowPrintfAt(s, 8, MENU_COL, "(4) MPU Base Port Address");
  WindowPrintfAt(s, 10, MENU_COL, "(5) Save changed settings as new defaults");
  WindowPrintfAt(s, 11, MENU_COL, "(6) Start Quaverly using changed settings");
  WindowPrintfAt(s, 13, MENU_COL, "(7) Quit without saving or using changes");
  WindowPrintfAt(s, 16, MENU_COL, "Press the number of your choice: ");
  Show();
}

}  // namespace

void RunSetupScreen() {
  HideMouse();
  PushHelpTopic("SETUP");
  Window* s = Screen();
  // Taken before SetColors overwrites them, to be put back when the menu ends.
  const uint8_t saved_fg = s->fg, saved_bg = s->bg;
  SetColors(s, 15, 0);
  ClearWindow(s);
  ShowCursor();
  for (bool done = false; !done;) {
    DrawMainMenu();
    switch (WaitKey()) {
      case '1': ColorScreen(); break;
      case '2': DirectoryScreen(); break;
      case '3': IrqScreen(); break;
      case '4': PortScreen(); break;
      case '5': AskSave(); break;
      case '6': done = true; break;
      // ProgramExit does not return, so this case cannot run on into the beep.
      case '7': ProgramExit(0);
      default: Beep(); break;
    }
  }
  // The colours go back before the clear, so that the emptied window takes them and not the
  // menu's. The help topic, cursor and mouse are then put back in turn.
  SetColors(s, saved_fg, saved_bg);
  ClearWindow(s);
  HideCursor();
  PopHelpTopic();
  ShowMouse();
}

void SetupScreenStep(StartupContext& ctx) {
  // Without the option the colours are not applied again either.
  if (!ctx.options.setup_screen) return;
  RunSetupScreen();
  ApplyConfigColors();
}

}  // namespace quav
