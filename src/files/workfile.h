// workfile: reading and writing whole work files.
//
// ReadWorkFile replaces the song (tracks, maps, markers, settings, slots,
// regions, comments) by the file's; ReadWorkFileToClipboard loads only the
// events, into the clipboard; WriteWorkFile writes the whole song. Each one
// catches its own error exits (files/wrkfile.h) and returns the status. A
// failed read leaves a valid song: the empty song after ReadWorkFile, an
// empty clipboard after ReadWorkFileToClipboard; a file that is not a work
// file changes nothing. LoadWorkFile and SaveWorkFile wrap them with the
// opening and closing of a named file; saving writes a new file beside the
// old one and renames it over the old only when all of it was written and
// flushed. Foreground only; not while playing or recording.
#pragma once

#include "files/wrkfile.h"
#include "platform/dosfs.h"

namespace quav {

// f is open for reading at its start.
WorkFileResult ReadWorkFile(DosFile* f);
WorkFileResult ReadWorkFileToClipboard(DosFile* f);
// f is open for writing, empty.
WorkFileResult WriteWorkFile(DosFile* f);

// Opens, reads and closes path; on success also recounts the selection,
// recomputes the song end and clears work_changed.
WorkFileResult LoadWorkFile(const char* path);
// On success clears work_changed; on failure the old file at path is intact.
WorkFileResult SaveWorkFile(const char* path);
// As SaveWorkFile, with only the selected tracks (TRACK_SELECTED and
// current_track) and everything that is not a track; work_changed stays.
WorkFileResult ExtractWorkFile(const char* path);

// The two lines of the error box for a failed Load or Merge, and for a
// failed Save. The texts are static.
struct WorkFileReport {
  const char* line1;
  const char* line2;
};
WorkFileReport LoadErrorReport(const WorkFileResult& r);
WorkFileReport SaveErrorReport(const WorkFileResult& r);

}  // namespace quav
