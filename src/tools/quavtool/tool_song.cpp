#include "tool_song.h"

#include <cstdarg>
#include <cstdio>

#include "files/song_session.h"
#include "files/workfile.h"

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
  std::fputs("quavtool: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

bool LoadSong(const char* path) {
  static bool session = false;
  if (!session && !OpenSongSession(HEAP_BYTES_MAX)) {
    ToolError("cannot set up the song memory");
    return false;
  }
  session = true;
  WorkFileResult r = LoadWorkFile(path);
  if (r.ok()) return true;
  ReportFailure(path, LoadErrorReport(r));
  return false;
}

bool SaveSong(const char* path) {
  WorkFileResult r = SaveWorkFile(path);
  if (r.ok()) return true;
  ReportFailure(path, SaveErrorReport(r));
  return false;
}

}  // namespace quav::tool
