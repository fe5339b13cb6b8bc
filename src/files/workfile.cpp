#include "files/workfile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/file_hooks.h"
#include "platform/report.h"
#include "files/songreset.h"
#include "files/wrkchunks.h"
#include "midi/settings.h"
#include "platform/progstate.h"
#include "song/clipboard.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "time/region.h"

namespace quav {

namespace {

// The note is shown at the first chunk and refreshed every this many: it
// stays on the screen all the while, and a file of countless tiny chunks is
// not held up by writing the same note to the terminal for each.
constexpr uint32_t PLEASE_WAIT_EVERY_CHUNKS = 1024;

// The interface is set up for loaded settings once the whole file is in:
// the tempo and meter maps come after the settings in the file.
void ReadSongChunks(DosFile* f) {
  bool settings = false;
  for (uint32_t chunk = 0;; ++chunk) {
    if (chunk % PLEASE_WAIT_EVERY_CHUNKS == 0) PleaseWait();
    switch (ReadU8(f)) {
      case CHUNK_TRACK: ReadTrackChunk(f); break;
      case CHUNK_EVENTS: ReadEventsChunk(f, false); break;
      case CHUNK_SETTINGS:
        ReadSettingsChunk(f);
        settings = true;
        break;
      case CHUNK_TEMPO: ReadTempoChunk(f); break;
      case CHUNK_METER: ReadMeterChunk(f); break;
      case CHUNK_SYSX: ReadSysxChunk(f); break;
      case CHUNK_REGION: ReadRegionChunk(f); break;
      case CHUNK_COMMENTS: ReadCommentsChunk(f); break;
      case CHUNK_TRACK_OFFSET: ReadTrackOffsetChunk(f); break;
      case CHUNK_END:
        if (settings) MpuSetup();
        return;
      default: SkipChunk(f); break;
    }
  }
}

// A track is saved when anything about it differs from a fresh track, so
// that saving and loading keeps every field (flags and modifiers of a track
// without events included).
bool TrackHasContent(const Track& t) {
  const Track fresh;
  return t.stream.count || t.name || t.name2 || t.channel != fresh.channel ||
         t.key_plus != fresh.key_plus || t.vel_plus != fresh.vel_plus || t.port != fresh.port ||
         (t.flags & TRACK_FLAG_MASK) != fresh.flags;
}

bool TrackSelected(int i) {
  return i == current_track || (tracks[static_cast<size_t>(i)].flags & TRACK_SELECTED) != 0;
}

// selected_only: the tracks outside the selection are left out (Extract).
void WriteSong(DosFile* f, bool selected_only) {
  WriteHeader(f);
  for (int i = 0; i < TRACK_COUNT; ++i) {
    if (!TrackHasContent(tracks[static_cast<size_t>(i)])) continue;
    if (selected_only && !TrackSelected(i)) continue;
    WriteTrackChunk(f, i);
    WriteEventsChunk(f, i);
  }
  for (int i = 0; i < TRACK_COUNT; ++i) {
    if (selected_only && !TrackSelected(i)) continue;
    if (tracks[static_cast<size_t>(i)].offset != 0) WriteTrackOffsetChunk(f, i);
  }
  WriteSettingsChunk(f);
  WriteTempoChunk(f);
  WriteMeterChunk(f);
  for (int i = 0; i < SYSX_SLOT_COUNT; ++i) {
    const SysxSlot& s = sysx_slots[static_cast<size_t>(i)];
    if (s.byte_count || s.name) WriteSysxChunk(f, i);
  }
  for (int i = 0; i < REGION_COUNT; ++i) WriteRegionChunk(f, i);
  WriteCommentsChunk(f);
  WriteU8(f, CHUNK_END);
}

}  // namespace

WorkFileResult ReadWorkFile(DosFile* f) {
  bool is_work_file = false;
  WorkFileResult r = RunWorkFileOp([&] {
    if (!CheckHeader(f)) return;
    is_work_file = true;
    ResetSong();
    ReadSongChunks(f);
  });
  if (!r.ok()) {
    // A read error in the header itself has not touched the song yet.
    if (is_work_file) ResetSong();
    return r;
  }
  if (!is_work_file) r.status = WRK_NOT_WORK_FILE;
  return r;
}

WorkFileResult ReadWorkFileToClipboard(DosFile* f) {
  bool is_work_file = false;
  WorkFileResult r = RunWorkFileOp([&] {
    if (!CheckHeader(f)) return;
    is_work_file = true;
    FreeClipboard();
    for (;;) {
      uint8_t type = ReadU8(f);
      if (type == CHUNK_END) return;
      if (type == CHUNK_EVENTS) {
        ReadEventsChunk(f, true);
      } else {
        SkipChunk(f);
      }
    }
  });
  if (!r.ok()) {
    if (is_work_file) FreeClipboard();
    return r;
  }
  if (!is_work_file) r.status = WRK_NOT_WORK_FILE;
  return r;
}

WorkFileResult WriteWorkFile(DosFile* f) {
  return RunWorkFileOp([&] { WriteSong(f, false); });
}

WorkFileResult LoadWorkFile(const char* path) {
  errno = 0;
  DosFile* f = DosOpen(path, DOS_READ);
  if (!f) return WorkFileResult{WRK_CANNOT_OPEN, errno ? errno : ENOENT};
  WorkFileResult r = ReadWorkFile(f);
  DosClose(f);
  if (r.ok()) {
    RecountSelected();
    ComputeSongEnd();
    work_changed = false;
  }
  return r;
}

namespace {

// Written beside path and put in its place only when all was written.
WorkFileResult WriteFileSafely(const char* path, bool selected_only) {
  WorkFileResult r{WRK_OK, 0};
  const int saved = DosSaveFile(path, [&](DosFile* f) {
    r = RunWorkFileOp([&] { WriteSong(f, selected_only); });
    return r.ok();
  });
  if (!saved && r.ok()) r = WorkFileResult{WRK_IO_ERROR, errno ? errno : EIO};
  return r;
}

}  // namespace

WorkFileResult SaveWorkFile(const char* path) {
  const WorkFileResult r = WriteFileSafely(path, false);
  if (r.ok()) work_changed = false;
  return r;
}

WorkFileResult ExtractWorkFile(const char* path) { return WriteFileSafely(path, true); }

WorkFileReport LoadErrorReport(const WorkFileResult& r) {
  switch (r.status) {
    case WRK_OK: return {"", ""};
    case WRK_END_OF_FILE: return {"Cannot load", "Unexpected end-of-file"};
    case WRK_IO_ERROR: return {"Cannot load", std::strerror(r.sys_error)};
    case WRK_NO_MEMORY: return {"Not enough memory", ""};
    case WRK_NOT_WORK_FILE: return {"Not a Quaverly 2.0 file", ""};
    case WRK_CANNOT_OPEN: return {"Cannot open file", std::strerror(r.sys_error)};
  }
  return {"", ""};
}

WorkFileReport SaveErrorReport(const WorkFileResult& r) {
  if (r.ok()) return {"", ""};
  if (r.status == WRK_NO_MEMORY) return {"Not enough memory", "Cannot save file"};
  return {"Cannot save file", std::strerror(r.sys_error ? r.sys_error : EIO)};
}

}  // namespace quav
