#include "app/file_cmds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_hooks.h"
#include "files/release1.h"
#include "files/smf_import.h"
#include "files/smf_write.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "platform/timer.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/exit_handlers.h"
#include "platform/progstate.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "song/values.h"
#include "sysx/sysx.h"
#include "time/markers.h"
#include "ui/dialog.h"
#include "ui/errbox.h"
#include "ui/filedir.h"
#include "ui/filename_dialog.h"
#include "ui/help_topic.h"
#include "ui/message.h"
#include "ui/pulldown.h"
#include "views/cmd_loop.h"
#include "views/status.h"

namespace quav {

std::string work_file_name;

void LoadMenuCommand() { LoadCommand(nullptr); }
void SaveMenuCommand() { SaveCommand(); }
void SaveAsMenuCommand() { SaveAsCommand(); }

namespace {
bool told_unnamed = false;
}  // namespace

// The periodic auto-save writes where Save does (a new file renamed over
// the old one, so a crash mid-save keeps the last good copy). A song without
// a name has nowhere to go: it is left alone, and the message line says so
// once until the song has a name.
void AutoSave() {
  if (work_file_name.empty()) {
    if (!told_unnamed) ShowMessage("%s", "Auto-save skipped: the song has no name yet (File / Save As)");
    told_unnamed = true;
    return;
  }
  told_unnamed = false;
  SaveCommand();
}

void ResetAutoSaveNote() { told_unnamed = false; }

namespace {

int SaveToName(const std::string& name) {
  if (!CheckDiskSpace(name.c_str())) return 0;
  const WorkFileResult r = SaveWorkFile(name.c_str());
  if (!r.ok()) {
    const WorkFileReport report = SaveErrorReport(r);
    ShowError(report.line1, report.line2);
    return 0;
  }
  RefreshStatus(STATUS_FILE);  // the save cleared work_changed
  return 1;
}

// After a load or an import replaced the song: the view, the markers and the
// whole status line are drawn again, and the next play chases controllers
// from the new song.
void ShowLoadedSong() {
  RefreshView();
  RedrawMarkers();
  RefreshStatusNoUpdate(STATUS_ALL);
  RefreshStatus(STATUS_FILE);
  chase_needed = true;
  RedrawScreen();
}

// A Standard MIDI File offered to Load: the song is replaced by its contents
// and stays unnamed and changed, so that Save asks for a work-file name.
// What the conversion rounded or dropped is shown on the message line.
int ImportMidiForLoad(const std::string& previous) {
  std::string bytes, error;
  SmfSong song;
  SmfResult parsed = SMF_NOT_MIDI;
  if (ReadWholeFile(work_file_name.c_str(), SMF_MAX_FILE_BYTES, &bytes, &error)) {
    parsed = ParseSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &song);
    if (parsed != SMF_OK) error = SmfResultText(parsed);
  }
  size_t events = 0;
  for (const SmfTrack& t : song.tracks) events += t.events.size();
  if (parsed == SMF_OK && events == 0) {
    parsed = SMF_NOT_MIDI;
    error = "It holds no events";
  }
  if (parsed != SMF_OK) {
    // Refused before anything was touched: the old song and its name stay.
    work_file_name = previous;
    RedrawScreen();
    ShowError("Cannot load MIDI file", error.c_str());
    return 0;
  }
  work_file_name.clear();
  if (!InstallSmfSong(song, &error)) {
    // Out of memory while installing: the song is empty, as after New, and
    // nothing of it is worth saving.
    work_changed = false;
    ShowLoadedSong();
    ShowError(error.c_str(), "Cannot load MIDI file");
    return 0;
  }
  work_changed = true;
  ShowLoadedSong();
  const std::string lost = SmfSummaryLine(song.summary);
  ShowMessage("%s", lost.empty() ? "MIDI file loaded" : lost.c_str());
  return 1;
}

// A file that is not a current work file may be one of the first releases:
// it is translated, and keeps its name, so that Save writes it in the
// current format. The translation's last message stays on the message line.
int TranslateOldFile(const std::string& previous) {
  ShowMessage("Not a Quaverly 2.0 file. . .");
  const Release1Result r = LoadRelease1File(work_file_name.c_str());
  if (r.file.ok()) {
    ShowLoadedSong();
    return 1;
  }
  // Memory ran out part-way: the song is the empty one, without a name.
  // Otherwise nothing was changed: the old song keeps its name, so that a
  // later Save cannot write it over the file that was refused.
  if (r.song_replaced) {
    work_file_name.clear();
  } else {
    work_file_name = previous;
  }
  RedrawScreen();
  const WorkFileReport report = Release1ErrorReport(r);
  ShowError(report.line1, report.line2);
  ShowMessage("%s", "");
  RefreshStatus(STATUS_FILE);
  return 0;
}

// A path made absolute against the current directory (for comparing names).
std::string Absolute(const std::string& path) {
  std::string cwd;
  if (path.empty() || path[0] == '/' || !DosGetCurrentDir(&cwd)) return path;
  return JoinPath(cwd, path, "");
}

// The end of text when it is longer than n characters, marked with "...".
std::string Tail(const std::string& text, size_t n) {
  if (text.size() <= n) return text;
  return "..." + text.substr(text.size() - (n - 3));
}

// A refused file operation: a device error's text, else the system's.
void ReportFileError(const char* line1, int err) {
  if (ReportCritError(line1)) return;
  ShowError(line1, std::strerror(err));
}

constexpr int DIRECTORY_WIDTH = 48;
constexpr int NAME_WIDTH = 8;
constexpr int LONG_NAME_WIDTH = 48;
constexpr size_t QUESTION_PATH_CHARS = 44;

}  // namespace

int SaveChangesPrompt() {
  if (!work_changed) return 1;
  PushHelpTopic("SAVING CHANGES");
  Beep();
  Beep();
  const int answer = AskYesNo("Work has changed since last saved.  Save it now?", 1);
  PopHelpTopic();
  if (answer == 1) return SaveCommand();
  return answer == 0 ? 1 : 0;
}

void NewCommand() {
  if (!SaveChangesPrompt()) return;
  work_file_name.clear();
  ResetAutoSaveNote();
  ResetSong();
}

int LoadCommand(const char* name) {
  if (!SaveChangesPrompt()) return 0;
  const std::string previous = work_file_name;
  if (name && *name) {
    work_file_name = name;
    if (SplitPath(work_file_name).ext.empty()) work_file_name += WORK_FILE_EXTENSION;
  } else {
    // The selector gives an existing file's full path, extension and all.
    std::string chosen;
    if (!AskWorkFileName(&chosen, ASK_LOAD_SONG)) return 0;
    work_file_name = chosen;
  }

  // What an earlier load left on the message line ("MIDI file loaded", the
  // import's losses) is not about this file.
  ShowMessage("%s", "");
  ShowPleaseWait();
  const WorkFileResult r = LoadWorkFile(work_file_name.c_str());
  switch (r.status) {
    case WRK_OK:
      break;
    case WRK_CANNOT_OPEN:
      ShowError("Cannot open file", work_file_name.c_str());
      work_file_name.clear();
      return 0;
    case WRK_NOT_WORK_FILE:
      if (LooksLikeMidiFile(work_file_name.c_str())) return ImportMidiForLoad(previous);
      return TranslateOldFile(previous);
    default: {
      const WorkFileReport report = LoadErrorReport(r);
      ShowError(report.line1, report.line2);
      // Also when the error came before the song was touched: a failed load
      // always ends with the empty song and no name (the reset redraws).
      work_file_name.clear();
      ResetSong();
      return 0;
    }
  }
  // The reader recounted the selection, found the song end and cleared
  // work_changed.
  ShowLoadedSong();
  SendAutoSlots();
  return 1;
}

int CheckDiskSpace(const char* path) {
  const std::string dir = SplitPath(path).dir;
  uint64_t free_bytes = 0;
  DosFileInfo old;
  const uint64_t replaced = DosStat(path, &old) ? old.size : 0;
  const bool asked = DosFreeSpace(dir.empty() ? "." : dir.c_str(), &free_bytes);
  if (free_bytes + replaced != 0) return 1;
  if (!asked && ReportCritError("Cannot save file")) return 0;
  ShowError("Not enough disk space", "Cannot save file");
  return 0;
}

int SaveCommand() {
  if (work_file_name.empty()) return SaveAsCommand();
  return SaveToName(work_file_name);
}

namespace {

// A MIDI file name exports the song; it keeps its work-file name and mark.
int ExportToMidiName(const std::string& name) {
  if (!CheckDiskSpace(name.c_str())) return 0;
  ShowPleaseWait();
  std::string error;
  const int ok = ExportMidiFile(name.c_str(), SmfExportOptions{}, &error);
  RedrawScreen();
  if (!ok) {
    ShowError("Cannot save MIDI file", error.c_str());
    return 0;
  }
  ShowMessage("MIDI file written: %s", Tail(name, 50).c_str());
  return 1;
}

}  // namespace

int SaveAsCommand() {
  std::string name = work_file_name;
  if (!AskSaveFileName(&name)) return 0;
  if (IsMidiFileName(name.c_str())) return ExportToMidiName(name);
  // The song takes the new name only once it is saved under it.
  if (!SaveToName(name)) return 0;
  work_file_name = name;
  RefreshStatus(STATUS_FILE);
  return 1;
}

void MergeCommand() {
  std::string path;
  if (!AskWorkFileName(&path, ASK_LOAD_WORK)) return;
  DosFile* f = DosOpen(path.c_str(), DOS_READ);
  if (!f) {
    ShowError("Cannot open file", path.c_str());
    return;
  }
  ShowPleaseWait();
  const WorkFileResult r = ReadWorkFileToClipboard(f);
  DosClose(f);
  RefreshStatusNoUpdate(STATUS_ALL);  // the Scrap count, also when emptied
  RedrawScreen();
  if (!r.ok()) {
    const WorkFileReport report = LoadErrorReport(r);
    ShowError(report.line1, report.line2);
  }
}

void ExtractCommand() {
  // The selected tracks (and the current one) are what is written; when they
  // hold neither events nor names there is nothing to extract.
  bool any = false;
  for (int t = 0; t < TRACK_COUNT && !any; ++t) {
    const Track& tr = tracks[static_cast<size_t>(t)];
    const bool chosen = t == current_track || (tr.flags & TRACK_SELECTED);
    any = chosen && (tr.stream.count > 0 || tr.name || tr.name2);
  }
  if (!any) {
    ShowError("Nothing to extract", "The selected tracks are empty");
    return;
  }
  // Starts without a name, so that Enter alone cannot write the part over
  // the song's own file.
  std::string path = work_file_name.empty() ? "" : SplitPath(work_file_name).dir;
  if (!AskSaveFileName(&path)) return;
  if (!CheckDiskSpace(path.c_str())) return;
  ShowPleaseWait();
  const WorkFileResult r = ExtractWorkFile(path.c_str());
  RedrawScreen();
  if (!r.ok()) {
    const WorkFileReport report = SaveErrorReport(r);
    ShowError(report.line1, report.line2);
    return;
  }
  // The song's own file now holds only part of it: the song is no longer
  // saved anywhere whole.
  if (!work_file_name.empty() && Absolute(path) == Absolute(work_file_name)) {
    MarkWorkChanged();
  }
}

void DriveCommand() {
  char dir[DIRECTORY_WIDTH + 1] = "";
  std::string cwd;
  if (DosGetCurrentDir(&cwd) && cwd.size() <= DIRECTORY_WIDTH) std::snprintf(dir, sizeof dir, "%s", cwd.c_str());
  for (;;) {
    if (PromptText(dir, "Enter new directory...", 1, DIRECTORY_WIDTH) != DIALOG_OKAY) return;
    TrimSpaces(dir);
    if (*dir && DosChangeDir(dir)) return;
    if (!ReportCritError("Try again")) ShowError("Not a valid directory", "Try again");
  }
}

void RenameCommand() {
  std::string path;
  if (!SelectFile(&path, "*.*")) return;
  const DosPathParts parts = SplitPath(path);
  // Linux names may be longer than DOS's eight characters; a longer one
  // than the field shows cut.
  const int width = static_cast<int>(std::min<size_t>(std::max<size_t>(NAME_WIDTH, parts.name.size()),
                                                      LONG_NAME_WIDTH));
  LongFieldText field(parts.name, width, false);
  std::string name;
  for (;;) {
    if (PromptText(field.text, "Enter new name:", 1, width) != DIALOG_OKAY) return;
    TrimSpaces(field.text);
    name = field.Taken();
    if (name.empty() || name.find(' ') != std::string::npos) {
      ShowError("You can't put spaces in DOS filenames.", "Try again.");
    } else if (name.find('/') != std::string::npos) {
      // The new name stays in the file's own directory.
      ShowError("A name can't contain \"/\".", "Try again.");
    } else {
      break;
    }
  }
  const std::string to = JoinPath(parts.dir, name, parts.ext);
  errno = 0;
  // A refusal without a system error is the name being taken.
  if (!DosRename(path.c_str(), to.c_str())) ReportFileError("Cannot rename.", errno ? errno : EEXIST);
}

void EraseCommand() {
  std::string path;
  if (!SelectFile(&path, "*.*")) return;
  char question[QUESTION_PATH_CHARS + 32];
  std::snprintf(question, sizeof question, "Sure you want to delete %s?", Tail(path, QUESTION_PATH_CHARS).c_str());
  if (AskYesNo(question, 1) != 1) return;
  errno = 0;
  if (!DosDelete(path.c_str())) ReportFileError("Cannot delete file", errno ? errno : EIO);
}

void QuitCommand() {
  if (!SaveChangesPrompt()) return;
  CloseView();
  ProgramExit(0);
}

int ChangeToDefaultDirectory(const char* setting) {
  char dir[128];
  std::snprintf(dir, sizeof dir, "%s", setting ? setting : "");
  TrimSpaces(dir);
  if (!*dir) return 1;
  std::string path = dir;
  // One trailing separator goes, unless it is the whole (root) directory.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!DosChangeDir(path.c_str())) {
    ShowError("Invalid directory", path.c_str());
    return 0;
  }
  return 1;
}

}  // namespace quav
