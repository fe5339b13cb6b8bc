// wrkchunks: one reader and one writer per work-file chunk type.
//
// A reader is called after its chunk's type byte has been read and leaves
// the file after the chunk's payload; a writer writes the whole chunk, framed
// by BeginChunk / EndChunk. Readers store every value in its owner's module
// and never write outside a table or buffer: chunks for a track, slot or
// region number beyond the table are skipped whole, strings are cut to the
// length their owner keeps, and values outside their ranges are replaced by
// the nearest valid (or the default) value. Call only inside RunWorkFileOp
// (files/wrkfile.h). Foreground only.
#pragma once

#include <cstdint>

#include "platform/dosfs.h"

namespace quav {

constexpr uint32_t SETTINGS_BYTES = 89;
constexpr uint32_t TEMPO_ENTRY_BYTES = 18;
constexpr uint32_t METER_ENTRY_BYTES = 12;

// Track fields: names, channel, key and velocity offsets, port, flags.
void ReadTrackChunk(DosFile* f);
void WriteTrackChunk(DosFile* f, int track);
// A track's events; a later events chunk for the same track replaces the
// earlier one. to_clipboard: into the clipboard stream of that track number.
void ReadEventsChunk(DosFile* f, bool to_clipboard);
void WriteEventsChunk(DosFile* f, int track);
void ReadTrackOffsetChunk(DosFile* f);
void WriteTrackOffsetChunk(DosFile* f, int track);

// The song settings as the 89 bytes of the settings chunk (reserved bytes
// 0), and back. Decoding stores every value in its owner; the four tempo
// offset bytes are taken only when one of them is not 0.
void EncodeSettings(uint8_t out[SETTINGS_BYTES]);
void DecodeSettings(const uint8_t in[SETTINGS_BYTES]);
// The reader of whole songs sets the interface up for them (MpuSetup) once
// the file is read.
void ReadSettingsChunk(DosFile* f);
void WriteSettingsChunk(DosFile* f);

// A map chunk with no entries leaves the map as it was (one valid entry at
// least). Entries out of order are dropped; derived fields are recomputed.
void ReadTempoChunk(DosFile* f);
void WriteTempoChunk(DosFile* f);
void ReadMeterChunk(DosFile* f);
void WriteMeterChunk(DosFile* f);

void ReadSysxChunk(DosFile* f);
void WriteSysxChunk(DosFile* f, int slot);
void ReadRegionChunk(DosFile* f);
void WriteRegionChunk(DosFile* f, int region);
// The text is made well formed (song/comments.h) whatever the file holds.
void ReadCommentsChunk(DosFile* f);
void WriteCommentsChunk(DosFile* f);

}  // namespace quav
