// filename_dialog: the "File Name" dialog in which Save As and Extract ask
// for the name of a work file to write.
//
// The dialog shows the name (8 characters, without extension) and the
// directory (63 characters) separately; the result is the directory joined
// with the name and the work-file extension. Names and directories with
// blanks are refused and asked again. Foreground only.
#pragma once

#include <string>

namespace quav {

// The save mode of the work-file name question: *path (may be empty) gives
// the starting texts; an empty one starts in the current directory. 1 with
// the chosen path in *path, 0 (path untouched) when cancelled.
int AskSaveFileName(std::string* path);

}  // namespace quav
