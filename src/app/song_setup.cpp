/*
 * Puts the song model into its starting state by handing each start-up step to the modules that
 * own the data; running out of memory ends the program.
 */
#include "app/song_setup.h"

#include "midi/transport.h"
#include "platform/report.h"
#include "edit/search.h"
#include "song/clipboard.h"
#include "song/track.h"
#include "song/undo.h"
#include "time/markers.h"
#include "time/meter.h"
#include "time/tempo.h"

namespace quav {

void ResetOwnedSongValues() {
  ResetNow();
  ResetTempoOffsets();
  ResetAutoShuttle();
}

void SelectDefaultTimeFormat(StartupContext&) { SetTimeFormat(TIME_MBT); }

void SetUpTrackTable(StartupContext&) {
  if (!InitTrackTable()) FatalError("Not enough memory", "");
}

// The || stops at the first failure, so no tempo map is tried once the meter map has failed.
void CreateDefaultMaps(StartupContext&) {
  // 4/4 from measure 1 and tempo 100, sent to the interface.
  if (!CreateMeterMap(4, 2, true) || !CreateTempoMap(100, true)) {
    FatalError("Not enough memory", "");
  }
}

void SetUpClipboard(StartupContext&) {
  InitClipboard();
  InitUndo();
}

void ResetEventFilters(StartupContext&) { InitSearch(); }

}  // namespace quav
