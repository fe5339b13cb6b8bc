#include "platform/console.h"
#include "tools/quavtool/tool_song.h"

#include <cstdarg>
#include <cstdio>

#include "files/song_session.h"
#include "files/workfile.h"
#include "tools/quavtool/verbs.h"

namespace quav::tool {

namespace {

// The heap's configured size (QUAV_HEAP_KB) sets the real limit.
constexpr uint32_t HEAP_BYTES_MAX = 1u << 31;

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
  WorkFileResult r = LoadWorkFile(path);
  if (r.ok()) return true;
  if (r.status == WRK_NOT_WORK_FILE) {
    ToolError("%s: %s, and not a MIDI file", path, LoadErrorReport(r).line1);
  } else {
    ReportFailure(path, LoadErrorReport(r));
  }
  return false;
}

bool SaveSong(const char* path) {
  WorkFileResult r = SaveWorkFile(path);
  if (r.ok()) return true;
  ReportFailure(path, SaveErrorReport(r));
  return false;
}

}  // namespace quav::tool
