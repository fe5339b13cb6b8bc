/*
 * Loads and saves work files for the verbs and turns the readers' reports into messages on
 * standard error. LoadSong tries the current format first and the Release 1 reader second, and
 * notes in loaded_format which one it was. InitSongData has to succeed before a song is loaded.
 */
#include "platform/console.h"
#include "tools/quavtool/tool_song.h"

#include <cstdarg>
#include <cstdio>

#include "files/release1.h"
#include "files/song_session.h"
#include "files/workfile.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

// The heap's configured size (QUAV_HEAP_KB) sets the real limit.
constexpr uint32_t HEAP_BYTES_MAX = 1u << 31;

// Reset at the start of each LoadSong, so a failed load leaves "work file" here.
const char* loaded_format = "work file";

void ReportFailure(const char* path, const WorkFileReport& report) {
  if (*report.line2) {
    ToolError("%s: %s: %s", path, report.line1, report.line2);
  } else {
    ToolError("%s: %s", path, report.line1);
  }
}

}  // namespace

void ToolError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Messages longer than 1023 characters are cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ConsolePrintf(ConsoleStream::Err, "quavtool: %s\n", text);
}

int InitSongData() {
  if (OpenSongSession(HEAP_BYTES_MAX)) return 1;
  ToolError("not enough memory for the song");
  return 0;
}

bool LoadSong(const char* path) {
  loaded_format = "work file";
  WorkFileResult r = LoadWorkFile(path);
  if (r.ok()) return true;
  // Only a file the current reader does not recognise goes on to the old one. A damaged current
  // file is reported as such.
  if (r.status != WRK_NOT_WORK_FILE) {
    ReportFailure(path, LoadErrorReport(r));
    return false;
  }
  const Release1Result old = LoadRelease1File(path);
  if (old.file.ok()) {
    loaded_format = old.version == RELEASE1_0 ? "Release 1.0 work file" : "Release 1.1 work file";
    return true;
  }
  if (old.file.status == WRK_NOT_WORK_FILE) {
    ToolError("%s: %s, not a Release 1 work file and not a MIDI file", path, LoadErrorReport(r).line1);
  } else {
    ReportFailure(path, Release1ErrorReport(old));
  }
  return false;
}

const char* LoadedSongFormat() { return loaded_format; }

bool SaveSong(const char* path) {
  WorkFileResult r = SaveWorkFile(path);
  if (r.ok()) return true;
  ReportFailure(path, SaveErrorReport(r));
  return false;
}

}  // namespace quav::tool
