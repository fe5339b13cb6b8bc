// filename_dialog: the "File Name" dialog in which Save As and Extract ask
// for the name of a work file to write, and the question for a file to read,
// which is the file selector (ui/filedir.h).
//
// The dialog shows the name (without extension) and the directory
// separately, 63 characters each; the result is the directory joined with
// the name and the work-file extension. A longer starting text shows cut,
// marked with "...", and a field left as shown keeps the whole text. Names
// and directories with blanks are refused and asked again. Foreground only.
#pragma once

#include <string>

namespace quav {

// The save mode of the work-file name question: *path (may be empty) gives
// the starting texts; an empty one starts in the current directory. The name
// is taken whole (up to 63 characters); ".WRK" is added unless it has an
// extension of its own. 1 with the chosen path in *path, 0 (path untouched)
// when cancelled.
int AskSaveFileName(std::string* path);

enum WorkFileNameMode : int {
  ASK_LOAD_SONG = 0,  // Load: work files and Standard MIDI Files
  ASK_LOAD_WORK = 1,  // Merge: work files only
  ASK_SAVE = 2,       // AskSaveFileName
};
constexpr const char* LOAD_SONG_PATTERN = "*.WRK;*.MID;*.MIDI";
constexpr const char* WORK_FILE_PATTERN = "*.WRK";

// 1 with the chosen or typed path in *path, 0 when cancelled (a load mode
// leaves *path untouched then too).
int AskWorkFileName(std::string* path, WorkFileNameMode mode);

}  // namespace quav
