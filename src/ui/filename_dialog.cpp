#include "ui/filename_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "song/values.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/filedir.h"

namespace quav {
namespace {

// Linux names are taken whole, not cut to the 8 characters of DOS.
constexpr int NAME_WIDTH = 63;
constexpr int PATH_WIDTH = 63;

const DialogItem FILE_NAME_ITEMS[] = {
    TextItem(2, 2, "Name:", 0, NAME_WIDTH),
    TextItem(5, 2, "Path:", 0, PATH_WIDTH),
};
const Dialog FILE_NAME_DIALOG{"File Name", 12, 76, 2, FILE_NAME_ITEMS};

// A usable name or directory: not empty, no blank. A name is one component.
bool Usable(const char* text, bool is_name) {
  if (!*text || std::strchr(text, ' ')) return false;
  return !is_name || !std::strchr(text, '/');
}

}  // namespace

int AskSaveFileName(std::string* path) {
  std::string start_name, start_dir;
  if (path->empty()) {
    std::string cwd;
    if (DosGetCurrentDir(&cwd)) start_dir = cwd;
  } else {
    const DosPathParts parts = SplitPath(*path);
    start_name = parts.name;
    start_dir = parts.dir.empty() ? "./" : parts.dir;
  }
  LongFieldText name(start_name, NAME_WIDTH, false);
  LongFieldText dir(start_dir, PATH_WIDTH, true);
  std::string chosen_name, chosen_dir;
  for (;;) {
    if (RunDialog(FILE_NAME_DIALOG, {name.text, dir.text}) != DIALOG_OKAY) return 0;
    TrimSpaces(name.text);
    TrimSpaces(dir.text);
    chosen_name = name.Taken();
    chosen_dir = dir.Taken();
    if (Usable(chosen_name.c_str(), true) && Usable(chosen_dir.c_str(), false)) break;
    ShowError("You can't put spaces in DOS filenames.", "Try again.");
  }
  // A name typed with its own extension (SONG.MID) keeps it.
  *path = JoinPath(chosen_dir, chosen_name, SplitPath(chosen_name).ext.empty() ? ".WRK" : "");
  return 1;
}

int AskWorkFileName(std::string* path, WorkFileNameMode mode) {
  if (mode == ASK_SAVE) return AskSaveFileName(path);
  std::string chosen;
  if (!SelectFile(&chosen, mode == ASK_LOAD_SONG ? LOAD_SONG_PATTERN : WORK_FILE_PATTERN)) return 0;
  *path = chosen;
  return 1;
}

}  // namespace quav
