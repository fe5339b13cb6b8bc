// Start-up steps that bring up the song model: the time display, the track
// table with the song-wide values reset with it, the default maps and the
// clipboard, undo and the event filters. Called once by the start-up sequence, foreground.
#pragma once

#include "app/startup.h"

namespace quav {

void SelectDefaultTimeFormat(StartupContext& ctx);  // step 17
void SetUpTrackTable(StartupContext& ctx);          // step 22
void CreateDefaultMaps(StartupContext& ctx);        // step 23
void SetUpClipboard(StartupContext& ctx);           // step 24, with undo
// The filters of Search and the region edit commands at their defaults.
void ResetEventFilters(StartupContext& ctx);        // step 21

// Resets the song-wide values that modules above the song layer own (Now, the
// tempo offsets, the auto-shuttle values); installed as the track table's
// reset hook so that New and Load reset them with the table.
void ResetOwnedSongValues();

}  // namespace quav
