// file_cmds: the File menu's commands that move the song between memory and
// work files, and the question asked before changed work is thrown away.
//
// work_file_name is the current work file's path as typed or chosen, empty
// when the song has none; the status line shows its base name. The reading,
// writing and the empty song are the work-file layer's (files/workfile.h,
// files/songreset.h); these commands add the questions, the reports and the
// redraws. Saving writes beside the old file and renames over it only when
// everything was written and flushed. Foreground only, from the command loop
// (and start-up for the file named on the command line).
#pragma once

#include <string>

namespace quav {

extern std::string work_file_name;

constexpr const char* WORK_FILE_EXTENSION = ".WRK";

// 1: go on (saved, declined, or nothing had changed); 0: the user cancelled
// (or the save failed), the caller abandons its operation.
int SaveChangesPrompt();

// File / New: the save question, then the empty song without a name.
void NewCommand();
// Load with a given name (a name without extension gets ".WRK"), or, with
// null or "", the file chosen in the file selector (work files and Standard
// MIDI Files; cancelling there is 0). A file of the first releases is
// translated (files/release1.h) and keeps its name. 1 when a song was read;
// 0 when cancelled at the question, the file cannot be opened, is of no
// known kind or is a damaged file of the first releases (the song and name
// stay as they were), or reading failed (the song is then empty and without
// a name).
int LoadCommand(const char* name);
// Saves to work_file_name; a song without a name is saved as SaveAsCommand
// does. 1 saved.
int SaveCommand();
// Asks the name in the "File Name" dialog and saves under it; the song takes
// the name when the save succeeded. 0 when cancelled or the save failed.
int SaveAsCommand();
// File / Merge: a work file's events into the clipboard (the song, its
// name and work_changed stay).
void MergeCommand();
// File / Extract: the selected tracks, with the maps, settings, slots,
// regions and comments, into a new work file named as in Save As. Writing
// over the song's own file marks the song changed.
void ExtractCommand();
// File / Drive: there are no drive letters here; it changes the current
// directory instead (asked again while the directory cannot be entered).
void DriveCommand();
// File / Rename and Erase: a file chosen in the selector ("*.*"), renamed
// within its directory keeping its extension, or deleted after a question.
void RenameCommand();
void EraseCommand();
// File / Quit: the save question, then the current view closes and the
// program ends with exit code 0 through its exit handlers. Returns only
// when the user cancelled.
void QuitCommand();

// Free space on the file system of path plus the size of the file it would
// replace must not be 0; else the ERROR box and 0.
int CheckDiskSpace(const char* path);
// Start-up: changes to the configured default directory (blanks trimmed,
// empty = stay). 1, or 0 after the ERROR box "Invalid directory".
int ChangeToDefaultDirectory(const char* setting);

// The File menu's Load, Save and Save As entries (no name given).
void LoadMenuCommand();
void SaveMenuCommand();
void SaveAsMenuCommand();
// The periodic auto-save: Save to the current name; an unnamed song is not
// auto-saved.
void AutoSave();
// The auto-save's note about an unnamed song is shown once per unnamed song:
// File / New (and tests) start again.
void ResetAutoSaveNote();

}  // namespace quav
