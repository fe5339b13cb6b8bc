#include "files/songreset.h"

#include "files/file_hooks.h"
#include "platform/report.h"
#include "midi/settings.h"
#include "midi/transport.h"
#include "platform/progstate.h"
#include "song/clipboard.h"
#include "song/comments.h"
#include "song/status_hook.h"
#include "song/sysx_slots.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/region.h"
#include "time/tempo.h"

namespace quav {

void ResetSong() {
  ClearTrackTable();
  FreeClipboard();
  ClearUndo();
  // The values reset with the track table that live in higher layers; the
  // program's reset hook does the same, so this holds without it too.
  ResetNow();
  ResetTempoOffsets();
  ResetAutoShuttle();

  CreateTempoMap(100, true);
  CreateMeterMap(4, 2, true);
  ResetRealtimeSettings();

  PleaseWait();
  RecountSelected();
  RunFileHook(file_hooks.refresh_view);
  RedrawMarkers();

  ResetComments();
  FreeSlots();
  FreeRegions();

  work_changed = false;
  RefreshStatus(STATUS_FILE);
  RefreshStatus(STATUS_ALL);
  RunFileHook(file_hooks.update_screen);
}

}  // namespace quav
