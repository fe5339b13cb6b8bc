#include "ui/filedir.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "song/heapmem.h"
#include "ui/button.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/listwin.h"
#include "ui/message.h"

namespace quav {
namespace {

constexpr const char* MODULE = "filedir";

constexpr int WINDOW_ROWS = 18;
constexpr int WINDOW_COLS = 70;
constexpr int LIST_ROWS = 12;
constexpr int LIST_COLS = 39;
constexpr int LIST_ROW = 4;
constexpr int LIST_COL = 2;
constexpr int HEADER_ROW = 1;
constexpr int HEADER_COL = 2;
constexpr int HEADER_WIDTH = 64;
constexpr int NAME_COLUMNS = 14;

// The list is two blocks: fixed-size entries, and the names they point
// into, each name stored once with its terminator. A name takes only its
// own length, so a folder of thousands of songs fits in one block each.
struct StoredEntry {
  uint16_t time;
  uint16_t date;
  uint32_t size;
  uint32_t name_at;  // offset of the name in the names block's bytes
  uint8_t kind;
};

struct BlockHeader {
  uint32_t used;      // entries, or name bytes
  uint32_t capacity;  // the same units
};

Handle list_handle = -1;   // BlockHeader + StoredEntry[capacity]
Handle names_handle = -1;  // BlockHeader + char[capacity]

BlockHeader* HeaderOf(Handle h) { return static_cast<BlockHeader*>(HandlePtr(h)); }
BlockHeader* Header() { return HeaderOf(list_handle); }
StoredEntry* Entries() { return reinterpret_cast<StoredEntry*>(Header() + 1); }
char* NameBytes() { return reinterpret_cast<char*>(HeaderOf(names_handle) + 1); }

constexpr uint32_t LARGEST_BLOCK = MAX_BLOCK_PARAGRAPHS * 16;

// Makes room in block *h for `more` units of unit_bytes each, doubling its
// capacity (at most the largest block). 0 when the heap cannot give it.
int Reserve(Handle* h, uint32_t unit_bytes, uint32_t more) {
  constexpr uint32_t FIRST = 16;
  const uint32_t room = (LARGEST_BLOCK - sizeof(BlockHeader)) / unit_bytes;
  if (*h < 0) {
    const uint32_t capacity = more > FIRST ? more : FIRST;
    if (capacity > room) return 0;
    *h = AllocHandle(static_cast<uint32_t>(sizeof(BlockHeader) + capacity * unit_bytes));
    if (*h < 0) return 0;
    *HeaderOf(*h) = BlockHeader{0, capacity};
    return 1;
  }
  const BlockHeader head = *HeaderOf(*h);
  if (head.capacity - head.used >= more) return 1;
  if (room - head.used < more) return 0;
  uint32_t capacity = head.capacity * 2 > room ? room : head.capacity * 2;
  if (capacity - head.used < more) capacity = head.used + more;
  if (!ResizeHandle(*h, static_cast<uint32_t>(sizeof(BlockHeader) + capacity * unit_bytes))) return 0;
  HeaderOf(*h)->capacity = capacity;
  return 1;
}

// Appends one entry. 0 when the heap is full.
int Append(const DosFindEntry& found, FileEntryKind kind) {
  char name[FILE_ENTRY_NAME_BYTES];
  std::snprintf(name, sizeof name, "%s%s", kind == ENTRY_DIRECTORY ? " " : "", found.name.c_str());
  const uint32_t bytes = static_cast<uint32_t>(std::strlen(name) + 1);
  if (!Reserve(&list_handle, sizeof(StoredEntry), 1) || !Reserve(&names_handle, 1, bytes)) return 0;
  BlockHeader* names = HeaderOf(names_handle);
  std::memcpy(NameBytes() + names->used, name, bytes);
  StoredEntry& e = Entries()[Header()->used];
  e.time = found.time;
  e.date = found.date;
  e.size = found.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(found.size);
  e.kind = kind;
  e.name_at = names->used;
  names->used += bytes;
  ++Header()->used;
  return 1;
}

// Directories before files, each kind in byte order of the names.
bool Before(const StoredEntry& a, const StoredEntry& b, const char* names) {
  if (a.kind != b.kind) return a.kind < b.kind;
  return std::strcmp(names + a.name_at, names + b.name_at) < 0;  // strcmp compares as unsigned char
}

void SortList() {
  if (list_handle < 0) return;
  StoredEntry* e = Entries();
  const char* names = NameBytes();
  const int n = static_cast<int>(Header()->used);
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0 && Before(e[j + gap], e[j], names); j -= gap) {
        StoredEntry t = e[j];
        e[j] = e[j + gap];
        e[j + gap] = t;
      }
    }
  }
}

std::vector<std::string_view> SplitPatterns(std::string_view pattern) {
  std::vector<std::string_view> parts;
  while (!pattern.empty()) {
    const size_t semi = pattern.find(';');
    const std::string_view part = pattern.substr(0, semi);
    if (!part.empty()) parts.push_back(part);
    if (semi == std::string_view::npos) break;
    pattern.remove_prefix(semi + 1);
  }
  return parts;
}

bool MatchesAny(const std::vector<std::string_view>& patterns, const std::string& name) {
  for (std::string_view p : patterns) {
    if (MatchDosPattern(p, name)) return true;
  }
  return false;
}

std::string CurrentDir() {
  std::string cwd;
  if (DosGetCurrentDir(&cwd)) return cwd;
  return std::string(1, '.');
}

// The list could not be made: no memory, a device error recorded during
// the searches, or a directory that cannot be read. Reported, list freed.
int Failed(bool memory) {
  FreeFileList();
  if (memory) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
  } else if (!ReportCritError("")) {
    ShowError("Cannot read directory", CurrentDir().c_str());
  }
  return 0;
}

// The selector's state while it is open.
ListWindow list{};
Window* window = nullptr;
Button buttons[2] = {
    {"Okay", BUTTON_OKAY, 6, 50, BUTTON_DOUBLE, nullptr, 0, 0},
    {"Cancel", BUTTON_CANCEL, 10, 50, BUTTON_SINGLE, nullptr, 0, 0},
};

void DrawRows(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    const int item = first + r;
    const FileEntry* e = FileListEntry(item);
    if (!e) break;
    if (item == current) SwapColors(w);
    MoveCursor(w, r, 0);
    PutRawString(w, FileEntryRow(*e).c_str());
    if (item == current) SwapColors(w);
  }
}

// Directory and pattern in 64 columns; a longer directory shows its end.
void DrawHeader(const char* pattern) {
  std::string text = CurrentDir();
  if (text.empty() || text.back() != '/') text += '/';
  text += pattern;
  if (text.size() > HEADER_WIDTH) text = "..." + text.substr(text.size() - (HEADER_WIDTH - 3));
  WindowPrintfAt(window, HEADER_ROW, HEADER_COL, "%-*s", HEADER_WIDTH, text.c_str());
  RefreshWindow(window);
}

void ShowList(const char* pattern) {
  list.current = 0;
  SetListCount(&list, FileListCount());
  SetListCurrent(&list, 0);
  DrawHeader(pattern);
}

// The first entry after the current one (wrapping) whose name begins with
// the letter, ignoring case; -1 when none does.
int FindInitial(int letter) {
  const int n = FileListCount();
  for (int k = 1; k < n; ++k) {
    const int i = (list.current + k) % n;
    const FileEntry* e = FileListEntry(i);
    if (!e) break;
    const char* name = e->kind == ENTRY_DIRECTORY ? e->name + 1 : e->name;
    if (std::toupper(static_cast<unsigned char>(name[0])) == letter) return i;
  }
  return -1;
}

// Walks into the directory of the current entry. A directory that cannot be
// entered or read leaves the selector where it was. 0 when not even the
// old directory can be listed again.
int EnterDirectory(const char* dir_name, const char* pattern) {
  const std::string before = CurrentDir();
  if (!DosChangeDir(dir_name)) {
    if (!ReportCritError(dir_name)) ShowError("Invalid directory", dir_name);
    return 1;
  }
  FreeFileList();
  if (BuildFileList(pattern)) {
    ShowList(pattern);
    return 1;
  }
  if (!DosChangeDir(before.c_str()) || !BuildFileList(pattern)) return 0;
  ShowList(pattern);
  return 1;
}

// Enter, Okay or a double click: 1 chosen, 0 failed, -1 go on.
int TakeCurrent(std::string* result, const char* pattern) {
  const FileEntry* e = FileListEntry(list.current);
  if (!e) return -1;
  if (e->kind == ENTRY_DIRECTORY) {
    const std::string name = e->name + 1;
    return EnterDirectory(name.c_str(), pattern) ? -1 : 0;
  }
  *result = JoinPath(CurrentDir(), e->name, "");
  return 1;
}

void CloseSelector() {
  DeleteButtons(buttons, 2);
  if (list.window) DeleteList(&list);
  if (window) DeleteWindow(window);
  window = nullptr;
}

}  // namespace

int BuildFileList(const char* pattern) {
  FreeFileList();
  ClearCritError();
  DosFind find;
  // Directories: every name; "." and ".." only below the root.
  const bool root = CurrentDir() == "/";
  bool any = false;
  for (int ok = DosFindFirst("*.*", DOS_ATTR_DIRECTORY, &find); ok; ok = DosFindNext(&find)) {
    any = true;  // a readable directory always has "." and ".."
    if (!(find.entry.attrib & DOS_ATTR_DIRECTORY)) continue;
    if (root && (find.entry.name == "." || find.entry.name == "..")) continue;
    if (!Append(find.entry, ENTRY_DIRECTORY)) return Failed(true);
  }
  if (CritErrorOccurred() || !any) return Failed(false);
  SortList();

  const std::vector<std::string_view> patterns = SplitPatterns(pattern ? pattern : "");
  for (int ok = DosFindFirst("*.*", 0, &find); ok; ok = DosFindNext(&find)) {
    if (find.entry.attrib & DOS_ATTR_DIRECTORY) continue;
    if (!MatchesAny(patterns, find.entry.name)) continue;
    if (!Append(find.entry, ENTRY_FILE)) return Failed(true);
  }
  if (CritErrorOccurred()) return Failed(false);
  SortList();
  // Nothing at all: empty blocks, so the list exists.
  if (!Reserve(&list_handle, sizeof(StoredEntry), 0) || !Reserve(&names_handle, 1, 0)) return Failed(true);
  return 1;
}

void FreeFileList() {
  if (list_handle >= 0) FreeHandle(list_handle);
  if (names_handle >= 0) FreeHandle(names_handle);
  list_handle = names_handle = -1;
}

int FileListCount() { return list_handle < 0 ? 0 : static_cast<int>(Header()->used); }

const FileEntry* FileListEntry(int i) {
  if (i < 0 || i >= FileListCount()) return nullptr;
  static FileEntry shown;
  const StoredEntry& e = Entries()[i];
  shown.time = e.time;
  shown.date = e.date;
  shown.size = e.size;
  shown.kind = e.kind;
  std::snprintf(shown.name, sizeof shown.name, "%s", NameBytes() + e.name_at);
  return &shown;
}

// A name wider than its column keeps its extension in sight: the stem is
// cut and marked with "~".
std::string CutName(const std::string& name) {
  constexpr size_t COLUMNS = NAME_COLUMNS;
  if (name.size() <= COLUMNS) return name;
  constexpr size_t EXTENSION_MAX = 5;  // the dot and four letters
  const size_t dot = name.rfind('.');
  const std::string ext =
      dot != std::string::npos && dot > 0 && name.size() - dot <= EXTENSION_MAX ? name.substr(dot) : "";
  return name.substr(0, COLUMNS - 1 - ext.size()) + "~" + ext;
}

std::string FileEntryRow(const FileEntry& e) {
  const char* name = e.kind == ENTRY_DIRECTORY ? e.name + 1 : e.name;
  const std::string cut = CutName(name);
  const char* shown = cut.c_str();
  char row[64];
  int n;
  if (e.kind == ENTRY_DIRECTORY) {
    n = std::snprintf(row, sizeof row, "%-14s %-7s ", shown, "<DIR>");
  } else if (e.size <= 9999999u) {
    n = std::snprintf(row, sizeof row, "%-14s %7lu ", shown, static_cast<unsigned long>(e.size));
  } else {  // too wide for seven digits: kilobytes
    n = std::snprintf(row, sizeof row, "%-14s %6luK ", shown, static_cast<unsigned long>(e.size / 1024));
  }
  const unsigned month = (e.date >> 5) & 15;
  const unsigned day = e.date & 31;
  const unsigned year = (80 + (e.date >> 9)) % 100;  // two digits
  const unsigned hour = e.time >> 11;
  const unsigned minute = (e.time >> 5) & 63;
  n += std::snprintf(row + n, sizeof row - static_cast<size_t>(n), "%2u-%02u-%02u ", month, day, year);
  std::snprintf(row + n, sizeof row - static_cast<size_t>(n), "%2u:%02u%c", hour % 12, minute,
                hour < 12 ? 'a' : 'p');
  return row;
}

int SelectFile(std::string* result, const char* pattern) {
  if (!BuildFileList(pattern)) return 0;
  window = NewWindow(WINDOW_ROWS, WINDOW_COLS, SCREEN_ROWS / 2 - 9, SCREEN_COLS / 2 - 35);
  const ColorSet& colors = screen_colors[COLORS_DIALOG];
  list = ListWindow{};
  list.cols = LIST_COLS;
  list.rows = LIST_ROWS;
  list.draw_rows = DrawRows;
  bool made = window != nullptr;
  if (made) {
    window->flags = static_cast<uint8_t>((window->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
    SetColors(window, colors.fg, colors.bg);
    ClearWindow(window);
    BoxWindow(window, "d", ' ');
    made = CreateList(&list, window, LIST_ROW, LIST_COL, colors.fg, colors.bg, 0, FileListCount()) &&
           CreateButtons(window, buttons, 2, colors.hot, colors.fg);
  }
  if (!made) {
    CloseSelector();
    FreeFileList();
    RedrawScreen();
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return 0;
  }
  HideCursor();
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  DrawHeader(pattern);
  RefreshWindow(window);

  int answer = -1;
  while (answer < 0) {
    const int input = WaitInput();
    const int taken = ListKey(&list, input);
    int code = 0;
    if (taken == LIST_CHOSEN) {
      code = BUTTON_OKAY;
    } else if (taken) {
      continue;
    } else if (input == INPUT_MOUSE) {
      code = ButtonClick(buttons, 2);
    } else if (input == KEY_ENTER || input == KEY_ESCAPE) {
      code = input == KEY_ENTER ? BUTTON_OKAY : BUTTON_CANCEL;
      ButtonKey(code, buttons, 2);
    } else if (input > 0 && input < 256 && std::isalnum(input)) {
      const int i = FindInitial(std::toupper(input));
      if (i >= 0) SetListCurrent(&list, i);
      continue;
    }
    if (code == BUTTON_CANCEL) answer = 0;
    if (code == BUTTON_OKAY) answer = TakeCurrent(result, pattern);
  }

  FreeFileList();
  CloseSelector();
  ShowCursor();
  PopInputMask();
  RedrawScreen();
  return answer;
}

}  // namespace quav
