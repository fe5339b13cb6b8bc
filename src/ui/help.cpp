/*
 * Shows help page by page and moves from topic to topic until the user quits. ShowHelp loads and
 * checks the whole file, then hands each looked-up name to ShowTopic, or to ShowUnknown when the
 * index lacks it; a result of Next::Topic means the picker has written the name to look up next.
 * The file bytes, the picker's choices and the window are shared state at file level, so
 * CreateHelpWindow must succeed before ShowHelp does anything. The bytes stay loaded until the
 * loop ends, because the lookup and the page drawing read them in place.
 */
#include "ui/help.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dosfs.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/helpfile.h"
#include "ui/listwin.h"
#include "ui/message.h"

namespace quav {

namespace {

constexpr const char* MODULE = "help";
constexpr const char* HELP_FILE_NAME = "QUAVERLY.HLP";
constexpr const char* HELP_USING_HELP = "HELP USING HELP!";
constexpr const char* PROMPT_CONTINUE = "Press a key to continue, or <Escape> to quit help";
constexpr const char* PROMPT_RELATED = "Press a key to see related topics, or <Escape> to quit";
// A help file larger than this is not a help file.
constexpr uint32_t HELP_FILE_LIMIT = 16u << 20;
constexpr int PICKER_COLS = 36;
constexpr int PICKER_LIST_COLS = 32;
constexpr int POLL_MS = 10;

Window* help_window = nullptr;
HelpFileFinder finder = nullptr;
bool running = false;

// The file's bytes while help shows.
std::vector<uint8_t> file;
// The picker's choices (read by its row drawer).
std::vector<std::string> choices;

enum class Next { Quit, Topic };

// Reads the whole file; 0 when it cannot be opened or read.
int ReadHelpFile(const std::string& path) {
  file.clear();
  DosFile* f = DosOpen(path.c_str(), DOS_READ);
  if (!f) return 0;
  uint8_t chunk[8192];
  int32_t n;
  while ((n = DosRead(f, chunk, sizeof chunk)) > 0 && file.size() <= HELP_FILE_LIMIT) {
    file.insert(file.end(), chunk, chunk + n);
  }
  DosClose(f);
  // The loop has to end with n at 0: a negative result, or a positive one left over when the size
  // limit stops the reading, counts as failure.
  return n == 0 ? 1 : 0;
}

void TextColour(bool highlight) {
  const ColorSet& c = screen_colors[COLORS_HELP];
  SetColors(help_window, highlight ? c.hot : c.fg, c.bg);
}

// The frame, the title and the prompt; waits for one input. false: Escape.
bool Prompt(const std::string& title, bool continued, const char* prompt) {
  Window* w = help_window;
  // Kept because the frame is drawn in the normal colour; a highlighted passage that runs across a
  // page break then goes on highlighted on the next page.
  const uint8_t fg = w->fg;
  TextColour(false);
  BoxWindow(w, "d", ' ');
  SwapColors(w);
  WindowPrintfAt(w, 0, 2, " %s%s ", title.c_str(), continued ? " (Continued)" : "");
  const int len = static_cast<int>(std::strlen(prompt));
  // Centred with a blank on either side: PROMPT_CONTINUE has 49 characters, so its leading blank
  // lands in column 35 - 24 - 1 = 10.
  WindowPrintfAt(w, HELP_ROWS - 1, HELP_COLS / 2 - len / 2 - 1, " %s ", prompt);
  SwapColors(w);
  SetColors(w, fg, w->bg);
  // The caller's mask comes back only after button 1 is up, so the click that answers this prompt
  // is over before the next wait begins.
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN);
  RefreshWindow(w);
  const int input = WaitInput();
  while (MouseButtonDown(1)) PumpInput(POLL_MS);
  PopInputMask();
  return input != KEY_ESCAPE;
}

void DrawChoices(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    const int i = first + r;
    // The list window can have more rows than there are choices: with one choice and first at 0,
    // row 1 gives i = 1 and drawing stops.
    if (i < 0 || i >= static_cast<int>(choices.size())) break;
    if (i == current) SwapColors(w);
    MoveCursor(w, r, 0);
    WindowPrintf(w, "%-*.*s", PICKER_LIST_COLS, PICKER_LIST_COLS, choices[static_cast<size_t>(i)].c_str());
    if (i == current) SwapColors(w);
  }
}

// The related-topic picker over `names` and "HELP USING HELP!"; Topic with
// *picked, or Quit.
Next PickRelated(std::vector<std::string> names, std::string* picked) {
  // Filled before CreateList, since DrawChoices gets no pointer to its data and reads this vector.
  choices = std::move(names);
  choices.emplace_back(HELP_USING_HELP);
  // A single choice still gets four list rows, which makes the window 4 + 5 = 9 rows high.
  const int shown = std::max(static_cast<int>(choices.size()), 4);
  const ColorSet& c = screen_colors[COLORS_HELP];
  Window* w = NewWindow(shown + 5, PICKER_COLS, 1, 35);
  ListWindow list{};
  list.cols = PICKER_LIST_COLS;
  list.rows = static_cast<uint8_t>(shown);
  list.draw_rows = DrawChoices;
  bool made = w != nullptr;
  if (made) {
    w->flags = static_cast<uint8_t>((w->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
    SetColors(w, c.fg, c.bg);
    ClearWindow(w);
    WindowPrintfAt(w, 1, 1, "Pick a related topic:");
    BoxWindow(w, "d", ' ');
    made = CreateList(&list, w, 3, 2, c.fg, c.bg, 0, static_cast<int>(choices.size())) != 0;
  }
  // The window may exist even though the list failed, so it is freed here too; Quit then ends help
  // as a whole.
  if (!made) {
    if (w) DeleteWindow(w);
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return Next::Quit;
  }
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  RefreshWindow(w);
  Next next = Next::Quit;
  for (;;) {
    const int input = WaitInput();
    // The list sees each input first; Enter and Escape are acted on here only when it returns 0
    // for them.
    const int taken = ListKey(&list, input);
    if (taken == LIST_CHOSEN || (!taken && input == KEY_ENTER)) {
      *picked = choices[static_cast<size_t>(list.current)];
      next = Next::Topic;
      break;
    }
    if (!taken && input == KEY_ESCAPE) break;
  }
  PopInputMask();
  DeleteList(&list);
  DeleteWindow(w);
  return next;
}

// Shows the text of one topic page by page; Topic with *next when the user
// picked a related topic.
Next ShowTopic(const std::string& title, const HelpText& text, std::string* next) {
  Window* w = help_window;
  TextColour(false);
  ClearWindow(w);
  MoveCursor(w, 1, 1);
  bool highlight = false;
  bool continued = false;
  // CheckHelpFile has already made sure that offset plus length stays inside the file, so
  // file[pos] needs no bounds check below.
  const uint32_t end = text.offset + text.length;
  for (uint32_t pos = text.offset; pos < end; ++pos) {
    const char ch = static_cast<char>(file[pos]);
    if (ch == '\n') {
      // Scrolling is off in this window, so surplus lines all land on the last row; a long text
      // needs '\f' between its pages.
      MoveCursor(w, std::min<int>(w->cur_row + 1, w->last_row), 1);
    } else if (ch == '\f') {
      if (!Prompt(title, continued, PROMPT_CONTINUE)) return Next::Quit;
      continued = true;
      ClearWindow(w);
      MoveCursor(w, 1, 1);
    } else if (ch == '|') {
      highlight = !highlight;
      TextColour(highlight);
    } else if (ch == '~') {
      if (highlight) TextColour(false);
      if (!Prompt(title, continued, PROMPT_RELATED)) return Next::Quit;
      // The text ends at the first '~'; pos + 1 steps over it, so parsing starts at the first
      // related name.
      return PickRelated(ReadRelatedTopics(file.data(), pos + 1, end), next);
    } else {
      PutChar(w, ch);
    }
  }
  // Without a '~' there is no picker to go to, so help ends here whatever the input was.
  Prompt(title, continued, PROMPT_CONTINUE);
  return Next::Quit;
}

// Passing no names leaves HELP USING HELP! as the picker's single choice.
Next ShowUnknown(const std::string& title, std::string* next) {
  Window* w = help_window;
  TextColour(false);
  ClearWindow(w);
  WindowPrintfAt(w, 2, 2, "Sorry, no help is available on that topic.");
  Prompt(title, false, PROMPT_CONTINUE);
  return PickRelated({}, next);
}

}  // namespace

void SetHelpFileFinder(HelpFileFinder f) { finder = f; }
HelpFileFinder InstalledHelpFileFinder() { return finder; }

int CreateHelpWindow() {
  if (help_window) return 1;
  help_window = NewWindow(HELP_ROWS, HELP_COLS, 0, SCREEN_COLS / 2 - HELP_COLS / 2);
  if (!help_window) return 0;
  help_window->flags = static_cast<uint8_t>((help_window->flags & ~WIN_SCROLL) | WIN_KEEP_CURSOR | WIN_HIDDEN);
  TextColour(false);
  ClearWindow(help_window);
  return 1;
}

Window* HelpWindow() { return help_window; }

void DeleteHelpWindow() {
  if (help_window) DeleteWindow(help_window);
  help_window = nullptr;
  running = false;
}

bool HelpRunning() { return running; }

void ShowHelp() {
  // The guard also protects the file buffer: a nested call would reload it while ShowTopic is
  // still reading from it.
  if (running || !help_window) return;
  std::string path;
  if (!finder || !finder(HELP_FILE_NAME, &path) || !ReadHelpFile(path)) {
    ReportCritError("");
    ShowError("Cannot access help file", "");
    return;
  }
  // Must come before any lookup, because FindHelpTopic and ShowTopic follow the stored offsets
  // without checking them again.
  if (!CheckHelpFile(file.data(), file.size())) {
    file.clear();
    ShowError("The help file is damaged", "");
    return;
  }
  running = true;
  PushCursorPosition();
  HideCursor();
  help_window->flags &= static_cast<uint8_t>(~WIN_HIDDEN);
  RaiseWindow(help_window);  // a redraw while it waits keeps it over what is open
  TextColour(false);
  ClearWindow(help_window);

  std::string topic = CurrentHelpTopic();
  for (;;) {
    // A separate copy, so the title stays intact while the picker overwrites topic with the next
    // name.
    const std::string name = HelpLookupName(topic.c_str());
    HelpText text;
    const Next n = FindHelpTopic(file.data(), file.size(), name.c_str(), &text)
                       ? ShowTopic(name, text, &topic)
                       : ShowUnknown(name, &topic);
    if (n == Next::Quit) break;
  }

  running = false;
  file.clear();
  file.shrink_to_fit();
  // Hidden before the redraw, so that RedrawScreen paints what lay under the help window.
  help_window->flags |= WIN_HIDDEN;
  RedrawScreen();
  PopCursorPosition();
  ShowCursor();
}

}  // namespace quav
