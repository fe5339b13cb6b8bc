// Fuzz target: any bytes as a MIDI file. Decodes, installs the song, writes
// it back out and decodes that again; the second decoding must find nothing
// damaged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/smf_import.h"
#include "files/smf_read.h"
#include "files/smf_write.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    return quav::HeapInit(250, 64u * 1024 * 1024 / quav::PARAGRAPH, 0) && quav::InitTrackTable() &&
           quav::CreateMeterMap(4, 2, false) && quav::CreateTempoMap(100, false);
  }();
  if (!ready) std::abort();
  quav::SmfSummary summary;
  std::string error;
  if (!quav::ImportMidiBytes(data, size, &summary, &error)) return 0;
  const std::vector<uint8_t> out = quav::ExportMidiBytes({});
  quav::SmfSong again;
  if (quav::ParseSmf(out.data(), out.size(), &again) != quav::SMF_OK || again.summary.Damaged()) std::abort();
  return 0;
}
