#include "files/song_session.h"

#include "files/songreset.h"
#include "midi/mpu.h"
#include "midi/settings.h"
#include "song/clipboard.h"
#include "song/comments.h"
#include "song/heapmem.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"

namespace quav {

namespace {

// Forgets every block of an earlier heap without freeing it.
void ForgetSongBlocks() {
  InitTrackTable();
  InitClipboard();
  InitUndo();
  EmptySlots();
  FreeRegions();
  comments = Comments{};
  tempo_map = TempoMap{0, NULL_HANDLE};
  meter_map = MeterMap{0, NULL_HANDLE};
}

}  // namespace

bool OpenSongSession(uint32_t heap_bytes) {
  if (!HeapInit(250, (heap_bytes + PARAGRAPH - 1) / PARAGRAPH, 0)) return false;
  ForgetSongBlocks();
  // Start-up values of the settings that a new song keeps.
  realtime = RealtimeSettings{};
  MpuSetRecordFilter(RECORD_FILTER_DEFAULT);
  ResetSong();
  return true;
}

void CloseSongSession() {
  // The names live outside the heap.
  ClearTrackTable();
  FreeSlots();
  FreeRegions();
  ForgetSongBlocks();
  HeapShutdown();
}

}  // namespace quav
